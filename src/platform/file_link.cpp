#include "platform/file_link.h"

#include <unistd.h>

#include <cerrno>

namespace zatrax::platform {

// A hard link fails with EEXIST where rename would silently replace.
LinkResult linkIfAbsent(const std::filesystem::path& file, const std::filesystem::path& name,
                        std::error_code& error) {
  error.clear();
  if (::link(file.c_str(), name.c_str()) == 0) return LinkResult::Linked;
  error.assign(errno, std::generic_category());
  return error == std::errc::file_exists ? LinkResult::NameTaken : LinkResult::Failed;
}

}  // namespace zatrax::platform
