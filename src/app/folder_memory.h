#pragma once
// The program folder the user chose last, remembered per user.
#include <filesystem>
#include <optional>

namespace zatrax::app {

class FolderMemory {
 public:
  /// The memory kept in `file` (one line "folder=<path>").
  explicit FolderMemory(std::filesystem::path file) : file_(std::move(file)) {}

  /// The user's own: $XDG_CONFIG_HOME/zatrax/zatrax.conf, or ~/.config/zatrax/zatrax.conf
  /// (the home folder from HOME, else from the password database).
  static FolderMemory forUser();

  /// The folder remembered; nullopt when none (no file, or a file without the line).
  std::optional<std::filesystem::path> last() const;
  /// Remembers `folder` (written beside and renamed over); false when it could not be.
  bool remember(const std::filesystem::path& folder) const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

/// The user's home folder: HOME when set, else the password database's.
std::filesystem::path homeFolder();

}  // namespace zatrax::app
