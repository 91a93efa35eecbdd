#pragma once
// A folder remembered in a file of the user's own, as one line "folder=<path>".
#include <filesystem>
#include <optional>

namespace zatrax::platform {

class RememberedFolder {
 public:
  explicit RememberedFolder(std::filesystem::path file) : file_(std::move(file)) {}

  /// The folder remembered; nullopt when none (no file, or a file without the line).
  std::optional<std::filesystem::path> last() const;
  /// Remembers `folder` (written beside and renamed over); false when it could not be.
  bool remember(const std::filesystem::path& folder) const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace zatrax::platform
