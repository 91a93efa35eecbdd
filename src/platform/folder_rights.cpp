/*
 * Answers what the user may do with a path by asking the system, and turns a failed query into the
 * cautious answer.
 */
#include "platform/folder_rights.h"

#include <sys/statvfs.h>
#include <unistd.h>

namespace zatrax::platform {

bool userMay(const std::filesystem::path& path, Access rights) {
  const auto has = [rights](Access a) { return (static_cast<unsigned>(rights) & static_cast<unsigned>(a)) != 0; };
  const int mode = (has(Access::Read) ? R_OK : 0) | (has(Access::Write) ? W_OK : 0) | (has(Access::Enter) ? X_OK : 0);
  // access checks the real user and group IDs, not the effective ones.
  return ::access(path.c_str(), mode) == 0;
}

bool onReadOnlyFileSystem(const std::filesystem::path& path) {
  struct statvfs vfs {};
  return ::statvfs(path.c_str(), &vfs) != 0 || (vfs.f_flag & ST_RDONLY) != 0;
}

}  // namespace zatrax::platform
