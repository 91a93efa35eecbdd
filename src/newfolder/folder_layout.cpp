/*
 * Lists the sub-folders with the target ahead of its children, because makeOneLevel cannot create
 * a folder whose parent is missing.
 */
#include "newfolder/folder_layout.h"

#include <system_error>

#include "platform/disk_tools.h"

namespace fs = std::filesystem;

namespace zatrax::newfolder {

std::vector<fs::path> programFolders(const fs::path& target, ZipFolder zip) {
  std::vector<fs::path> out{target, target / "TEMP", target / "RESOURCE", target / "DB"};
  if (zip == ZipFolder::With) out.push_back(target / "ZIP");
  return out;
}

bool makeOneLevel(const fs::path& folder) {
  std::error_code ec;
  fs::create_directory(folder, ec);
  // An existing folder sets no error, so the check rests on what is there afterwards.
  return !ec && platform::isFolder(folder);
}

}  // namespace zatrax::newfolder
