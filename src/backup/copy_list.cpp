/*
 * Turns the hyphenated names under the copies folder into restore choices, sorted by path, each
 * described by the date in its last ten characters.
 */
#include "backup/copy_list.h"

#include <algorithm>

#include "backup/day_folder.h"
#include "platform/disk_tools.h"
#include "platform/path_text.h"

namespace zatrax::backup {

std::vector<BackupCopy> listCopies(const std::string& pathZip) {
  std::vector<std::string> paths;
  for (const auto& name : platform::listFolder(platform::pathFromUtf8(pathZip)))
    if (name.find('-') != std::string::npos) paths.push_back(pathZip + name);
  // Text order compares the day first, so 02-01-2010 comes after 01-03-2010 although it is older.
  std::sort(paths.begin(), paths.end());
  std::vector<BackupCopy> out;
  for (auto& p : paths) {
    std::string time;
    bool rollBack = isRollBackFolder(p.substr(pathZip.size()), &time);
    platform::Text line = (rollBack ? platform::ru("Копия перед восстановлением (") + time + platform::ru(") от ")
                                    : platform::ru("Архивная копия от ")) +
                          shownDate(dateAtEnd(p));
    // Moving p is safe only now that line has been built from it.
    out.push_back({std::move(p), std::move(line)});
  }
  return out;
}

}  // namespace zatrax::backup
