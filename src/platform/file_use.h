#pragma once
// Marks a file as in use across processes and workstations, with the same lock byte an
// open table carries, so that emptying the shared TEMP folder leaves alone the work files
// that another copy of the program is still writing or showing.
#include <filesystem>

namespace zatrax::platform {

/// The byte every open table locks (shared or exclusive); far past any data.
inline constexpr long long kInUseLockByte = 0x7FFFFFFE;

/// Holds a shared lock on the file's in-use byte for its lifetime. A file that cannot be
/// opened is simply not held.
class FileInUse {
 public:
  explicit FileInUse(const std::filesystem::path& file);
  ~FileInUse();
  FileInUse(const FileInUse&) = delete;
  FileInUse& operator=(const FileInUse&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

/// True when some open file description (a table opened by any process, a FileInUse)
/// holds the file's in-use byte.
bool fileInUse(const std::filesystem::path& file);

}  // namespace zatrax::platform
