/*
 * Names an archive's extra copy and picks the folder to offer for it, the remembered one before
 * removableOrHome.
 */
#include "backup/further_copy.h"

#include "backup/day_copy.h"
#include "backup/day_folder.h"
#include "platform/disk_tools.h"
#include "platform/folder_rights.h"
#include "platform/user_account.h"

namespace fs = std::filesystem;

namespace zatrax::backup {

std::string furtherCopyName(std::chrono::year_month_day day) { return "ZATRAX_" + dayFolderName(day) + ".ZIP"; }

platform::RememberedFolder copyFolderMemory() {
  return platform::RememberedFolder(platform::settingsFolder() / "zatrax" / "copies.conf");
}

bool insideFolder(const fs::path& folder, const fs::path& root) {
  std::error_code ec;
  const fs::path r = fs::weakly_canonical(root, ec);
  // Climbs from the resolved folder towards the root; a level that does not exist yet fails to
  // match and its parent is tried.
  for (fs::path p = fs::weakly_canonical(folder, ec); !p.empty(); p = p.parent_path()) {
    if (fs::equivalent(p, r, ec)) return true;
    // The parent_path of a root is that root again, so without this the loop would never end.
    if (p == p.root_path()) break;
  }
  return false;
}

fs::path furtherCopyFolder(const fs::path& fallback) {
  // A flash drive taken out since, or mounted elsewhere now, is not offered.
  if (auto last = copyFolderMemory().last())
    if (platform::isFolder(*last) && platform::userMay(*last, platform::Access::Write)) return *last;
  return removableOrHome(fallback);
}

}  // namespace zatrax::backup
