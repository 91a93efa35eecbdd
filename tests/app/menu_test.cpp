/*
 * Compares the main menu with a table written out by hand, so that an item moved, renamed, padded
 * differently or tied to another routine shows up. The menu is built with a callback that notes
 * the routine and argument instead of running anything, and each item's action is fired once.
 * Further tests look the names up among the known routines and run two names on a program folder.
 */
#include <set>

#include "app/routines.h"
#include "platform/file_names.h"
#include "support/program_folder.h"

using namespace zatrax;
using platform::fromCp866;

namespace {

struct Expected {
  const char* menu;
  const char* text;
  std::size_t length;
  const char* routine;
  int arg;
};

// Order matters, since the test walks the real menus and this table side by side. Each length is
// that of the longest text in its menu, such as 27 for "Извлечение данных из архива" under
// "Архив".
const Expected kMenu[] = {
    {"Данные", "Ввод фактических расходов", 59, "VVOD", 1},
    {"Данные", "Ввод данных по смете, ассигнований (ЛБО), кассовых расходов", 59, "VVOD", 2},
    {"Данные", "Проверка данных", 59, "PROVERKA", 0},
    {"Данные", "Журнал изменений", 59, "JURNAL", 0},
    {"Отчеты", "Фактические расходы", 59, "PRINT_FACTR", 0},
    {"Отчеты", "Фактические расходы (с дополнительными итогами)", 59, "PRINT_FACTRI", 0},
    {"Отчеты", "Фактические расходы с разбивкой по журналам операций", 59, "PRINT_FACTRMO", 0},
    {"Отчеты", "Фактические расходы (с учетом заключительной записи)", 59, "PRINT_FACTRER", 0},
    {"Отчеты", "Фактические расходы (по группам расходов учреждения)", 59, "PRINT_FACTG", 0},
    {"Отчеты", "Ведомость аналитического учета", 59, "PRINT_VEDAN", 1},
    {"Отчеты", "Ведомость аналитического учета (с учетом кассовых расходов)", 59, "PRINT_VEDAN", 2},
    {"Отчеты", "Исполнение сметы", 59, "PRINT_ISPOLN", 0},
    {"Справочники", "Учреждения", 42, "S__UCH", 0},
    {"Справочники", "Источники финансирования", 42, "S__ISTFIN", 0},
    {"Справочники", "Журналы операций", 42, "S__MO", 0},
    {"Справочники", "Бюджетная классификация РФ", 42, "S__RAZDEL", 0},
    {"Справочники", "Статьи", 42, "S__KOD", 0},
    {"Справочники", "Подстатьи", 42, "S__PODKOD", 0},
    {"Справочники", "Расходы учреждения по подстатьям и группам", 42, "S__STAT", 0},
    {"Справочники", "Группы расходов учреждения", 42, "S__GRUP", 0},
    {"Справочники", "Настройка ведомостей", 42, "S__VEDOM", 0},
    {"Архив", "Перенос данных в архив", 27, "D_IN_ARCHIV", 0},
    {"Архив", "Извлечение данных из архива", 27, "D_FROM_ARCHIV", 0},
    {"Архив", "Просмотр архива", 27, "VIEW_ARCHIV", 0},
    {"Новая папка", "Создание новой папки программы", 30, "NEW_DIR", 0},
};

TEST(MainMenu, EveryItemInOrderWithItsPaddingAndRoutine) {
  std::vector<std::pair<std::string, int>> ran;
  auto menus = app::mainMenu([&](const std::string& r, int a) { ran.emplace_back(r, a); });
  std::size_t at = 0;
  std::vector<std::string> titles;
  for (const auto& m : menus) {
    titles.push_back(fromCp866(m.title));
    for (const auto& item : m.items) {
      // Stops at a surplus item before kMenu is read past its end.
      ASSERT_LT(at, std::size(kMenu));
      const Expected& e = kMenu[at];
      EXPECT_EQ(fromCp866(m.title), e.menu);
      // The text is still in CP866 here, one byte per character, so size() is the padded width; in
      // UTF-8 each Cyrillic letter would count twice.
      EXPECT_EQ(item.text.size(), e.length) << e.text;
      EXPECT_EQ(fromCp866(platform::trimRight(item.text)), e.text);
      ran.clear();
      item.action();
      ASSERT_EQ(ran.size(), 1u) << e.text;
      EXPECT_EQ(ran[0].first, e.routine) << e.text;
      EXPECT_EQ(ran[0].second, e.arg) << e.text;
      ++at;
    }
  }
  // Catches items missing from the end of the menu, which the loop alone would not notice.
  EXPECT_EQ(at, std::size(kMenu));
  EXPECT_EQ(titles, (std::vector<std::string>{"Данные", "Отчеты", "Справочники", "Архив", "Новая папка"}));
}

TEST(MainMenu, EveryRoutineOfTheMenuAndOfTheLibraryIsKnown) {
  auto names = app::routineNames();
  std::set<std::string> known(names.begin(), names.end());
  for (const auto& e : kMenu) EXPECT_TRUE(known.count(e.routine)) << e.routine;
  // These have no item in kMenu but must still be found by name.
  for (const char* byName : {"SALHLP", "CREATEZIP", "NEWSPROGRAMM", "WRITESVEDREAD", "DATEZIPCONTROL"})
    EXPECT_TRUE(known.count(byName)) << byName;
}

class MenuRoutineTest : public test::ProgramFolderTest {};

// The folder has no help file, so "salhlp" shows one ERRORBOX; as the total is 1, the unknown name
// has shown none.
TEST_F(MenuRoutineTest, UnknownNamesAreRefusedAndNamesIgnoreCase) {
  EXPECT_FALSE(app::runRoutine(*ctx, "NO_SUCH_ROUTINE", 0));
  EXPECT_TRUE(app::runRoutine(*ctx, "salhlp", 0));
  EXPECT_EQ(calls("ERRORBOX").size(), 1u);
}

}  // namespace
