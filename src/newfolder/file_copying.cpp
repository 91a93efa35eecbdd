#include "newfolder/file_copying.h"

#include <system_error>

#include "newfolder/copy_rules.h"
#include "platform/disk_tools.h"
#include "platform/path_text.h"
#include "platform/rewrite_temp.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::newfolder {

bool copyChecked(ui::Context& ctx, const fs::path& from, const fs::path& to) {
  ctx.ui.PROCESS(ru("Копирование ") + toCp866(from.filename().string()) + ru(" в ") + toCp866(pathAsUtf8(to)));
  std::error_code ec;
  const bool copied = copyFileSafely(from, to) && fs::is_regular_file(to, ec);
  ctx.ui.PROCESS_OFF();
  if (!copied) ctx.ui.ERRORBOX({ru("ОШИБКА СОЗДАНИЯ ") + toCp866(pathAsUtf8(to))});
  return copied;
}

bool copyFolderFiles(ui::Context& ctx, const fs::path& folder, const fs::path& into,
                     const std::function<bool(const fs::path&)>& take) {
  for (const auto& name : filesByMask(folder, "*")) {
    const fs::path from = folder / name;
    // Hidden files are no part of the program: among them the leftovers of table
    // rewrites that a killed process left in the data folder.
    if (isHiddenName(name) || !take(from)) continue;
    if (!copyChecked(ctx, from, into / destinationName(name))) return false;
  }
  return true;
}

}  // namespace zatrax::newfolder
