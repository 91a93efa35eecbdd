#include "app/routines.h"

#include <functional>
#include <map>

#include "app/news.h"
#include "app/startup.h"
#include "archive/archive.h"
#include "backup/backup.h"
#include "books/books.h"
#include "entry/entry.h"
#include "newfolder/newfolder.h"
#include "platform/dbf_error.h"
#include "platform/file_names.h"
#include "reports/reports.h"

using zatrax::platform::padRight;
using zatrax::platform::ru;

namespace zatrax::app {
namespace {

using Routine = std::function<void(ui::Context&, int)>;

const std::map<std::string, Routine>& registry() {
  static const std::map<std::string, Routine> r = {
      {"VVOD", [](ui::Context& c, int a) { entry::VVOD(c, a); }},
      {"PRINT_FACTR", [](ui::Context& c, int) { reports::PRINT_FACTR(c); }},
      {"PRINT_FACTRI", [](ui::Context& c, int) { reports::PRINT_FACTRI(c); }},
      {"PRINT_FACTRMO", [](ui::Context& c, int) { reports::PRINT_FACTRMO(c); }},
      {"PRINT_FACTRER", [](ui::Context& c, int) { reports::PRINT_FACTRER(c); }},
      {"PRINT_FACTG", [](ui::Context& c, int) { reports::PRINT_FACTG(c); }},
      {"PRINT_VEDAN", [](ui::Context& c, int a) { reports::PRINT_VEDAN(c, a); }},
      {"S__UCH", [](ui::Context& c, int) { books::S__UCH(c); }},
      {"S__ISTFIN", [](ui::Context& c, int) { books::S__ISTFIN(c); }},
      {"S__MO", [](ui::Context& c, int) { books::S__MO(c); }},
      {"S__RAZDEL", [](ui::Context& c, int) { books::S__RAZDEL(c); }},
      {"S__KOD", [](ui::Context& c, int) { books::S__KOD(c); }},
      {"S__PODKOD", [](ui::Context& c, int) { books::S__PODKOD(c); }},
      {"S__STAT", [](ui::Context& c, int) { books::S__STAT(c); }},
      {"S__GRUP", [](ui::Context& c, int) { books::S__GRUP(c); }},
      {"S__VEDOM", [](ui::Context& c, int) { books::S__VEDOM(c); }},
      {"D_IN_ARCHIV", [](ui::Context& c, int) { archive::D_IN_ARCHIV(c); }},
      {"D_FROM_ARCHIV", [](ui::Context& c, int) { archive::D_FROM_ARCHIV(c); }},
      {"VIEW_ARCHIV", [](ui::Context& c, int) { archive::VIEW_ARCHIV(c); }},
      {"NEW_DIR", [](ui::Context& c, int) { newfolder::NEW_DIR(c); }},
      {"CREATEZIP", [](ui::Context& c, int) { backup::CREATEZIP(c); }},
      {"MADEZIPHDD", [](ui::Context& c, int a) { backup::MADEZIPHDD(c, a == 0); }},
      {"REZIP", [](ui::Context& c, int) { backup::REZIP(c); }},
      {"DATEZIPCONTROL", [](ui::Context& c, int) { backup::DATEZIPCONTROL(c); }},
      {"SALHLP", [](ui::Context& c, int) { SALHLP(c); }},
      {"NEWSPROGRAMM", [](ui::Context& c, int) { NEWSPROGRAMM(c); }},
      {"WRITESVEDREAD", [](ui::Context& c, int) { WRITESVEDREAD(c); }},
      {"START", [](ui::Context& c, int) { START(c); }},
      {"QUIT", [](ui::Context& c, int) {
         const auto& q = c.settings.get("BLOCKQUIT");
         if (q.action) q.action(); else quitAction(c);
       }},
  };
  return r;
}

ui::MenuItem item(ui::Context& ctx, const char* text, std::size_t width, const char* routine, int arg = 0) {
  std::string name = routine;
  return {padRight(ru(text), width), [&ctx, name, arg] { runRoutine(ctx, name, arg); }};
}

}  // namespace

std::vector<ui::Menu> mainMenu(ui::Context& ctx) {
  std::vector<ui::Menu> m;
  m.push_back({ru("Данные"),
               {item(ctx, "Ввод фактических расходов", 59, "VVOD", 1),
                item(ctx, "Ввод данных по смете, ассигнований (ЛБО), кассовых расходов", 59, "VVOD", 2)}});
  m.push_back({ru("Отчеты"),
               {item(ctx, "Фактические расходы", 59, "PRINT_FACTR"),
                item(ctx, "Фактические расходы (с дополнительными итогами)", 59, "PRINT_FACTRI"),
                item(ctx, "Фактические расходы с разбивкой по журналам операций", 59, "PRINT_FACTRMO"),
                item(ctx, "Фактические расходы (с учетом заключительной записи)", 59, "PRINT_FACTRER"),
                item(ctx, "Фактические расходы (по группам расходов учреждения)", 59, "PRINT_FACTG"),
                item(ctx, "Ведомость аналитического учета", 59, "PRINT_VEDAN", 1),
                item(ctx, "Ведомость аналитического учета (с учетом кассовых расходов)", 59, "PRINT_VEDAN", 2)}});
  m.push_back({ru("Справочники"),
               {item(ctx, "Учреждения", 42, "S__UCH"), item(ctx, "Источники финансирования", 42, "S__ISTFIN"),
                item(ctx, "Журналы операций", 42, "S__MO"), item(ctx, "Бюджетная классификация РФ", 42, "S__RAZDEL"),
                item(ctx, "Статьи", 42, "S__KOD"), item(ctx, "Подстатьи", 42, "S__PODKOD"),
                item(ctx, "Расходы учреждения по подстатьям и группам", 42, "S__STAT"),
                item(ctx, "Группы расходов учреждения", 42, "S__GRUP"),
                item(ctx, "Настройка ведомостей", 42, "S__VEDOM")}});
  m.push_back({ru("Архив"),
               {item(ctx, "Перенос данных в архив", 27, "D_IN_ARCHIV"),
                item(ctx, "Извлечение данных из архива", 27, "D_FROM_ARCHIV"),
                item(ctx, "Просмотр архива", 27, "VIEW_ARCHIV")}});
  m.push_back({ru("Новая папка"), {item(ctx, "Создание новой папки программы", 30, "NEW_DIR")}});
  return m;
}

bool runRoutine(ui::Context& ctx, const std::string& name, int arg) {
  auto it = registry().find(platform::upperAscii(name));
  if (it == registry().end()) return false;
  // A damaged table or a failing disk ends the action with a message, never the program.
  try {
    it->second(ctx, arg);
  } catch (const platform::DbfError& e) {
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    ctx.ui.ERRORBOX({platform::Text(e.what())});
  } catch (const std::filesystem::filesystem_error& e) {
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    ctx.ui.ERRORBOX({ru("Ошибка работы с файлами: ") + platform::toCp866(e.what())});
  }
  return true;
}

std::vector<std::string> routineNames() {
  std::vector<std::string> names;
  for (const auto& [k, v] : registry()) names.push_back(k);
  return names;
}

}  // namespace zatrax::app
