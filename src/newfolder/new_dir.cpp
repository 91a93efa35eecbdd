#include <charconv>
#include <optional>
#include <system_error>

#include "journal/journal_table.h"
#include "newfolder/copy_rules.h"
#include "newfolder/expense_tables.h"
#include "newfolder/file_copying.h"
#include "newfolder/help_file_copy.h"
#include "newfolder/install_places.h"
#include "newfolder/installed_files.h"
#include "newfolder/newfolder.h"
#include "newfolder/target_folder.h"
#include "platform/file_names.h"
#include "ui/tables.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::newfolder {
namespace {

// Gives 0 for text that is empty, overflows int or has anything after the digits, such as "2025x".
// The caller's lower limit then rejects it like a year too early.
int parseYear(const Text& text) {
  const Text t = trim(text);
  int year = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), year);
  return ec == std::errc() && end == t.data() + t.size() ? year : 0;
}

// The base folder as typed; a relative one is taken from the program folder.
fs::path basePath(const ui::Context& ctx, const Text& typed) {
  fs::path base(fromCp866(trim(typed)));
  return base.is_absolute() ? base : ctx.programDir / base;
}

// The folder name as typed, without blanks or trailing separators.
std::string folderName(const Text& typed) {
  // Trailing separators have to go because "ZATRAX25/" has an empty filename(), which makeFolders
  // refuses. A lone "/" is kept.
  std::string name = fromCp866(trim(typed));
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

// The result supplies the file name of the copy, so a link such as /proc/self/exe must be
// resolved, or the copy would be called "exe". An unresolvable path is used as given.
fs::path realExecutable(const fs::path& executable) {
  std::error_code ec;
  fs::path real = fs::canonical(executable, ec);
  return ec ? executable : real;
}

bool warned(ui::Context& ctx, const Text& title) {
  return ctx.ui.ALERTBOX(title,
                         {ru("Перед началом данной процедуры нужно обязательно снять"), ru("копию Ваших данных."),
                          Text(), ru("Этот пункт меню используется только в том случае, если"),
                          ru("нужно изменить справочники программы.")},
                         {ru("Отказаться от создания новой папки"), ru("Создать новую папку")}) == 2;
}

// The place, the folder's name and the year, asked with the places found usable; the
// folder to make, or nothing when cancelled or refused.
std::optional<fs::path> askTarget(ui::Context& ctx, const NewDirOptions& options, const Text& title) {
  const int year = static_cast<int>(ctx.clock.today().year());
  ctx.ui.PROCESS(ru("ОПРЕДЕЛЕНИЕ МЕСТ УСТАНОВКИ..."));
  const auto places = usablePlaces(options.candidates.empty() ? usualPlaces(ctx.programDir) : options.candidates);
  ctx.ui.PROCESS_OFF();

  std::error_code ec;
  fs::path program = fs::weakly_canonical(ctx.programDir, ec);
  if (ec) program = ctx.programDir;
  if (!program.has_filename()) program = program.parent_path();
  const Text blanks(60, ' ');
  const Text yy = std::to_string(year % 100 + 100).substr(1);
  auto answer = ctx.ui.XGET(title, placesSubtitle(places),
                            {{ru("МЕСТО УСТАНОВКИ:"), toCp866(pathAsUtf8(program.parent_path())) + blanks, Text()},
                             {ru("ПАПКА УСТАНОВКИ:"), "ZATRAX" + yy + blanks, Text()},
                             {ru("ПЛАНИРУЕМЫЙ ГОД РАБОТЫ:"), std::to_string(year), "9999"}});
  if (!answer) return std::nullopt;
  if (parseYear((*answer)[2]) < 2005) {
    ctx.ui.ERRORBOX({ru("Неверен год!")});
    return std::nullopt;
  }
  return basePath(ctx, (*answer)[0]) / folderName((*answer)[1]);
}

bool confirmed(ui::Context& ctx, const fs::path& target) {
  ctx.ui.WIND_T({ru("Установка программы в каталог:"), toCp866(pathAsUtf8(target))});
  return ctx.ui.SMENU({ru("Провести установку программы"), ru("Выйти из программы установки")}, Text(), 0) == 1;
}

// The program, its files, the data (no journal: a new year starts one; no sorted
// copies of the expense tables), the help
// file and the resources, then the expense tables emptied. Nothing made so far is
// undone on a failure: the user removes a half-made folder.
bool copyInto(ui::Context& ctx, const fs::path& target, const fs::path& executable) {
  // An installed program starts in any program folder from where it was installed; a
  // copy of it in the new folder would only be a second program that updates miss.
  if (!runsInstalled(executable) && !copyChecked(ctx, executable, target / executable.filename())) return false;
  auto programFile = [&](const fs::path& f) {
    std::error_code e;
    return isProgramFile(f.filename().string()) && !fs::equivalent(f, executable, e);
  };
  // The sorted copies of the expense tables would bring the old year's records back
  // beside the emptied tables, so they stay behind with the journal.
  auto dataFile = [](const fs::path& f) {
    const std::string name = f.filename().string();
    return isDataFile(name) && !journal::isJournalFile(name) && !isExpenseSortedCopy(name);
  };
  // On a server the tables are copied as the server holds them now, and the change news
  // are the program folder's own.
  auto newsFile = [](const fs::path& f) { return upperAscii(f.filename().string()) == "WILLDELT.DB"; };
  const bool onServer = ctx.folderDb() != ctx.pathDb();
  auto tableFile = [&](const fs::path& f) { return dataFile(f) && !(onServer && newsFile(f)); };
  return ui::tablesAsStored(ctx) && copyFolderFiles(ctx, ctx.programDir, target, programFile) &&
         copyFolderFiles(ctx, ctx.pathDb(), target / "DB", tableFile) &&
         (!onServer || copyFolderFiles(ctx, ctx.folderDb(), target / "DB", newsFile)) && layHelpFile(ctx, target / "DB") &&
         copyFolderFiles(ctx, pathFromUtf8(ctx.settings.text("P_RESOURCE")), target / "RESOURCE",
                         [](const fs::path&) { return true; }) &&
         emptyExpenseTables(ctx, target / "DB");
}

}  // namespace

void NEW_DIR(ui::Context& ctx) { NEW_DIR(ctx, NewDirOptions{}); }

void NEW_DIR(ui::Context& ctx, const NewDirOptions& options) {
  const Text title = ru("Создание новой папки программы");
  if (!warned(ctx, title)) return;
  const auto target = askTarget(ctx, options, title);
  if (!target || !confirmed(ctx, *target)) return;
  if (!makeFolders(ctx, *target)) return;
  const fs::path executable = realExecutable(options.executable);
  if (installedBefore(ctx, *target, executable)) return tellInstalledBefore(ctx);
  if (!copyInto(ctx, *target, executable)) return;
  ctx.ui.WIND_T({ru("КОПИРОВАНИЕ ФАЙЛОВ ПРОГРАММЫ ПРОШЛО УСПЕШНО!"), Text(),
                 ru("НОВАЯ ПАПКА - ") + toCp866(pathAsUtf8(*target)) + "."});
}

}  // namespace zatrax::newfolder
