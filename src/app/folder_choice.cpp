#include "app/folder_choice.h"

#include <system_error>

#include "newfolder/installed_files.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "platform/folder_rights.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;
using zatrax::platform::isFolder;
using zatrax::platform::ru;
using zatrax::platform::sameFolder;
using zatrax::platform::Text;
using zatrax::platform::toCp866;

namespace zatrax::app {
namespace {

Text shown(const fs::path& p) { return toCp866(platform::pathAsUtf8(p)); }

// An error while looking counts as "no", so a folder that cannot be read is never taken for a free
// one.
bool emptyOrMissing(const fs::path& p) {
  std::error_code ec;
  if (!fs::exists(p, ec)) return !ec;
  return fs::is_directory(p, ec) && fs::is_empty(p, ec) && !ec;
}

// Without a trailing separator: the folder is shown, remembered and compared.
fs::path absoluteFrom(const fs::path& base, const fs::path& p) {
  // An empty path gives the base itself. "/home/u/z/" becomes "/home/u/z", while "/" has no
  // relative part and stays as it is.
  fs::path r = (p.empty() ? base : p.is_absolute() ? p : base / p).lexically_normal();
  if (!r.has_filename() && r.has_relative_path()) r = r.parent_path();
  return r;
}

// "ZATRAX" and the year's last two digits in the home folder, as a new program folder
// is named for its working year; a taken name gets a number.
fs::path proposedNew(const StartPlace& start, const ui::Clock& clock) {
  const fs::path here = absoluteFrom(start.current, start.argument);
  if (!start.argument.empty() && emptyOrMissing(here) && !sameFolder(here, start.home)) return here;
  const int yy = static_cast<int>(clock.today().year()) % 100;
  // Adding 100 and dropping the first digit keeps the leading zero: 2007 gives 7, then "107", then
  // "07".
  const std::string name = "ZATRAX" + std::to_string(yy + 100).substr(1);
  fs::path p = start.home / name;
  // Tries the suffixes -2 to -99. If all are taken, the last one is still proposed, and refusedNew
  // turns it down.
  for (int n = 2; !emptyOrMissing(p) && n < 100; ++n) p = start.home / (name + "-" + std::to_string(n));
  return p;
}

// The home folder is never a program folder, even when it holds a DB folder: TEMP is
// emptied at every start, and the user's own files lie beside it.
ui::Lines refusedHome(const fs::path& folder, const StartPlace& start) {
  if (!sameFolder(folder, start.home)) return {};
  return {ru("Домашняя папка не может быть папкой программы:"), shown(folder),
          ru("Укажите новую папку внутри нее, например ") + shown(start.home / "ZATRAX") + "."};
}

ui::Lines refusedNew(const fs::path& folder, const StartPlace& start) {
  if (auto home = refusedHome(folder, start); !home.empty()) return home;
  if (!emptyOrMissing(folder))
    return {ru("Папка не пуста и не является папкой программы (в ней нет папки DB):"), shown(folder),
            ru("Программа не размещает в ней свои файлы. Укажите пустую или новую папку.")};
  if (!isFolder(folder.parent_path()))
    return {ru("Нет папки, в которой создается новая:"), shown(folder.parent_path()),
            ru("Проверьте путь или подключение сетевого диска.")};
  if (!start.installed)
    return {ru("Не найдены файлы программы для новой папки (/usr/share/zatrax)."),
            ru("Переустановите программу.")};
  return {};
}

// The folder of the answer as a working program folder; empty lines when it is one.
ui::Lines take(const ui::FolderAnswer& a, const fs::path& folder, const StartPlace& start) {
  if (auto home = refusedHome(folder, start); !home.empty()) return home;
  if (a.choice != ui::FolderChoice::New || holdsDbFolder(folder)) return folderProblem(folder);
  if (auto refused = refusedNew(folder, start); !refused.empty()) return refused;
  auto failed = newfolder::layOutProgramFolder(*start.installed, folder);
  if (!failed.empty()) failed.insert(failed.begin(), ru("Новая папка программы не создана:"));
  return failed;
}

}  // namespace

bool holdsDbFolder(const fs::path& folder) {
  return !folder.empty() && isFolder(platform::resolveFile(folder / "DB"));
}

ui::Lines folderProblem(const fs::path& folder) {
  const Text path = shown(folder);
  std::error_code ec;
  const auto status = fs::status(folder, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    return {ru("Папка программы недоступна:"), path, toCp866(ec.message()),
            ru("Проверьте подключение сетевого диска.")};
  if (!fs::is_directory(status))
    return {ru("Папка программы не найдена:"), path, ru("Если она на сетевом диске, проверьте его подключение.")};
  if (!holdsDbFolder(folder))
    return {ru("Папка не является папкой программы (в ней нет папки DB):"), path};
  const fs::path db = platform::resolveFile(folder / "DB");
  constexpr auto kWork = platform::Access::Read | platform::Access::Write | platform::Access::Enter;
  if (!platform::userMay(folder, kWork) || !platform::userMay(db, kWork))
    return {ru("Нет прав на чтение и запись в папке программы:"), path};
  return {};
}

std::optional<fs::path> chooseProgramFolder(ui::Library& ui, const ui::Clock& clock, const StartPlace& start,
                                            const FolderMemory& memory) {
  const fs::path here = absoluteFrom(start.current, start.argument);
  if (holdsDbFolder(here) && refusedHome(here, start).empty()) return here;

  ui::FolderQuestion question;
  question.last = memory.last().value_or(fs::path());
  // A folder named on the command line is the user's choice: never another one instead.
  if (!question.last.empty() && start.argument.empty()) {
    auto problem = refusedHome(question.last, start);
    if (problem.empty()) problem = folderProblem(question.last);
    if (problem.empty()) return question.last;
    ui.ERRORBOX(problem);
  }
  // A FOLDER given that can be neither opened nor made one: the question alone would not
  // say why it was passed over.
  if (!start.argument.empty() && !emptyOrMissing(here))
    ui.ERRORBOX(isFolder(here) ? refusedNew(here, start) : folderProblem(here));
  question.proposed = proposedNew(start, clock);
  for (;;) {
    auto answer = ui.CHOOSEFOLDER(question);
    if (!answer) return std::nullopt;
    const fs::path folder = absoluteFrom(start.current, answer->folder);
    if (folder.empty() || answer->folder.empty()) {
      ui.ERRORBOX({ru("Не указана папка программы.")});
      continue;
    }
    if (auto problem = take(*answer, folder, start); !problem.empty()) {
      ui.ERRORBOX(problem);
      if (answer->choice == ui::FolderChoice::New) question.proposed = folder;
      continue;
    }
    memory.remember(folder);
    return folder;
  }
}

}  // namespace zatrax::app
