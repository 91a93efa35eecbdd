#pragma once
// A small file of a shared folder that several running copies write and read under
// locks on its bytes: the announcements of who is working. Read at offsets, also a file
// that only grows and is read unlocked (the change journal). Its locks are those of the
// tables (platform/byte_locks.h): they belong to this open file, not to the process,
// so two opens in one program lock each other out like two programs, and across
// machines too.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zatrax::platform {

/// How a lock on bytes of a file is shared: a shared one with other shared ones, an
/// exclusive one with none.
enum class LockKind { Shared, Exclusive };
/// Whether taking a lock waits for a holder that conflicts with it.
enum class LockWait { No, Yes };

/// `length` bytes from `start`; a length of 0 runs to the end of any file, however long.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

class OpenFile {
 public:
  /// Creates `file`, which must not exist yet, for reading and writing, open to every
  /// user of the folder whatever the user's default permissions (another workstation's
  /// user removes it once its owner is dead). Empty with `error` set when it could not
  /// be made; std::errc::file_exists when the name is taken.
  static std::optional<OpenFile> createNew(const std::filesystem::path& file, std::error_code& error);
  /// Opens an existing file for reading; empty when it cannot be (gone meanwhile).
  static std::optional<OpenFile> openForReading(const std::filesystem::path& file);

  OpenFile(OpenFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  /// Closes the file; its locks go with it.
  ~OpenFile();

  /// Takes a lock of `kind` on `bytes`; false when another open file holds a conflicting
  /// one (and `wait` is No) or the file system takes no locks (`error` says which).
  bool lock(LockKind kind, ByteRange bytes, LockWait wait, std::error_code& error);
  bool lock(LockKind kind, ByteRange bytes, LockWait wait);
  /// Drops this file's locks on `bytes`.
  void unlock(ByteRange bytes);
  /// True when another open file holds any lock, shared or exclusive, on the byte.
  bool heldByOther(std::uint64_t byte) const;

  /// Writes all of `bytes` from `offset`; false when the disk refused.
  bool writeAt(std::uint64_t offset, std::string_view bytes);
  /// Cuts the file to `size` bytes (or extends it with zeros).
  bool resize(std::uint64_t size);
  /// The bytes from the start to the end, or a little more than `limit` of them when
  /// the file is longer; as far as it could be read.
  std::string readAll(std::size_t limit) const;
  /// Reads `length` bytes from `offset` into `into`; false when the file holds fewer or
  /// the read failed. Several threads may read one open file at once.
  bool readAt(std::uint64_t offset, char* into, std::size_t length) const;
  /// The file's size now; 0 when it cannot be told.
  std::uint64_t size() const;

 private:
  explicit OpenFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace zatrax::platform
