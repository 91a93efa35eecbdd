#pragma once
// ZIP archives through libzip: writing a new archive safely, and reading one back with
// every entry's size and CRC checked.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

struct zip;  // libzip's archive handle

namespace zatrax::platform {

/// An archive could not be written, opened or read. `what()` names the file and the
/// cause for the log of a test or a developer; the program shows its own Russian texts.
class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A file to put into an archive under an entry name.
struct ZipMember {
  std::filesystem::path source;
  std::string name;
};

/// An entry as the archive's central directory describes it.
struct ZipEntry {
  std::string name;  ///< the stored bytes of the name (folders separated by '/' or '\')
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::time_t modified = 0;
  bool folder = false;  ///< a folder entry (name ends with a separator)
};

/// CRC-32 as ZIP uses it, continued from `crc` over `size` bytes.
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t size);

/// Writes a new archive at `target` holding `members` in order (deflated). The archive is
/// written into a temporary file beside the target, read back with every entry compared
/// with its source file (present, same size, same CRC), flushed to the disk and only then
/// renamed over the target. Any failure (unreadable source, full disk, a source changed
/// while it was archived) throws ZipError and leaves the target and the folder as they were.
void createZip(const std::filesystem::path& target, const std::vector<ZipMember>& members);

/// An archive opened for reading.
class ZipReader {
 public:
  /// Opens and reads the central directory; throws ZipError when the file is missing,
  /// truncated or not a ZIP archive.
  explicit ZipReader(const std::filesystem::path& zip);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<ZipEntry>& entries() const { return entries_; }

  /// Writes the data of entry `index` into the new file `target` (which must not exist)
  /// and flushes it. The data are checked against the entry's size and CRC; on any
  /// fault the partial file is removed and ZipError thrown.
  void extract(std::size_t index, const std::filesystem::path& target) const;

  /// Reads entry `index` through and checks its size and CRC; throws ZipError.
  void check(std::size_t index) const;

 private:
  void read(std::size_t index, int fd) const;
  std::filesystem::path path_;
  ::zip* zip_ = nullptr;
  std::vector<ZipEntry> entries_;
};

}  // namespace zatrax::platform
