/*
 * Maps routine names to code and drives every menu action through one path. The menus are built
 * from a data table, and each item calls runRoutine with its name and argument. That checks the
 * user's role and the server connection, runs the routine with its help, title and journal set up,
 * turns most exceptions into messages, and then passes changed tables on to the server. A null
 * ctx.server means work on a plain folder, where the role and server steps have no effect.
 */
#include "app/routines.h"

#include "app/routine_rights.h"
#include "app/server_start.h"

#include <functional>
#include <map>

#include "app/help.h"
#include "app/news.h"
#include "app/startup.h"
#include "archive/archive.h"
#include "backup/backup.h"
#include "books/books.h"
#include "check/check.h"
#include "entry/entry.h"
#include "newfolder/newfolder.h"
#include "platform/dbf_error.h"
#include "platform/file_names.h"
#include "journalview/jurnal.h"
#include "reports/reports.h"
#include "ui/help_places.h"
#include "ui/holders.h"
#include "ui/journaled.h"
#include "ui/routine_scope.h"
#include "ui/who_is_working.h"
#include "ui/scripted_library.h"

using zatrax::platform::padRight;
using zatrax::platform::ru;

namespace zatrax::app {
namespace {

using Routine = std::function<void(ui::Context&, int)>;

// Keys must be upper case, because runRoutine looks names up through upperAscii. The lambdas give
// routines of different signatures one shape; those without a use for the argument drop it, and
// MADEZIPHDD turns it into a flag that is true for 0.
const std::map<std::string, Routine>& registry() {
  static const std::map<std::string, Routine> r = {
      {"VVOD", [](ui::Context& c, int a) { entry::VVOD(c, a); }},
      {"PROVERKA", [](ui::Context& c, int) { check::PROVERKA(c); }},
      {"PRINT_FACTR", [](ui::Context& c, int) { reports::PRINT_FACTR(c); }},
      {"PRINT_FACTRI", [](ui::Context& c, int) { reports::PRINT_FACTRI(c); }},
      {"PRINT_FACTRMO", [](ui::Context& c, int) { reports::PRINT_FACTRMO(c); }},
      {"PRINT_FACTRER", [](ui::Context& c, int) { reports::PRINT_FACTRER(c); }},
      {"PRINT_FACTG", [](ui::Context& c, int) { reports::PRINT_FACTG(c); }},
      {"PRINT_VEDAN", [](ui::Context& c, int a) { reports::PRINT_VEDAN(c, a); }},
      {"PRINT_ISPOLN", [](ui::Context& c, int) { reports::PRINT_ISPOLN(c); }},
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
      {"KTO", [](ui::Context& c, int) { ui::KTO(c); }},
      {"D_NA_SERVER", [](ui::Context& c, int) { D_NA_SERVER(c); }},
      {"JURNAL", [](ui::Context& c, int) { journalview::JURNAL(c); }},
      {"QUIT", [](ui::Context& c, int) {
         // An action stored in the BLOCKQUIT setting takes the place of the ordinary quit;
         // quitAction runs only when there is none.
         const auto& q = c.settings.get("BLOCKQUIT");
         if (q.action) q.action(); else quitAction(c);
       }},
  };
  return r;
}

// The routine's menu text, which the list of running copies shows; the commands outside
// the program's menus have theirs here.
std::string routineText(const std::string& name, int arg) {
  static const std::map<std::string, std::string> own = {{"CREATEZIP", "Архивация данных"},
                                                        {"MADEZIPHDD", "Архивация данных"},
                                                        {"REZIP", "Архивация данных"},
                                                        {"NEWSPROGRAMM", "Сведения об изменениях"},
                                                        {"SALHLP", "Справка"},
                                                        {"KTO", "Кто работает"},
                                                        {"D_NA_SERVER", "Перенести данные на сервер"}};
  const std::string up = platform::upperAscii(name);
  // The first pass wants name and argument to match, since one routine may stand under several
  // texts: PRINT_VEDAN with 2 gets the text that mentions cash expenses, not the one for 1.
  for (const auto& menu : menuTable())
    for (const auto& item : menu.items)
      if (item.routine == up && item.arg == arg) return item.text;
  // The second pass ignores the argument, so VVOD with 7, which no item has, still gets the text
  // of its first item.
  for (const auto& menu : menuTable())
    for (const auto& item : menu.items)
      if (item.routine == up) return item.text;
  auto it = own.find(up);
  // START, QUIT, DATEZIPCONTROL and WRITESVEDREAD are in neither table and give an empty text.
  return it == own.end() ? std::string() : it->second;
}

}  // namespace

// Routine names here must be upper case, as routineText compares them with an upper-cased name,
// and must be in the registry: a menu item ignores the result of runRoutine, so an unknown name
// would do nothing without a word.
const std::vector<MenuDef>& menuTable() {
  static const std::vector<MenuDef> t = {
      {"Данные",
       {{"Ввод фактических расходов", 59, "VVOD", 1},
        {"Ввод данных по смете, ассигнований (ЛБО), кассовых расходов", 59, "VVOD", 2},
        {"Проверка данных", 59, "PROVERKA", 0},
        {"Журнал изменений", 59, "JURNAL", 0}}},
      {"Отчеты",
       {{"Фактические расходы", 59, "PRINT_FACTR", 0},
        {"Фактические расходы (с дополнительными итогами)", 59, "PRINT_FACTRI", 0},
        {"Фактические расходы с разбивкой по журналам операций", 59, "PRINT_FACTRMO", 0},
        {"Фактические расходы (с учетом заключительной записи)", 59, "PRINT_FACTRER", 0},
        {"Фактические расходы (по группам расходов учреждения)", 59, "PRINT_FACTG", 0},
        {"Ведомость аналитического учета", 59, "PRINT_VEDAN", 1},
        {"Ведомость аналитического учета (с учетом кассовых расходов)", 59, "PRINT_VEDAN", 2},
        {"Исполнение сметы", 59, "PRINT_ISPOLN", 0}}},
      {"Справочники",
       {{"Учреждения", 42, "S__UCH", 0},
        {"Источники финансирования", 42, "S__ISTFIN", 0},
        {"Журналы операций", 42, "S__MO", 0},
        {"Бюджетная классификация РФ", 42, "S__RAZDEL", 0},
        {"Статьи", 42, "S__KOD", 0},
        {"Подстатьи", 42, "S__PODKOD", 0},
        {"Расходы учреждения по подстатьям и группам", 42, "S__STAT", 0},
        {"Группы расходов учреждения", 42, "S__GRUP", 0},
        {"Настройка ведомостей", 42, "S__VEDOM", 0}}},
      {"Архив",
       {{"Перенос данных в архив", 27, "D_IN_ARCHIV", 0},
        {"Извлечение данных из архива", 27, "D_FROM_ARCHIV", 0},
        {"Просмотр архива", 27, "VIEW_ARCHIV", 0}}},
      {"Новая папка", {{"Создание новой папки программы", 30, "NEW_DIR", 0}}},
  };
  return t;
}

std::vector<ui::Menu> mainMenu(const Runner& run) {
  std::vector<ui::Menu> menus;
  for (const auto& def : menuTable()) {
    ui::Menu m{ru(def.title), {}};
    for (const auto& e : def.items) {
      std::string name = e.routine;
      int arg = e.arg;
      // Converted before padding, because widths count CP866 bytes: "Статьи" is 6 bytes there but
      // 12 in UTF-8, so a width of 42 needs 36 blanks. The lambda holds its own copies of run,
      // name and arg, as it is called long after this loop has ended.
      m.items.push_back({padRight(ru(e.text), e.width), [run, name, arg] { run(name, arg); }});
    }
    menus.push_back(std::move(m));
  }
  return menus;
}

// The items keep a reference to ctx, so the context must outlive the menus.
std::vector<ui::Menu> mainMenu(ui::Context& ctx) {
  auto menus = mainMenu([&ctx](const std::string& name, int arg) { runRoutine(ctx, name, arg); });
  // On a server, what the user's role does not allow is shown unavailable.
  std::size_t m = 0;
  // Walks the table in step with the menus built from it: menus[m].items[i] belongs to the i-th
  // entry of the m-th definition. Adding, dropping or reordering items in the other mainMenu would
  // put the marks on the wrong ones.
  for (const auto& def : menuTable()) {
    for (std::size_t i = 0; i < def.items.size(); ++i) menus[m].items[i].enabled = mayRun(ctx, def.items[i].routine);
    ++m;
  }
  return menus;
}

// The result tells only whether the name is known. A refused role, a lost server and a routine
// that failed with a message all give true.
bool runRoutine(ui::Context& ctx, const std::string& name, int arg) {
  // The lookup comes before the role check because roleNeeded answers Chief for a name it does not
  // know; an unknown name must give false, not a refusal.
  auto it = registry().find(platform::upperAscii(name));
  if (it == registry().end()) return false;
  // Set once and then left alone, so a function already placed in the context stays in force.
  if (!ctx.routineWords)
    ctx.routineWords = [](const std::string& r, int a) { return platform::toCp866(routineText(r, a)); };
  // Checked here although mainMenu disables such items, since routines are also started by name
  // without the menu.
  if (!mayRun(ctx, name)) {
    ctx.ui.ERRORBOX({ru("Нет права на действие \"") + ru(routineText(name, arg)) + "\".",
                     ru("Оно доступно роли \"") + server::roleWords(roleNeeded(name)) + ru("\" на сервере."),
                     ru("Права дает администратор (zatrax-server user add).")});
    return true;
  }
  // The user has already been told that the server cannot be reached, so the routine is not
  // started.
  if (!keepServerConnection(ctx, false)) return true;
  // This object and the two scopes below live until the function returns, so they still stand
  // while the changes are passed to the server. They also end properly when an exception leaves
  // the function.
  ui::RoutineHelp help(ctx, name, arg);
  sayRoutine(ctx, routineText(name, arg));
  ui::RoutineShown shown(ctx, routineText(name, arg));
  ui::JournalRoutine journaling(ctx, platform::upperAscii(name));
  // A damaged table or a failing disk ends the action with a message, never the program.
  try {
    // Begun inside the try, so that a failure to begin is handled like a failure of the routine
    // itself.
    if (ctx.server && readsAsOne(name)) ctx.server->connection->beginSnapshot();
    it->second(ctx, arg);
  } catch (const platform::DbfError& e) {
    // A routine that was cut short may leave tables open and its progress window up. Each handler
    // clears both before its message, so the next action does not start among the leftovers.
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    ui::tellRefusal(ctx, e);
  } catch (const std::filesystem::filesystem_error& e) {
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    ctx.ui.ERRORBOX({ru("Ошибка работы с файлами: ") + platform::toCp866(e.what())});
  } catch (const ui::ScriptError&) {
    throw;  // a script that does not fit the program is the script's fault, not a message
  } catch (const std::bad_alloc&) {
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    ctx.ui.ERRORBOX({ru("Недостаточно памяти для выполнения действия!")});
  } catch (const std::exception& e) {
    // This handler must come last: filesystem_error and bad_alloc derive from std::exception, and
    // placed after it their own messages would never be reached.
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    ctx.ui.ERRORBOX({ru("Действие прервано из-за ошибки: ") + platform::toCp866(e.what())});
  }
  // Runs after a failed routine too, and for routines that began no snapshot. ctx.server is tested
  // afresh because D_NA_SERVER may have set it during the call. The snapshot ends first, so that
  // the changes are pushed outside it.
  if (ctx.server) ctx.server->connection->endSnapshot();
  passChangesOn(ctx);
  keepServerConnection(ctx, true);
  // The empty text takes back what was announced before the run.
  sayRoutine(ctx, "");
  return true;
}

// The names come in sorted order, as the registry is a std::map.
std::vector<std::string> routineNames() {
  std::vector<std::string> names;
  for (const auto& [k, v] : registry()) names.push_back(k);
  return names;
}

}  // namespace zatrax::app
