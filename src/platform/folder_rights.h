#pragma once
// What the user may do in a folder: the rights the system grants this user, and
// whether the folder's file system is mounted read-only (where no right helps).
#include <filesystem>

namespace zatrax::platform {

/// Rights to ask for, combined with |.
enum class Access : unsigned {
  Read = 1,   ///< list a folder, read a file
  Write = 2,  ///< create and remove in a folder, change a file
  Enter = 4,  ///< reach the entries of a folder
};
constexpr Access operator|(Access a, Access b) {
  return static_cast<Access>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

/// True when the user has every right of `rights` on `path` (an existing folder or
/// file); false also when it cannot be asked.
bool userMay(const std::filesystem::path& path, Access rights);

/// True when the file system holding `path` is mounted read-only, or cannot be asked.
bool onReadOnlyFileSystem(const std::filesystem::path& path);

}  // namespace zatrax::platform
