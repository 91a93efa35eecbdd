/*
 * Lays out a DBF file in a temporary file and puts it in the target's place in one step. Header
 * and records pass through one buffer, in file order, so whatever writes directly must empty that
 * buffer first. The header carries a count of zero until commit() patches in the real one, after
 * the last record and before the final sync. A writer destroyed before its rename removes the
 * temporary file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dbf_io.h"
#include "platform/dbf_table.h"
#include "platform/early_writeback.h"
#include "platform/file_names.h"
#include "platform/file_use.h"
#include "platform/late_release.h"
#include "platform/pause_points.h"
#include "platform/rewrite_temp.h"

namespace fs = std::filesystem;

namespace zatrax::platform {
using namespace dbf;

namespace {
constexpr std::size_t kBufferBytes = 1024 * 1024;

// Three fields give 32 + 3 * 32 + 1 = 129 bytes. Names must have passed normalizeLayout: at most
// 10 bytes, they stay clear of the type at offset 11 and keep a zero after them.
std::vector<char> freshHeader(const Layout& layout, std::size_t recLen, char languageDriver) {
  std::size_t headerLen = 32 + 32 * layout.size() + 1;
  std::vector<char> h(headerLen, '\0');
  h[0] = 0x03;
  putLe16(&h[8], static_cast<std::uint16_t>(headerLen));
  putLe16(&h[10], static_cast<std::uint16_t>(recLen));
  h[29] = languageDriver;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    char* d = &h[32 + 32 * i];
    std::memcpy(d, layout[i].name.data(), layout[i].name.size());
    d[11] = layout[i].type;
    d[16] = static_cast<char>(layout[i].length);
    d[17] = static_cast<char>(layout[i].decimals);
  }
  h[headerLen - 1] = 0x0D;
  return h;
}

// Starts at 1 for the deletion flag: fields of 10 and 8 bytes make a 19-byte record.
std::size_t recordLengthOf(const Layout& layout) {
  std::size_t n = 1;
  for (const auto& f : layout) n += static_cast<std::size_t>(f.length);
  return n;
}

}  // namespace

DbfWriter::DbfWriter(const fs::path& target, const Layout& layout, char languageDriver)
    : target_(target), layout_(normalizeLayout(layout)) {
  recLen_ = recordLengthOf(layout_);
  start(freshHeader(layout_, recLen_, languageDriver));
}

DbfWriter::DbfWriter(const fs::path& target, const Layout& layout, std::size_t recLen,
                     const std::vector<char>& headerTemplate, bool replacingOwnTable)
    : target_(target), layout_(layout), recLen_(recLen), replacingOwnTable_(replacingOwnTable) {
  std::vector<char> h = headerTemplate;
  h[29] = static_cast<char>(kLanguageCp866);
  start(std::move(h));
}

void DbfWriter::start(std::vector<char> header) {
  fd_ = createRewriteTemp(target_, temp_);
  ::fchmod(fd_, 0664);
  putToday(&header[1]);
  putLe32(&header[4], 0);
  buffer_ = std::move(header);
  // The extra record length lets a single add() overshoot the flush threshold without
  // reallocating.
  buffer_.reserve(kBufferBytes + recLen_);
}

DbfWriter::~DbfWriter() {
  if (committed_) return;
  if (fd_ >= 0) ::close(fd_);
  ::unlink(temp_.c_str());
}

void DbfWriter::flushBuffer() {
  writeAll(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void DbfWriter::flushSoFar() {
  flushBuffer();
  if (flush_ && ::fdatasync(fd_) != 0) ioError(target_, "записи");
}

void DbfWriter::expect(std::size_t records) {
  // Counts bytes still in the buffer and one for the end mark: a 129-byte header not yet written
  // and 1000 records of 19 bytes need 19130.
  const std::uint64_t size = written_ + buffer_.size() + std::uint64_t{records} * recLen_ + 1;
  if (size <= reserved_) return;
  if (::fallocate(fd_, 0, 0, static_cast<off_t>(size)) == 0) reserved_ = size;
}

void DbfWriter::writeAll(const char* p, std::size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd_, p, len);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure too, or the loop might never end.
    if (n <= 0) ioError(target_, "записи");
    p += n;
    len -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  if (flush_) startWriteback(fd_, writebackStarted_, written_);
}

void DbfWriter::add(const char* record) {
  if (count_ == UINT32_MAX)
    throw DbfError(DbfError::Kind::Value, ru("Слишком много записей для таблицы ") + tableName(target_) + "!");
  buffer_.insert(buffer_.end(), record, record + recLen_);
  ++count_;
  if (buffer_.size() >= kBufferBytes) flushBuffer();
}

void DbfWriter::add(const char* first, std::size_t n) {
  // Subtracting keeps the check from wrapping, as count_ + n could for a huge n.
  if (n > UINT32_MAX - count_)
    throw DbfError(DbfError::Kind::Value, ru("Слишком много записей для таблицы ") + tableName(target_) + "!");
  const std::size_t len = n * recLen_;
  // A long run is written from where it lies, without a copy into the buffer.
  if (len >= kBufferBytes / 2) {
    // The header and earlier records still buffered must reach the file before this run.
    flushBuffer();
    writeAll(first, len);
  } else {
    buffer_.insert(buffer_.end(), first, first + len);
    if (buffer_.size() >= kBufferBytes) flushBuffer();
  }
  count_ += static_cast<std::uint32_t>(n);
}

int DbfWriter::commit(bool keepOpen, OpenMode lockMode) {
  buffer_.push_back(static_cast<char>(kEndOfFile));
  flushBuffer();
  char cnt[4];
  putLe32(cnt, count_);
  // Overwrites bytes already in the file, so written_ remains the true file length for the cut
  // below.
  if (!pwriteAll(fd_, cnt, 4, 4)) ioError(target_, "записи");
  if (reserved_ > written_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) ioError(target_, "записи");
  if (flush_ && ::fsync(fd_) != 0) ioError(target_, "записи");
  // Locked before the rename, so the new table never appears under its name unlocked.
  if (keepOpen && !lockRange(fd_, lockMode == OpenMode::Exclusive ? F_WRLCK : F_RDLCK, kOpenLockByte, 1))
    lockFailed(target_, errno);

  // A table someone else has open is not replaced under them. The guard's lock is
  // held over the rename; whoever opens the old file meanwhile finds it locked, or
  // finds it renamed away and opens the new one.
  int guard = -1;
  // When the table replaces itself, its own opening holds the lock, and a second descriptor here
  // would conflict with it.
  if (!replacingOwnTable_) {
    guard = ::open(target_.c_str(), O_RDWR | O_CLOEXEC);
    if (guard >= 0) {
      if (!lockRange(guard, F_WRLCK, kOpenLockByte, 1)) {
        int err = errno;
        ::close(guard);
        lockFailed(target_, err);
      }
    } else if (errno == EACCES || errno == EROFS) {
      // A write lock needs a writable descriptor, so a read-only target is only probed for another
      // holder. Other open errors, such as a target that does not exist, leave no guard.
      int ro = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
      bool busy = ro >= 0 && heldByOther(ro, kOpenLockByte);
      if (ro >= 0) ::close(ro);
      if (busy) lockedError(target_);
    }
  }
  pauseAt(PausePoint::BeforeReplace, target_);
  // A work file keeps its hold through the rename (another copy emptying TEMP).
  HoldMove hold(temp_, target_);
  // A work file swaps places with the empty file that reserved its name: ext4 starts
  // writing a file's data to disk at once when it is renamed over another, which for a
  // work file deleted soon after is only time lost. The swapped-out file goes.
  bool swapped = false;
  struct stat was {};
  if (!flush_ && ::lstat(target_.c_str(), &was) == 0 && S_ISREG(was.st_mode) &&
      ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    // After the exchange temp_ names the old file, so the unlink below removes that and not the
    // new records.
    int old = holdFile(temp_);
    ::unlink(temp_.c_str());
    releaseLater(old);
    swapped = true;
  }
  if (!swapped && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    int err = errno;
    if (guard >= 0) ::close(guard);
    // close() may change errno, which ioError is to report.
    errno = err;
    ioError(target_, "замены");
  }
  hold.renamed();
  releaseLater(guard);  // the replaced file, unless the table held it
  committed_ = true;
  // fsync of the file covers its contents; the new name lasts through a power cut only once the
  // directory is synced.
  if (flush_) fsyncDir(target_);
  if (keepOpen) return fd_;
  ::close(fd_);
  fd_ = -1;
  return -1;
}

// Offsets start after the deletion flag: lengths 10 and 8 get offsets 0 and 10.
Layout normalizeLayout(Layout layout) {
  int offset = 0;
  for (FieldDef& f : layout) {
    f.name = upperAscii(f.name);
    bool bad = f.name.empty() || f.name.size() > 10 || f.length <= 0 || f.decimals < 0;
    for (char c : f.name) bad = bad || !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    switch (f.type) {
      case 'C': bad = bad || f.length > 254 || f.decimals != 0; break;
      // Decimals need room for the point and one digit before it: length 5 allows at most 3, as in
      // 0.123.
      case 'N': case 'F': bad = bad || f.length > 20 || (f.decimals > 0 && f.decimals > f.length - 2); break;
      case 'D': bad = bad || f.length != 8; break;
      case 'L': bad = bad || f.length != 1; break;
      default: bad = true;
    }
    if (bad) throw DbfError(DbfError::Kind::Value, ru("Недопустимое описание поля ") + f.name);
    f.offset = offset;
    offset += f.length;
  }
  // Header and record lengths are 16-bit: 2046 fields make a header of 65505 bytes, one more would
  // make 65537.
  if (layout.empty() || layout.size() > 2046 || offset + 1 > 0xFFFF)
    throw DbfError(DbfError::Kind::Value, ru("Недопустимая структура таблицы"));
  return layout;
}

}  // namespace zatrax::platform
