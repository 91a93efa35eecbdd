#pragma once
// Low-level pieces shared by the table and the writer: byte order, whole reads and
// writes, the lock byte ranges and the header parser. Internal to the engine.
#include <sys/mman.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/byte_locks.h"
#include "platform/dbf_error.h"
#include "platform/dbf_field.h"

namespace zatrax::platform::dbf {

// Lock bytes lie far past any table's data. The locks are advisory: other DBF tools
// read the file regardless. Open-file-description locks belong to one open file, not
// to the process, so two tables in one program lock each other out like two programs.
constexpr off_t kOpenLockByte = 0x7FFFFFFE;
constexpr off_t kAppendLockByte = 0x7FFFFFFD;
// Record locks sit above 4 GiB so no record number can reach the bytes above.
constexpr off_t kRecordLockBase = off_t{1} << 32;

constexpr unsigned char kLanguageCp866 = 0x26;
/// Whole-table reads go in chunks of about this many bytes.
constexpr std::size_t kScanBytes = 1024 * 1024;
constexpr unsigned char kEndOfFile = 0x1A;

/// Non-blocking lock or unlock of a byte range; false when another holds it (errno
/// tells which failure it was).
bool lockRange(int fd, short type, off_t start, off_t len);
/// True when a failed lock call means the file system refuses locks altogether (a share
/// mounted without locking), not that another holds the range.
bool locksRefused(int err);
/// Makes every lock call fail with `err` as a file system without locks does; 0 gives
/// the system's answers back. For tests of that failure.
void failLocksForTesting(int err);
/// Blocking write lock of a byte range (short critical sections only).
bool lockRangeWait(int fd, off_t start, off_t len);

std::uint32_t le32(const char* p);
std::uint16_t le16(const char* p);
void putLe32(char* p, std::uint32_t v);
void putLe16(char* p, std::uint16_t v);
/// Today's date as the three header bytes (years since 1900, month, day).
void putToday(char* p);

bool preadAll(int fd, char* buf, std::size_t len, off_t off);
bool pwriteAll(int fd, const char* buf, std::size_t len, off_t off);
void fsyncDir(const std::filesystem::path& file);

/// The file name as the user knows it, for messages.
Text tableName(const std::filesystem::path& p);
[[noreturn]] void damaged(const std::filesystem::path& p, std::string_view why);
/// Throws DbfError(Io) naming the action and the system's reason (errno).
[[noreturn]] void ioError(const std::filesystem::path& p, std::string_view what);
[[noreturn]] void lockedError(const std::filesystem::path& p);
/// Throws for a failed lock call with error `err`: Locked when another holds the table,
/// Io naming the table and the folder's missing lock support when the system refuses
/// locks, Io otherwise.
[[noreturn]] void lockFailed(const std::filesystem::path& p, int err);

/// What the header of an open table says, checked against the file's size.
struct Header {
  std::vector<char> bytes;  ///< the whole header as stored, terminator included
  Layout layout;
  std::size_t headerLen = 0;
  std::size_t recLen = 0;
  std::uint32_t count = 0;
};

/// Reads and checks the header of an open table. Throws DbfError(Damaged) for anything
/// that is not a sound dBASE table, DbfError(Io) when the file cannot be read.
/// Never writes.
Header readHeader(int fd, const std::filesystem::path& path);

/// Reads a numeric field's text scaled by 10^scale (half up on the first dropped
/// digit); text that is no number reads as 0.
std::int64_t readScaled(std::string_view s, int scale);

/// A large work buffer that is filled once, page by page. Asking for huge pages saves a
/// page fault per 4 KiB, which on some virtual machines costs more than the work itself.
template <class T>
std::unique_ptr<T[]> workBuffer(std::size_t n) {
  auto p = std::make_unique_for_overwrite<T[]>(n);
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  auto begin = (reinterpret_cast<std::uintptr_t>(p.get()) + kHuge - 1) & ~(kHuge - 1);
  auto end = reinterpret_cast<std::uintptr_t>(p.get() + n) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
  return p;
}

}  // namespace zatrax::platform::dbf
