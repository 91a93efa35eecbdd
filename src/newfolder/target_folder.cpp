#include "newfolder/target_folder.h"

#include <system_error>

#include "newfolder/folder_layout.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::newfolder {
namespace {

// The tables a new folder empties: found there, the folder holds someone's work.
bool holdsExpenseTables(const fs::path& db) {
  std::error_code ec;
  for (const char* name : {"FACT.DB", "LIMIT.DB", "AFACT.DB", "ALIMIT.DB"})
    if (fs::is_regular_file(resolveFile(db / name), ec)) return true;
  return false;
}

}  // namespace

bool makeFolders(ui::Context& ctx, const fs::path& target) {
  const auto name = target.filename();
  for (const fs::path& folder : programFolders(target, ZipFolder::Without)) {
    ctx.ui.PROCESS(ru("СОЗДАНИЕ ПАПОК...") + toCp866(pathAsUtf8(folder)));
    // The base folder must exist, as a drive had to.
    const bool made = makeOneLevel(folder);
    if (name.empty() || name == "." || name == ".." || !made) {
      ctx.ui.PROCESS_OFF();
      ctx.ui.ERRORBOX({ru("ОШИБКА СОЗДАНИЯ ПАПКИ ") + toCp866(pathAsUtf8(folder))});
      return false;
    }
  }
  ctx.ui.PROCESS_OFF();
  return true;
}

bool installedBefore(const ui::Context& ctx, const fs::path& target, const fs::path& executable) {
  // Copying into the running program's own folder would end by emptying its tables; so
  // would copying into a program folder made by an installed program, which has no
  // executable of its own to give it away.
  return fileExists(target / executable.filename()) || sameFolder(target, ctx.programDir) ||
         sameFolder(target / "DB", ctx.pathDb()) || holdsExpenseTables(target / "DB");
}

void tellInstalledBefore(ui::Context& ctx) {
  ctx.ui.ERRORBOX({ru("ИНСТАЛЛЯЦИЯ УЖЕ ПРОВОДИЛАСЬ РАНЕЕ!"), ru("ОБРАТИТЕСЬ К РАЗРАБОТЧИКУ!")});
}

}  // namespace zatrax::newfolder
