#include "app/startup.h"
#include "app/routine_rights.h"

#include <system_error>

#include "app/news.h"
#include "app/routines.h"
#include "backup/backup.h"
#include "platform/file_names.h"
#include "platform/file_use.h"
#include "platform/path_text.h"
#include "platform/rewrite_temp.h"
#include "presence/roster.h"
#include "release/release.h"
#include "app/server_start.h"
#include "store/catalogue.h"
#include "ui/journaled.h"

namespace fs = std::filesystem;
using zatrax::platform::resolveFile;
using zatrax::platform::ru;
using zatrax::platform::Text;
using zatrax::ui::Value;

namespace zatrax::app {
namespace {

Text folderPath(const ui::Context& ctx, const char* sub) {
  return platform::pathAsUtf8(ctx.programDir / sub) + std::string(1, fs::path::preferred_separator);
}

Value texts(std::initializer_list<const char*> items) {
  std::vector<Value> v;
  for (const char* s : items) v.push_back(Value::of(ru(s)));
  return Value::array(std::move(v));
}

Value numbers(std::initializer_list<double> items) {
  std::vector<Value> v;
  for (double n : items) v.push_back(Value::of(n));
  return Value::array(std::move(v));
}

Value sprintDefault() {
  return Value::array({Value::of(Text()), Value::of(Text("+")), Value::of(Text()), Value::of(0),
                       Value::of(Text("P")), Value::of(7), Value::of(1.5), Value::of(2), Value::of(2),
                       Value::of(1)});
}

}  // namespace

ui::Lines VERSIA(ui::Context& ctx) {
  ui::Lines v = {release::versionLine(), release::dateLine(), release::timeLine(), ru("Фактические расходы")};
  ctx.settings.set("AVERSTHISPROG", Value::of(v[0]));
  ctx.settings.set("ADATETHISPROG", Value::of(v[1]));
  ctx.settings.set("ATIMETHISPROG", Value::of(v[2]));
  ctx.settings.set("ANAMETHISPROG", Value::of(v[3]));
  return v;
}

void createSettings(ui::Context& ctx) {
  auto& s = ctx.settings;
  auto [w, h] = std::pair<int, int>{1920, 1080};
  s.set("PATHDB", Value::of(Text()));
  s.set("PATHNEWS", Value::of(Text()));
  s.set("PATHTMP", Value::of(folderPath(ctx, "TEMP")));
  s.set("PATHTEMP", Value::of(folderPath(ctx, "TEMP")));
  // The resource path carries no drive letter; without drive letters it is the same path.
  s.set("P_RESOURCE", Value::of(folderPath(ctx, "RESOURCE")));
  s.set("IDZIP", Value::of(false));
  s.set("IDHELP", Value::of(Text()));
  s.set("IndexExt", Value::of(Text()));
  s.set("AUTOARC", Value::array({Value::of(false), Value::of(Text("24:00")), Value::of(Text()),
                                 Value::of(Text("ZIPAUTO()"))}));
  s.set("RegimVivodaOps", Value::of(true));
  s.set("SPRINT", sprintDefault());
  s.set("_FONTHEIGHT", Value::of(28));
  s.set("_FONTWIDTH", Value::of(20));
  s.set("FONTSIZEOBROWSE", Value::empty());
  s.set("FONTSIZEOOTHER", Value::empty());
  s.set("MY_GREEN", numbers({157, 215, 189}));
  s.set("MyColorBG1", numbers({0, 124, 178}));
  s.set("MyColorBG2", numbers({125, 186, 215}));
  s.set("mainasize", numbers({static_cast<double>(w), static_cast<double>(h)}));
  s.set("mainapos", numbers({0, 0}));
  s.set("aSizeDesktop", numbers({static_cast<double>(w), static_cast<double>(h)}));
  s.set("oCrt_Main", Value::empty());
  s.set("ANAMETHISPROG", Value::of(Text()));
  s.set("AVERSTHISPROG", Value::empty());
  s.set("ADATETHISPROG", Value::empty());
  s.set("ATIMETHISPROG", Value::empty());
  s.set("AHelp", Value::array({Value::array({Value::of(Text("00010001")), Value::of(Text())})}));
  s.set("YEARTHISPROGRAMM", Value::of(static_cast<int>(ctx.clock.today().year())));
  s.set("NewVersFromSite", Value::of(Text()));
  s.set("____NRADIO", Value::of(1));
  s.set("___NRADIO2", Value::of(1));
  s.set("FIELD_F__NAME", Value::array({Value::empty(), Value::empty()}));
  s.set("MBROWKEYPRESS", Value::empty());
  s.set("M_DBSTRUCT", Value::empty());
  s.set("LSDBW", Value::of(false));
  s.set("ASVOBATP", texts({"г. Москва", "support@zatrax.example", "+7 (495) 000-00-00", "Разработчики библиотеки"}));
  backup::createBackupSettings(ctx);
}

void setPaths(ui::Context& ctx) {
  auto& s = ctx.settings;
  // The data folder is found whatever its letter case ("Db", "db"), as every table is.
  Text db = platform::pathAsUtf8(resolveFile(ctx.programDir / "DB")) + std::string(1, fs::path::preferred_separator);
  s.set("PATHDB", Value::of(db));
  s.set("PATHNEWS", Value::of(db));
  s.set("PATHHELP", Value::of(db));
  s.set("PATHTMP", Value::of(folderPath(ctx, "TEMP")));
  s.set("PATHZIP", Value::of(folderPath(ctx, "ZIP")));
  s.set("SVEDREAD", Value::of(true));
}

bool STRUCT(ui::Context& ctx) {
  std::error_code ec;
  fs::create_directories(ctx.programDir / "TEMP", ec);
  fs::create_directories(ctx.programDir / "ZIP", ec);
  return true;
}

void DBESYS(ui::Context& ctx) {
  // Our table engine is built in and cannot fail to load; the steps that combined the
  // engines end in the one setting the library reads.
  ctx.settings.set("IndexExt", Value::of(Text("CDX")));
}

void emptyFolder(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (!it->is_regular_file(e2) && !it->is_symlink(e2)) continue;
    // TEMP may be shared by several workstations: a work file another copy of the
    // program has named and not yet deleted, or still shows, is held and stays.
    platform::removeUnlessHeld(it->path());
  }
}

std::vector<std::string> prepareDataFolder(const fs::path& pathDb) {
  std::error_code ec;
  fs::create_directories(pathDb, ec);
  // What a rewrite killed midway left behind; a rewrite still running holds its file.
  platform::removeRewriteLeftovers(pathDb);
  bool anyData = false;
  for (const auto& t : store::catalogue())
    anyData = anyData || (t.missingMeansLoss && platform::fileExists(pathDb / t.file));
  const auto created = store::createMissingTables(pathDb);
  // A fresh folder is set up silently; a folder that holds data tables and lacks some of
  // them (a lost or renamed FACT.DB) must not pass unnoticed. A folder without change
  // news or the backup date is normal, and a message sending the user to an older copy
  // would only risk their work.
  std::vector<std::string> lost;
  if (!anyData) return lost;
  for (const auto& name : created)
    for (const auto& t : store::catalogue())
      if (t.file == name && t.missingMeansLoss) lost.push_back(name);
  return lost;
}

void tellMissingTables(ui::Context& ctx, const std::vector<std::string>& created) {
  if (created.empty()) return;
  Text names;
  for (const auto& n : created) names += (names.empty() ? "" : ", ") + n;
  ctx.ui.ERRORBOX({ru("В папке данных не найдены таблицы программы:"), names, ru("Они созданы заново пустыми."),
                   ru("Если в них были данные - восстановите их из архивной копии"),
                   ru("(меню \"Утилиты\", \"Архивация данных\")!")});
}

void quitAction(ui::Context& ctx) {
  // What is not yet on the server is lost with this copy's working folder: said, not kept quiet.
  passChangesOn(ctx);
  if (ctx.settings.logical("SVEDREAD")) WRITESVEDREAD(ctx);
  // Our own work files are all deleted by now; a hold left by an action that ended
  // abruptly must not keep its file in TEMP.
  platform::releaseAllWorkFiles();
  emptyFolder(ctx.pathTmp());
  backup::DATEZIPCONTROL(ctx);
}

void environment(ui::Context& ctx) {
  createSettings(ctx);
  std::error_code ec;
  fs::create_directories(ctx.programDir / "TEMP", ec);
  VERSIA(ctx);
  ctx.settings.set("SPRINT", sprintDefault());
}

// This copy says in the data folder who works at it, and clears what killed copies left.
void announce(ui::Context& ctx) {
  const ui::Clock& clock = ctx.clock;
  ctx.presence.reset();
  ctx.presence = std::make_unique<presence::Announcer>(ctx.folderDb(), ui::whoWorksHere(ctx), [&clock] {
    const ui::DateTime now = clock.now();
    return ui::formatDate(now.date) + " " + ui::formatTime(now);
  });
  presence::removeDeadAnnouncements(ctx.folderDb());
}

void startRoutine(ui::Context& ctx) {
  setPaths(ctx);
  openServerStore(ctx);
  // A fresh folder works: the data folder and any missing table are created empty.
  tellMissingTables(ctx, prepareDataFolder(ctx.pathDb()));
  // A newer package brings its news as copying a new version into the folder did.
  if (!ctx.installedFiles.empty()) takeInstalledNews(ctx.installedFiles / "DB", ctx.folderDb());
  announce(ctx);
  ui::startJournal(ctx);
  PBEGIN(ctx);
  ctx.settings.set("ASVOBATP", texts({"Vetrol", "zatrax@vetrol.example", "+7 (000) 000-00-00",
                                      "Служба сопровождения программы \"Фактические расходы\""}));
  ctx.settings.set("IDZIP", Value::of(true));
  ctx.settings.set("IDHELP", Value::of(Text("ID000")));
  STRUCT(ctx);
  ctx.settings.set("BLOCKQUIT", Value::of(std::function<void()>([&ctx] { quitAction(ctx); })));
  emptyFolder(ctx.pathTmp());
}

void prepare(ui::Context& ctx) {
  environment(ctx);
  DBESYS(ctx);
  startRoutine(ctx);
}

void screenCheck(ui::Context& ctx) {
  auto [w, h] = ctx.ui.desktopSize();
  if (w < 1024) {
    ctx.ui.ERRORBOX({std::to_string(w) + " x " + std::to_string(h),
                     ru("Разрешение экрана не соответствует минимально допустимому!"),
                     ru("Программа адаптирована на минимально допустимое - 1024 x 768"), ru("и выше!")});
    std::tie(w, h) = ctx.ui.desktopSize();
  }
  ctx.settings.set("aSizeDesktop", Value::array({Value::of(w), Value::of(h)}));
  ctx.settings.set("mainasize", Value::array({Value::of(w), Value::of(h)}));
}

void newVersionNotice(ui::Context& ctx) {
  if (ctx.settings.logical("SVEDREAD")) return;
  ctx.ui.TONE(1000, 5);
  ctx.ui.TONE(700, 1);
  ctx.ui.TONE(600, 1);
  ctx.ui.WARNING();
  int answer = ctx.ui.ALERTBOX(ru("Установлена новая версия программы!"),
                               {ru("Смотри изменения в меню \"Файл\", \"Сведения об изменениях\"")},
                               {ru("Смотреть сейчас"), ru("Смотреть позже")});
  if (answer == 1) NEWSPROGRAMM(ctx);
}

void START(ui::Context& ctx) {
  screenCheck(ctx);
  newVersionNotice(ctx);
}

void run(ui::Context& ctx) {
  // APPSYS
  environment(ctx);
  ctx.ui.STARTLOGO();
  screenCheck(ctx);
  ctx.ui.MADEMAINWIN(ru("Vetrol: ") + ctx.settings.text("ANAMETHISPROG"), 0x007CB2);
  // DBESYS
  DBESYS(ctx);
  // MAIN
  startRoutine(ctx);
  newVersionNotice(ctx);
  ui::FileMenuHooks hooks;
  hooks.news = [&ctx] { runRoutine(ctx, "NEWSPROGRAMM", 0); };
  hooks.help = [&ctx] { runRoutine(ctx, "SALHLP", 0); };
  hooks.backup = [&ctx] { runRoutine(ctx, "CREATEZIP", 0); };
  hooks.backupAllowed = mayRun(ctx, "CREATEZIP");
  hooks.who = [&ctx] { runRoutine(ctx, "KTO", 0); };
  hooks.server = [&ctx] { runRoutine(ctx, "D_NA_SERVER", 0); };
  ctx.ui.MAKEMENU(mainMenu(ctx), hooks);
  // MQUIT(true): the quit action, then the end of the program.
  const auto& quit = ctx.settings.get("BLOCKQUIT");
  if (quit.action) quit.action();
}

}  // namespace zatrax::app
