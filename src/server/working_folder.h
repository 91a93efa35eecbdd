#pragma once
// Where this copy keeps its working copies of the server's tables: a folder of the
// user's cache for this server, database and login, kept from one start to the next so
// that a table the server has not changed since is not fetched again; held by the copy
// using it, so a second copy of the same user on the same machine works in a folder of
// its own for that run.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/open_file.h"

namespace zatrax::server {

class WorkingFolder {
 public:
  /// The cache folder of `server` (its name as messages give it) and `user`, or, when
  /// another copy holds it or it cannot be made, a new folder of the system's
  /// temporary folder, removed at the end.
  static WorkingFolder forSession(const std::string& server, const std::string& user);
  WorkingFolder(WorkingFolder&& o) noexcept : path_(std::move(o.path_)), hold_(std::move(o.hold_)) {
    o.path_.clear();
    o.hold_.reset();
  }
  WorkingFolder& operator=(WorkingFolder&&) = delete;
  ~WorkingFolder();

  const std::filesystem::path& path() const { return path_; }
  /// Whether what it holds is kept for the next start.
  bool kept() const { return hold_.has_value(); }

 private:
  WorkingFolder(std::filesystem::path path, std::optional<platform::OpenFile> hold)
      : path_(std::move(path)), hold_(std::move(hold)) {}
  std::filesystem::path path_;
  std::optional<platform::OpenFile> hold_;
};

}  // namespace zatrax::server
