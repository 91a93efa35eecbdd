/*
 * Gives access to one DBF table through a single file descriptor, under byte-range locks that let
 * several users share the file. Opening locks the file, reads its header and loads the first
 * record; navigation then copies the current record from a read window into a buffer, and a setter
 * changes that buffer and writes it back at once. Code that alters records on disk by another way
 * must empty the window by setting winCount_ to 0. Appends write past the counted end and raise
 * the count afterwards, while rewrites build a new file and swap it in, which needs exclusive
 * access.
 */
#include "platform/dbf_table.h"
#include "platform/table_gate.h"
#include "platform/table_use.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/date_text.h"
#include "platform/dbf_io.h"
#include "platform/file_link.h"
#include "platform/file_names.h"
#include "platform/late_release.h"
#include "platform/pause_points.h"
#include "platform/progress.h"
#include "platform/side_writer.h"

namespace fs = std::filesystem;

namespace zatrax::platform {
using namespace dbf;

namespace {

// Size of the read window: with 100-byte records one read brings in 2621 of them, and a record
// longer than this still gets a window of one.
constexpr std::size_t kWindowBytes = 256 * 1024;
// A file renamed over between our open() and our lock is opened again.
constexpr int kOpenAttempts = 50;

bool isNumeric(const FieldDef& f) { return f.type == 'N' || f.type == 'F'; }

// A number that is too long is refused rather than cut, since dropping digits would store a
// different number.
[[noreturn]] void doesNotFit(const FieldDef& f, const std::string& text) {
  throw DbfError(DbfError::Kind::Value, ru("Число ") + text + ru(" не помещается в поле ") + f.name + " (" +
                                            std::to_string(f.length) + ru(" знаков)!"));
}

// Appends by two users of a shared table are serialised on a byte of their own, so
// that each takes the record count the other left.
class AppendLock {
 public:
  // An exclusive opener already keeps others out through the open lock, so it stores -1 here and
  // neither end touches the append byte. In shared mode the guard must live until the new count is
  // written, or the next user would append at the same place.
  AppendLock(int fd, OpenMode mode, const fs::path& path) : fd_(mode == OpenMode::Shared ? fd : -1) {
    if (fd_ >= 0 && !lockRangeWait(fd_, kAppendLockByte, 1)) lockFailed(path, errno);
  }
  ~AppendLock() {
    if (fd_ >= 0) lockRange(fd_, F_UNLCK, kAppendLockByte, 1);
  }
  // A copy would release the byte in its destructor while the first guard still relied on it.
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;

 private:
  int fd_;
};

}  // namespace

// ---------------------------------------------------------------- RecordView

// Numbers in any other form than the engine's own (a plus sign, a comma, more or
// fewer decimals, more than 18 characters) are read the general way.
std::int64_t RecordView::scaledSlow(int field, int scale) const { return readScaled(raw(field), scale); }

// The field holds eight digits, year first: "20240229" gives 2024, 2 and 29. A blank or partly
// filled field fails the digit test, and "20230229" passes it but is turned down by ok(), so both
// read as no date.
std::optional<std::chrono::year_month_day> RecordView::date(int field) const {
  auto r = raw(field);
  if (r.size() != 8) return std::nullopt;
  int y = 0, m = 0, d = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    if (r[i] < '0' || r[i] > '9') return std::nullopt;
    int dig = r[i] - '0';
    if (i < 4) y = y * 10 + dig;
    else if (i < 6) m = m * 10 + dig;
    else d = d * 10 + dig;
  }
  std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                                  std::chrono::day(static_cast<unsigned>(d))};
  if (!ymd.ok()) return std::nullopt;
  return ymd;
}

// Anything but these four letters reads as false, so a blank field cannot be told from a stored
// false here.
bool RecordView::logical(int field) const {
  auto r = raw(field);
  return !r.empty() && (r[0] == 'T' || r[0] == 't' || r[0] == 'Y' || r[0] == 'y');
}

// ---------------------------------------------------------------- opening

std::unique_ptr<Table> Table::open(const fs::path& path, OpenMode mode) {
  // If load throws, the half-opened table is destroyed: the destructor closes a descriptor that is
  // still open and, as load has cleared gate_, does not report the closing a second time.
  std::unique_ptr<Table> t(new Table());
  t->load(resolveFile(path), mode);
  return t;
}

// Committing a writer to which no record was added gives an empty table of this layout.
void Table::create(const fs::path& path, const Layout& layout) {
  DbfWriter w(resolveFile(path), layout);
  w.commit();
}

// The table is made whole under a side name and then linked to its real one, so others see either
// no table or a finished one. The side file lies in the same directory because a hard link cannot
// cross file systems. The result is true only when this call's link took the name.
bool Table::createIfAbsent(const fs::path& path, const Layout& layout) {
  // Named as a rewrite's leftover, so that a start clears it if this one is stopped.
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device rd;
  std::string name = upperAscii(path.filename().string()), suffix;
  // For orders.dbf the side name is ".~ORDERS_DBF~" followed by six random characters.
  std::replace(name.begin(), name.end(), '.', '_');
  // The array's size includes the terminating zero, so 1 is taken off to keep it from being drawn.
  for (int i = 0; i < 6; ++i) suffix += digits[rd() % (sizeof digits - 1)];
  const fs::path aside = path.parent_path() / (".~" + name + "~" + suffix);
  std::error_code error;
  // Another workstation starting meanwhile may clear the file aside as a stopped
  // rewrite's leftover before it is linked: it is made again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    create(aside, layout);
    pauseAt(PausePoint::AsideMade, aside);
    const LinkResult linked = linkIfAbsent(aside, path, error);
    // The removal gets an error code of its own, so that the link's error is still there for the
    // tests below. After a successful link the data stays reachable through the real name.
    std::error_code ec;
    fs::remove(aside, ec);
    if (linked != LinkResult::Failed) return linked == LinkResult::Linked;
    // Another round makes sense only if the side file vanished and the table is still absent;
    // other failures would just repeat.
    if (error != std::errc::no_such_file_or_directory || fileExists(path)) break;
  }
  // ioError is passed no error code, so the link's error is put back into errno, which the removal
  // may have overwritten.
  errno = error.value();
  ioError(path, "создания");
}

// Reads the header alone, without the open lock, the gate or the use observer, so the layout is
// that of the moment of reading and nothing holds it afterwards.
Layout Table::readLayout(const fs::path& path) {
  fs::path p = resolveFile(path);
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) throw DbfError(DbfError::Kind::Missing, ru("Нет таблицы ") + tableName(p) + "!", p);
    ioError(p, "открытия");
  }
  try {
    Layout layout = readHeader(fd, p).layout;
    ::close(fd);
    return layout;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

// The gate is asked before the file is opened. Once it has agreed it must hear of the closing too:
// from here, with false for "nothing written", when the opening fails, and from the destructor
// otherwise.
void Table::load(const fs::path& path, OpenMode mode) {
  path_ = path;
  mode_ = mode;
  gate_ = tableGate();
  if (gate_) try {
      gate_->opening(path, mode);
    } catch (...) {
      // Refused before it was opened: nothing to tell the gate of closing.
      gate_ = nullptr;
      throw;
    }
  try {
    openFile(path, mode);
  } catch (...) {
    if (gate_) gate_->closed(path, mode, false);
    gate_ = nullptr;
    throw;
  }
}

// The order matters: the file is opened, then locked, then checked to be still the one the name
// leads to, and only then is the header read, so the layout and count come from the locked,
// current file.
void Table::openFile(const fs::path& path, OpenMode mode) {
  for (int attempt = 1;; ++attempt) {
    // Writing is asked for first in both modes. A refusal for lack of rights or a read-only file
    // system falls back to reading, and writable_ remembers it so that requireWritable can refuse
    // later changes.
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    writable_ = fd_ >= 0;
    if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      if (errno == ENOENT) throw DbfError(DbfError::Kind::Missing, ru("Нет таблицы ") + tableName(path) + "!", path);
      ioError(path, "открытия");
    }
    // A write lock needs a descriptor open for writing, so exclusive use of a read-only file is
    // refused before the lock is tried.
    if (mode == OpenMode::Exclusive && !writable_) {
      ::close(fd_);
      fd_ = -1;
      throw DbfError(DbfError::Kind::Io, ru("Нет права записи в таблицу ") + tableName(path) + "!", path);
    }
    // Shared users hold read locks on the same byte side by side; the exclusive user's write lock
    // conflicts with each of them. The lock stays for as long as the descriptor is open.
    if (!lockRange(fd_, mode == OpenMode::Exclusive ? F_WRLCK : F_RDLCK, kOpenLockByte, 1)) {
      // Kept aside because close() may change errno before the failure is reported.
      int err = errno;
      ::close(fd_);
      fd_ = -1;
      // Never go on unlocked: on a share mounted without locking the user is told so.
      lockFailed(path, err);
    }
    // A whole-table rewrite renames a new file over the name; the old file we may
    // have opened just before is no longer the table.
    struct stat mine {}, named {};
    // Device and inode together identify a file. If either call fails, for example because the
    // name is gone for a moment, that counts as a mismatch and the file is opened anew.
    if (::fstat(fd_, &mine) == 0 && ::stat(path.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
        mine.st_ino == named.st_ino)
      break;
    ::close(fd_);
    fd_ = -1;
    // Attempts count from 1, so the fiftieth mismatch in a row ends the loop.
    if (attempt == kOpenAttempts) lockedError(path);
  }
  try {
    Header h = readHeader(fd_, path);
    layout_ = std::move(h.layout);
    // The raw header bytes are kept because rewrite, moveOut and copyTo hand them to the writer of
    // the new file.
    header_ = std::move(h.bytes);
    headerLen_ = h.headerLen;
    recLen_ = h.recLen;
    count_ = h.count;
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  // The buffer needs its full length before goTop, which copies a whole record into it.
  rec_.assign(recLen_, ' ');
  goTop();
  if (auto* o = tableUseObserver()) {
    o->opened(path_, mode_);
    // Set only after the observer has heard of the opening, so that the destructor reports a
    // closing just for an opening that was reported.
    told_ = true;
  }
}

Table::~Table() {
  if (fd_ >= 0) {
    // The date of last change, three bytes from offset 1 of the header, is stamped once at closing
    // instead of with each write. It has to come before close(), while the locks are still held.
    if (modified_ && writable_) {
      char date[3];
      putToday(date);
      pwriteAll(fd_, date, 3, 1);
    }
    ::close(fd_);  // closing the descriptor releases its locks
    // Told after the release: as long as the table is held, the announcement names it.
    if (auto* o = told_ ? tableUseObserver() : nullptr) o->closed(path_, mode_);
  }
  if (gate_) gate_->closed(path_, mode_, wrote_);
}

// Only the name asked for is upper-cased, so case is ignored as long as the layout holds its names
// in upper case. The first match wins, and -1 means there is none.
int Table::field(std::string_view name) const {
  std::string up = upperAscii(std::string(name));
  for (std::size_t i = 0; i < layout_.size(); ++i)
    if (layout_[i].name == up) return static_cast<int>(i);
  return -1;
}

int Table::fieldOrThrow(std::string_view name) const {
  int f = field(name);
  if (f < 0)
    throw DbfError(DbfError::Kind::Damaged, ru("В таблице ") + tableName(path_) + ru(" нет поля ") +
                                                upperAscii(std::string(name)) + "!",
                   path_);
  return f;
}

// ---------------------------------------------------------------- reading

std::uint64_t Table::recordOffset(std::uint32_t recno) const {
  // Records count from 1. With a 97-byte header and 50-byte records, record 3 starts at 97 + 2 *
  // 50 = 197. Passing count_ + 1 gives the end of the records, where the end mark stands. The
  // product is widened to 64 bits because it can pass 4 GiB.
  return headerLen_ + static_cast<std::uint64_t>(recno - 1) * recLen_;
}

// An exclusive user's count cannot be changed by others, so it is left alone. In shared mode the
// header's count is capped by what the file can hold: at 648 bytes, with a 97-byte header and
// 50-byte records, 551 / 50 gives 11, whatever larger number the header says. If reading fails the
// old count stays.
void Table::refreshCount() {
  if (mode_ == OpenMode::Exclusive) return;
  char cnt[4];
  struct stat st {};
  if (!preadAll(fd_, cnt, 4, 4) || ::fstat(fd_, &st) != 0) return;
  auto size = static_cast<std::uint64_t>(st.st_size);
  std::uint64_t fits = size > headerLen_ ? (size - headerLen_) / recLen_ : 0;
  std::uint32_t c = static_cast<std::uint32_t>(std::min<std::uint64_t>(le32(cnt), fits));
  // A different count means others have been at work, so the records in the window may be stale as
  // well.
  if (c != count_) winCount_ = 0;
  count_ = c;
}

void Table::readCurrent() {
  // Off the end the buffer is all blanks, so fields there read as empty text, false or no date
  // rather than as the last record visited.
  if (eof_ || recNo_ < 1 || recNo_ > count_) {
    std::fill(rec_.begin(), rec_.end(), ' ');
    if (watcher_) stored_ = rec_;
    return;
  }
  // The window is refilled from the current record onward, which suits forward reading; a step
  // back before winFirst_ reads again. With 1000 records of 500 bytes, a miss at record 600 asks
  // for min(524, 401), that is the 401 records left.
  if (recNo_ < winFirst_ || recNo_ >= winFirst_ + winCount_) {
    std::size_t perWindow = std::max<std::size_t>(1, kWindowBytes / recLen_);
    auto n = static_cast<std::uint32_t>(std::min<std::size_t>(perWindow, count_ - recNo_ + 1));
    window_.resize(static_cast<std::size_t>(n) * recLen_);
    // Emptied before the read: if that fails, the window's bytes may be half replaced and must not
    // be served as records.
    winCount_ = 0;
    if (!preadAll(fd_, window_.data(), window_.size(), static_cast<off_t>(recordOffset(recNo_))))
      ioError(path_, "чтения");
    winFirst_ = recNo_;
    winCount_ = n;
    progressTick();
  }
  std::memcpy(rec_.data(), &window_[static_cast<std::size_t>(recNo_ - winFirst_) * recLen_], recLen_);
  if (watcher_) stored_ = rec_;
}

// stored_ holds the current record as last read or written, the "before" that writeCurrent
// compares with the buffer. Watching that starts midway takes the buffer as it stands for that
// state.
void Table::watch(RecordChangeObserver* observer) {
  watcher_ = observer;
  if (watcher_) stored_ = rec_;
  else stored_.clear();
}

void Table::appendRecords(const std::vector<std::string>& records, bool durable) {
  append(records, durable, false);
}

// Returns false, with nothing written, when the table's name no longer leads to the file open
// here.
bool Table::appendRecordsWhileNamed(const std::vector<std::string>& records, bool durable) {
  return append(records, durable, true);
}

namespace {

// The name still leads to the file open on `fd`.
bool stillNamed(int fd, const fs::path& path) {
  // Same test as in openFile; a failed call, such as a name that is gone, counts as no.
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

// Runs `move` while the append byte is held. An append by a shared user is thus either finished
// before the move or waits until after it, and one made through appendRecordsWhileNamed then
// notices that the name has gone elsewhere.
void Table::holdingAppends(const fs::path& path, const std::function<void()>& move) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    move();
    return;
  }
  // Closes the descriptor also when lockFailed or `move` throws.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }  // the lock goes with the file
  } closer{fd};
  if (!lockRangeWait(fd, kAppendLockByte, 1)) lockFailed(path, errno);
  move();
}

bool Table::append(const std::vector<std::string>& records, bool durable, bool whileNamed) {
  // With nothing to append the answer is true without a look at the name or the write permission.
  if (records.empty()) return true;
  requireWritable();
  std::string bytes;
  bytes.reserve(records.size() * recLen_ + 1);
  for (const auto& r : records) {
    // The leading blank marks the record as not deleted. The rest is cut or padded to recLen_ - 1
    // bytes: with a record length of 11, a 4-byte string gets 6 blanks and a 15-byte one keeps its
    // first 10.
    bytes += ' ';
    bytes.append(r, 0, recLen_ - 1);
    bytes.append(recLen_ - 1 - std::min(r.size(), recLen_ - 1), ' ');
  }
  bytes += static_cast<char>(kEndOfFile);
  AppendLock guard(fd_, mode_, path_);
  // Asked only once the lock is held, since the file may have been moved away while this call was
  // waiting for it.
  if (whileNamed && !stillNamed(fd_, path_)) return false;
  refreshCount();
  // Written as a subtraction because the sum of the two could wrap round and pass the test.
  if (count_ > UINT32_MAX - records.size())
    throw DbfError(DbfError::Kind::Value, ru("Слишком много записей в таблице ") + tableName(path_) + "!");
  // The first new record overwrites the old end mark, and the buffer brings a new mark behind the
  // last one.
  const auto end = static_cast<off_t>(recordOffset(count_ + 1));
  if (!pwriteAll(fd_, bytes.data(), bytes.size(), end)) ioError(path_, "записи");
  // Synced before the count is written, so that after a power cut the count does not cover records
  // that never reached the disk. The second sync below does the same for the count itself.
  if (durable && ::fdatasync(fd_) != 0) ioError(path_, "записи");
  count_ += static_cast<std::uint32_t>(records.size());
  writeCount();
  if (durable && ::fdatasync(fd_) != 0) ioError(path_, "записи");
  // What a stopped writer left past the new end is no record of the table.
  struct stat st {};
  const auto size = static_cast<off_t>(end + static_cast<off_t>(bytes.size()));
  if (::fstat(fd_, &st) == 0 && st.st_size > size && ::ftruncate(fd_, size) != 0) ioError(path_, "записи");
  // The window is dropped and the table left standing on the last record appended.
  winCount_ = 0;
  goTo(count_);
  return true;
}

// Called before changes are made, so wrote_ is set even if the change then fails or is refused
// here. The gate may therefore be told of a change that did not happen.
void Table::requireWritable() const {
  wrote_ = true;  // told to the table gate: the table may have changed
  if (!writable_)
    throw DbfError(DbfError::Kind::Io, ru("Таблица ") + tableName(path_) + ru(" открыта только для чтения!"),
                   path_);
}

// For work that replaces or shortens the file: other users would otherwise go on with the old file
// or lose records from under them.
void Table::requireExclusive(const char* what) const {
  requireWritable();
  if (mode_ != OpenMode::Exclusive)
    throw DbfError(DbfError::Kind::Locked, ru(what) + ru(" таблицы ") + tableName(path_) +
                                               ru(" требует монопольного доступа!"));
}

// At the end of file this returns quietly, so a setter called there changes just the blank buffer,
// and the next read discards it.
void Table::writeCurrent() {
  if (eof_ || recNo_ < 1 || recNo_ > count_) return;
  requireWritable();
  // The watcher is told before the write and only of a real difference. If it throws, the buffer
  // goes back to the stored record, so that a refused change is not written by a later setter.
  if (watcher_ && stored_ != rec_) {
    try {
      watcher_->changing(*this, std::string_view(stored_.data(), recLen_), std::string_view(rec_.data(), recLen_));
      watcher_->settle();
    } catch (...) {
      watcher_->abandon();
      rec_ = stored_;
      throw;
    }
  }
  if (!pwriteAll(fd_, rec_.data(), recLen_, static_cast<off_t>(recordOffset(recNo_)))) ioError(path_, "записи");
  // Keeps the window in step, or coming back to this record would show its old bytes.
  if (recNo_ >= winFirst_ && recNo_ < winFirst_ + winCount_)
    std::memcpy(&window_[static_cast<std::size_t>(recNo_ - winFirst_) * recLen_], rec_.data(), recLen_);
  if (watcher_) stored_ = rec_;
  modified_ = true;
}

// The count is 32 bits, low byte first, at offset 4: 258 is stored as 02 01 00 00. Appends call
// this after their records are written, so a stop in between leaves the table with its old count.
void Table::writeCount() {
  char cnt[4];
  putLe32(cnt, count_);
  if (!pwriteAll(fd_, cnt, 4, 4)) ioError(path_, "записи");
  modified_ = true;
}

// ---------------------------------------------------------------- navigation

void Table::goTop() {
  refreshCount();
  // Another user of a shared table may have changed records since the last read.
  if (mode_ == OpenMode::Shared) winCount_ = 0;
  // An empty table sets both flags, and the record number is 1, which is count_ + 1 as elsewhere
  // at the end of file.
  eof_ = bof_ = count_ == 0;
  recNo_ = 1;
  readCurrent();
}

void Table::goBottom() {
  refreshCount();
  if (mode_ == OpenMode::Shared) winCount_ = 0;
  eof_ = bof_ = count_ == 0;
  recNo_ = eof_ ? 1 : count_;
  readCurrent();
}

// The count is not refreshed here, so a record another user has just appended counts as out of
// range until something refreshes it. Out of range, 0 included, means the end of file at count_ +
// 1.
void Table::goTo(std::uint32_t recno) {
  bof_ = false;
  if (recno < 1 || recno > count_) {
    eof_ = true;
    recNo_ = count_ + 1;
  } else {
    eof_ = false;
    recNo_ = recno;
  }
  readCurrent();
}

// From the end of file steps count from count_ + 1. In a table of 10, skip(5) at record 9 aims at
// 14 and stops at 11 with eof_ set; skip(-1) then lands on 10. At record 2, skip(-5) aims at -3
// and stays on record 1, still readable, with bof_ set.
void Table::skip(long n) {
  bof_ = false;
  if (count_ == 0) {
    eof_ = bof_ = true;
    recNo_ = 1;
    readCurrent();
    return;
  }
  // Summed in a signed 64-bit type, so a step back past the start comes out negative instead of
  // wrapping.
  long long target = static_cast<long long>(eof_ ? count_ + 1ULL : recNo_) + n;
  if (target > static_cast<long long>(count_)) {
    eof_ = true;
    recNo_ = count_ + 1;
  } else if (target < 1) {
    bof_ = true;
    eof_ = false;
    recNo_ = 1;
  } else {
    eof_ = false;
    recNo_ = static_cast<std::uint32_t>(target);
  }
  readCurrent();
}

// ---------------------------------------------------------------- assignment

void Table::setStr(int field, std::string_view value) {
  // A field number of -1, as field() returns for an unknown name, becomes a huge index in the
  // cast, and at() throws.
  const FieldDef& f = layout_.at(static_cast<std::size_t>(field));
  if (isNumeric(f)) {
    auto v = parseDecimal(value, f.decimals);
    if (!v)
      throw DbfError(DbfError::Kind::Value,
                     ru("Неверное число \"") + Text(value) + ru("\" для поля ") + f.name + "!");
    setScaled(field, *v, f.decimals);
    return;
  }
  // The 1 skips the deletion mark; field offsets count from the byte after it.
  char* p = &rec_[1 + static_cast<std::size_t>(f.offset)];
  // Text longer than the field is cut here without complaint, whereas assignTyped refuses it.
  std::size_t n = std::min(value.size(), static_cast<std::size_t>(f.length));
  std::memcpy(p, value.data(), n);
  std::memset(p + n, ' ', static_cast<std::size_t>(f.length) - n);
  writeCurrent();
}

// The number meant is value / 10^scale: 12345 with scale 2 is 123.45. The record buffer is touched
// only after the checks, so a refused number leaves the record as it was.
void Table::setScaled(int field, std::int64_t value, int scale) {
  const FieldDef& f = layout_.at(static_cast<std::size_t>(field));
  if (!isNumeric(f)) throw DbfError(DbfError::Kind::Value, ru("Поле ") + f.name + ru(" не числовое!"));
  // Bring the value to the field's decimals; extra decimals are rounded half away
  // from zero.
  std::int64_t v = value;
  // Missing decimals are added one by one: 15 with scale 0 in a field of 2 decimals becomes 150,
  // then 1500, and is stored as 15.00. The limit is tested before each multiplication because
  // signed overflow is undefined.
  for (int s = scale; s < f.decimals; ++s) {
    if (v > INT64_MAX / 10 || v < INT64_MIN / 10) doesNotFit(f, formatDecimal(value, std::max(scale, 0)));
    v *= 10;
  }
  if (scale > f.decimals) {
    // One division, so that 1.2345 rounds to 1.23 and not through 1.235 to 1.24.
    if (scale - f.decimals > 18) {
      v = 0;
    } else {
      // At most 18 factors are multiplied here, and 10^18 still fits in 64 bits.
      std::int64_t div = 1;
      for (int s = f.decimals; s < scale; ++s) div *= 10;
      // 12345 with scale 4 for 2 decimals gives q 123 and r 45; twice that is 90, below 100, so it
      // stays 1.23. For -1235 with scale 3, q is -123 and r is -5; 10 reaches the divisor 10, so
      // it becomes -1.24.
      std::int64_t q = v / div, r = v % div;
      auto twice = 2 * static_cast<std::uint64_t>(r < 0 ? -r : r);
      if (twice >= static_cast<std::uint64_t>(div)) q += r < 0 ? -1 : 1;
      v = q;
    }
  }
  std::string text = formatDecimal(v, f.decimals);
  if (text.size() > static_cast<std::size_t>(f.length)) doesNotFit(f, text);
  char* p = &rec_[1 + static_cast<std::size_t>(f.offset)];
  // Numbers are right-aligned: 12.50 in a field of 8 gets three leading blanks, and the blanks
  // also clear a longer old value.
  std::memset(p, ' ', static_cast<std::size_t>(f.length));
  std::memcpy(p + f.length - static_cast<int>(text.size()), text.data(), text.size());
  writeCurrent();
}

// No value, or one that is not a calendar date, is stored as eight blanks, which RecordView::date
// reads back as no date.
void Table::setDate(int field, std::optional<std::chrono::year_month_day> value) {
  const FieldDef& f = layout_.at(static_cast<std::size_t>(field));
  if (f.type != 'D') throw DbfError(DbfError::Kind::Value, ru("Поле ") + f.name + ru(" не дата!"));
  char buf[16] = "        ";
  if (value && value->ok()) {
    int y = static_cast<int>(value->year());
    // The stored form has exactly four digits for the year.
    if (y < 1 || y > 9999) throw DbfError(DbfError::Kind::Value, ru("Неверный год даты для поля ") + f.name + "!");
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", y, static_cast<unsigned>(value->month()),
                  static_cast<unsigned>(value->day()));
  }
  std::memcpy(&rec_[1 + static_cast<std::size_t>(f.offset)], buf, 8);
  writeCurrent();
}

void Table::setLogical(int field, bool value) {
  const FieldDef& f = layout_.at(static_cast<std::size_t>(field));
  if (f.type != 'L') throw DbfError(DbfError::Kind::Value, ru("Поле ") + f.name + ru(" не логическое!"));
  rec_[1 + static_cast<std::size_t>(f.offset)] = value ? 'T' : 'F';
  writeCurrent();
}

// Takes text as a user enters it and refuses what does not suit the field's type, with a message
// for that user. The writing is left to the setters, so refused text changes nothing.
void Table::assignTyped(int field, std::string_view text) {
  const FieldDef& f = layout_.at(static_cast<std::size_t>(field));
  switch (f.type) {
    case 'N':
    case 'F': {
      auto v = parseDecimal(text, f.decimals);
      if (!v)
        throw DbfError(DbfError::Kind::Value,
                       ru("Неверное число: \"") + trim(text) + ru("\". Допустимы цифры, знак минус и ") +
                           (f.decimals ? ru("не более ") + std::to_string(f.decimals) + ru(" знаков после запятой")
                                       : ru("только целые значения")) +
                           "!");
      setScaled(field, *v, f.decimals);
      return;
    }
    case 'D': {
      Text t = trim(text);
      // Blank text clears the date.
      if (t.empty()) {
        setDate(field, std::nullopt);
        return;
      }
      const auto ymd = readDayMonthYear(t);
      if (!ymd)
        throw DbfError(DbfError::Kind::Value, ru("Неверная дата: \"") + t + ru("\". Формат ДД.ММ.ГГГГ!"));
      // Text may have the right form and still be no date, such as 31.02.2024. It has to be
      // stopped here because setDate would store it as a blank.
      if (!ymd->ok() || static_cast<int>(ymd->year()) < 1)
        throw DbfError(DbfError::Kind::Value, ru("Неверная дата: \"") + t + "\"!");
      setDate(field, *ymd);
      return;
    }
    case 'L': {
      Text t = MUPPER(trim(text));
      // Latin T/Y/F/N and the Russian Д/Н (and Т, which looks like T).
      static const Text yes = ru("ДТ") + "TY", no = ru("Н") + "FN";
      // Exactly one letter is accepted, in either case. Blank text is refused, so a logical field
      // cannot be emptied this way.
      if (t.size() == 1 && yes.find(t[0]) != Text::npos) setLogical(field, true);
      else if (t.size() == 1 && no.find(t[0]) != Text::npos) setLogical(field, false);
      else throw DbfError(DbfError::Kind::Value, ru("Неверное логическое значение: \"") + t + "\"!");
      return;
    }
    default:
      // Trailing blanks do not count towards the length, as the field is padded with blanks
      // anyway.
      if (trimRight(text).size() > static_cast<std::size_t>(f.length))
        throw DbfError(DbfError::Kind::Value, ru("Текст длиннее поля ") + f.name + " (" + std::to_string(f.length) +
                                                  ru(" знаков)!"));
      setStr(field, trimRight(text));
  }
}

// Shows the buffered record's field for reading: dates as DD.MM.YYYY, and nothing for a blank or
// impossible one. A logical field that was never filled shows as F.
Text Table::displayText(int field) const {
  const FieldDef& f = layout_.at(static_cast<std::size_t>(field));
  RecordView r = record();
  switch (f.type) {
    case 'N':
    case 'F': return trim(r.raw(field));
    case 'D': {
      auto d = r.date(field);
      if (!d) return Text();
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02u.%02u.%04d", static_cast<unsigned>(d->day()),
                    static_cast<unsigned>(d->month()), static_cast<int>(d->year()));
      return buf;
    }
    case 'L': return r.logical(field) ? "T" : "F";
    default: return trimRight(r.raw(field));
  }
}

// ---------------------------------------------------------------- records

void Table::appendBlank() {
  requireWritable();
  AppendLock guard(fd_, mode_, path_);
  refreshCount();
  if (count_ == UINT32_MAX)
    throw DbfError(DbfError::Kind::Value, ru("Слишком много записей в таблице ") + tableName(path_) + "!");
  // One blank record, whose first byte also says "not deleted", with the end mark behind it. Both
  // go out in one write over the old end mark, and the count follows.
  std::vector<char> blank(recLen_ + 1, ' ');
  blank[recLen_] = static_cast<char>(kEndOfFile);
  if (!pwriteAll(fd_, blank.data(), blank.size(), static_cast<off_t>(recordOffset(count_ + 1))))
    ioError(path_, "записи");
  ++count_;
  writeCount();
  recNo_ = count_;
  eof_ = bof_ = false;
  std::fill(rec_.begin(), rec_.end(), ' ');
  // The watcher is not told of the append itself; the first setter then reports a change from a
  // blank record.
  if (watcher_) stored_ = rec_;
}

// `fields` is the record without its deletion mark. Shorter data is padded with blanks, and the
// mark in rec_[0] is left as it is.
void Table::setRecord(std::string_view fields) {
  if (fields.size() > recLen_ - 1)
    throw DbfError(DbfError::Kind::Value, ru("Запись длиннее записи таблицы ") + tableName(path_) + "!", path_);
  std::memcpy(&rec_[1], fields.data(), fields.size());
  std::memset(&rec_[1 + fields.size()], ' ', recLen_ - 1 - fields.size());
  writeCurrent();
}

// Only marks the record; its bytes stay until a rewrite such as pack drops it, and recall can undo
// the mark until then.
void Table::deleteRecord() {
  if (eof_) return;
  rec_[0] = '*';
  writeCurrent();
}

void Table::recall() {
  if (eof_) return;
  rec_[0] = ' ';
  writeCurrent();
}

// Returns how many records were newly marked; those already deleted are neither tested nor
// counted. The position is put back at the end.
std::size_t Table::deleteWhere(const RecordPredicate& pred) {
  requireWritable();
  std::uint32_t keep = recNo_;
  bool keepEof = eof_;
  std::size_t n = 0;
  // Marked in the read chunks; each run of neighbouring matches goes back in one
  // write, and only the matched records are written, as one by one.
  // The journal is told of a run's records only once the run before is written, so that
  // a failure leaves no entry of a deletion that was never made.
  try {
    Scan scan(*this);
    for (std::size_t got; (got = scan.next()) > 0;) {
      char* chunk = scan.first();
      std::size_t runStart = 0, runLen = 0;
      auto writeRun = [&]() {
        if (runLen == 0) return;
        if (watcher_) watcher_->settle();
        // If records 4, 5, 6 and 9 of the first chunk match, the run starts at index 3 with length
        // 3. At index 8 the sum 3 + 3 no longer meets i, so records 4 to 6 are written at once and
        // a new run begins.
        if (!pwriteAll(fd_, chunk + runStart * recLen_, runLen * recLen_,
                       static_cast<off_t>(recordOffset(scan.firstRecNo() + static_cast<std::uint32_t>(runStart)))))
          ioError(path_, "записи");
        modified_ = true;
        runLen = 0;
      };
      for (std::size_t i = 0; i < got; ++i) {
        char* p = chunk + i * recLen_;
        if (*p != '*' && pred(RecordView(layout_, p))) {
          if (runLen == 0 || runStart + runLen != i) {
            writeRun();
            runStart = i;
          }
          // Told before the mark is set in the chunk, because the "before" view points straight at
          // those bytes.
          if (watcher_) {
            std::string after(p, recLen_);
            after[0] = '*';
            watcher_->changing(*this, std::string_view(p, recLen_), after);
          }
          *p = '*';
          ++n;
          ++runLen;
        }
      }
      // A run cannot go on into the next chunk, as next() reuses the buffer.
      writeRun();
    }
  } catch (...) {
    // Runs already written stay marked on disk, so the window is emptied on this path as well.
    if (watcher_) watcher_->abandon();
    winCount_ = 0;
    throw;
  }
  winCount_ = 0;
  if (keepEof) goTo(count_ + 1);
  else goTo(keep);
  return n;
}

// Common path of pack, zap and replaceWith: `fill` adds the records of the new file, and adopt
// puts that file in the table's place. If `fill` throws, adopt is not reached and the table stays
// as it was.
void Table::rewrite(const char* what, const std::function<void(DbfWriter&)>& fill) {
  requireExclusive(what);
  DbfWriter w(path_, layout_, recLen_, header_, true);
  w.expect(count_);
  fill(w);
  adopt(w);
}

// The commit comes first: if it throws, fd_ still leads to the old file, on which moveOut relies.
// A record lock belonged to the old descriptor, so it is forgotten here.
void Table::adopt(DbfWriter& w) {
  int fd = w.commit(true, OpenMode::Exclusive);
  releaseLater(fd_);  // the old file's locks go at once; the new file is already locked
  fd_ = fd;
  count_ = w.count();
  winCount_ = 0;
  lockedRec_.reset();
  modified_ = false;
  goTop();
}

void Table::replaceWith(const fs::path& source) {
  auto from = Table::open(source, OpenMode::Shared);
  // Records are copied byte for byte, so the fields must agree in order, name, type, length and
  // decimals, not just in record length.
  bool same = from->recLen_ == recLen_ && from->layout_.size() == layout_.size();
  for (std::size_t i = 0; same && i < layout_.size(); ++i) {
    const FieldDef &a = layout_[i], &b = from->layout_[i];
    same = a.name == b.name && a.type == b.type && a.length == b.length && a.decimals == b.decimals;
  }
  if (!same)
    throw DbfError(DbfError::Kind::Damaged,
                   ru("Структура таблицы ") + tableName(source) + ru(" не совпадает со структурой ") + tableName(path_) + "!");
  rewrite("Замена", [&](DbfWriter& w) { from->forEach([&](const RecordView& r) { w.add(r.data()); }); });
}

void Table::pack() {
  rewrite("Сжатие", [this](DbfWriter& w) {
    writeClosedUp(w, [this](char* chunk, std::size_t got, std::uint32_t) {
      // Runs of kept records move down whole; those before the first deleted one stay.
      std::size_t kept = 0, i = 0;
      // Take eight records, numbered from 0, with 2, 4 and 5 deleted: 0 and 1 stay, 3 moves to
      // place 2, 6 and 7 move to 3 and 4, and kept ends at 5. The ranges may overlap, hence
      // memmove.
      while (i < got) {
        while (i < got && chunk[i * recLen_] == '*') ++i;
        const std::size_t start = i;
        while (i < got && chunk[i * recLen_] != '*') ++i;
        if (kept != start) std::memmove(chunk + kept * recLen_, chunk + start * recLen_, (i - start) * recLen_);
        kept += i - start;
      }
      return kept;
    });
  });
}

// `closeUp` gets a chunk, its number of records and the record number of the first. It must move
// the records to keep to the front, in order, and return how many there are.
void Table::writeClosedUp(DbfWriter& w, const std::function<std::size_t(char*, std::size_t, std::uint32_t)>& closeUp) {
  // Each chunk's kept records, closed up, are written on a thread of their own (the
  // kernel's copy into the new file's pages is a rewrite's largest step) while this one
  // reads the next chunk into the other buffer. The buffers outlive the writer, which
  // on a failure waits for the batch in hand.
  std::vector<char> buffers[2];
  SideWriter side({&w});
  const std::size_t perChunk = std::max<std::size_t>(1, kScanBytes / recLen_);
  std::size_t which = 0;
  for (std::uint32_t done = 0; done < count_;) {
    const std::size_t got = std::min<std::size_t>(perChunk, count_ - done);
    std::vector<char>& buf = buffers[which];
    if (buf.size() < got * recLen_) buf.resize(got * recLen_);
    if (!preadAll(fd_, buf.data(), got * recLen_, static_cast<off_t>(recordOffset(done + 1)))) ioError(path_, "чтения");
    const std::size_t kept = closeUp(buf.data(), got, done + 1);
    // A buffer handed over is read into again only after the next one is handed over.
    if (kept > 0) {
      side.hand(buf.data(), kept);
      // Switches between 0 and 1. A chunk that keeps nothing is not handed over, so its buffer can
      // be filled again at once.
      which ^= 1;
    }
    done += static_cast<std::uint32_t>(got);
    progressTick();
  }
  side.finish();
}

// A rewrite that adds no records leaves an empty table with the same layout.
void Table::zap() {
  rewrite("Очистка", [](DbfWriter&) {});
}

// Can only shorten the table; a count at or above the present one changes nothing.
void Table::truncateTo(std::uint32_t count) {
  requireExclusive("Усечение");
  if (count >= count_) return;
  // The count first: a stop in between leaves records past the count, which are none.
  count_ = count;
  writeCount();
  const auto end = static_cast<off_t>(recordOffset(count_ + 1));
  const char eof = static_cast<char>(kEndOfFile);
  // Cutting the file takes the old end mark away too, so a new one is written at the new end.
  if (::ftruncate(fd_, end) != 0 || !pwriteAll(fd_, &eof, 1, end)) ioError(path_, "записи");
  winCount_ = 0;
  goTop();
}

// Reads through a buffer of its own, so the table's current record and window stay untouched. The
// buffer is sized to the table when that is smaller than a chunk.
Table::Scan::Scan(Table& t) : t_(t) {
  t.refreshCount();
  perChunk_ = std::max<std::size_t>(1, kScanBytes / t.recLen_);
  buf_.resize(std::min<std::size_t>(perChunk_, std::max<std::uint32_t>(t.count_, 1)) * t.recLen_);
}

// Returns the number of records in the chunk, 0 at the end. Pointers into the chunk hold only
// until the next call, which overwrites the buffer and may move it.
std::size_t Table::Scan::next() {
  if (done_ >= t_.count_) return 0;
  std::size_t n = std::min<std::size_t>(perChunk_, t_.count_ - done_);
  firstRecNo_ = done_ + 1;
  if (buf_.size() < n * t_.recLen_) buf_.resize(n * t_.recLen_);  // the table grew meanwhile
  if (!preadAll(t_.fd_, buf_.data(), n * t_.recLen_, static_cast<off_t>(t_.recordOffset(done_ + 1))))
    ioError(t_.path_, "чтения");
  done_ += static_cast<std::uint32_t>(n);
  progressTick();
  return n;
}

std::size_t Table::copyTo(const fs::path& target, const RecordPredicate& pred) {
  DbfWriter w(resolveFile(target), layout_, recLen_, header_, false);
  forEach([&](const RecordView& r) {
    if (pred(r)) w.add(r.data());
  });
  w.commit();
  return w.count();
}

std::size_t Table::appendFrom(const fs::path& source, const RecordPredicate& pred) {
  // Checked before the source is opened, so a read-only table refuses at once.
  requireWritable();
  auto src = Table::open(source, OpenMode::Shared);
  return appendConverted(src->layout(), [&](const std::function<void(const RecordView&)>& add) {
    src->forEach([&](const RecordView& r) {
      if (pred(r)) add(r);
    });
  });
}

// `each` pushes its records one by one through the callback it is given. Fields are matched by
// name: a field the source lacks stays blank, and one this table lacks is dropped.
std::size_t Table::appendConverted(const Layout& from,
                                   const RecordSource& each) {
  requireWritable();
  // For each field of this table, the source's field of that name (-1: none).
  std::vector<int> map(layout_.size(), -1);
  for (std::size_t i = 0; i < layout_.size(); ++i) {
    const std::string up = upperAscii(layout_[i].name);
    for (std::size_t j = 0; j < from.size() && map[i] < 0; ++j)
      if (from[j].name == up) map[i] = static_cast<int>(j);
  }

  // Held until the return, so nobody else can append at the same end while the source is still
  // being read.
  AppendLock guard(fd_, mode_, path_);
  refreshCount();
  const std::uint64_t oldEnd = recordOffset(count_ + 1);
  std::uint64_t added = 0;
  try {
    added = writeAppended(from, map, each, oldEnd);
  } catch (...) {
    // Nothing of a failed append stays: the records written so far lie past the
    // count; cut them off and restore the end mark.
    if (::ftruncate(fd_, static_cast<off_t>(oldEnd)) == 0) {
      char eof = static_cast<char>(kEndOfFile);
      pwriteAll(fd_, &eof, 1, static_cast<off_t>(oldEnd));
    }
    throw;
  }
  // Raised only after the last record is written, so other users see none of a half-done append.
  count_ += static_cast<std::uint32_t>(added);
  writeCount();
  winCount_ = 0;
  goBottom();
  return static_cast<std::size_t>(added);
}

// Writes the records from offset `at` on and returns their number; the count is left to the
// caller, which can still undo the whole append.
std::uint64_t Table::writeAppended(const Layout& from, const std::vector<int>& map,
                                   const RecordSource& each,
                                   std::uint64_t at) {
  std::vector<char> out;
  std::vector<char> rec(recLen_, ' ');
  std::uint64_t added = 0;
  // A source laid out field for field as this table (an archive and its table) gives
  // its records' bytes as they are, which is what converting each field would give.
  bool sameLayout = from.size() == layout_.size();
  for (std::size_t i = 0; sameLayout && i < layout_.size(); ++i) {
    const FieldDef& a = layout_[i];
    const FieldDef& b = from[i];
    sameLayout = map[i] == static_cast<int>(i) && a.type == b.type && a.length == b.length &&
                 a.decimals == b.decimals && a.offset == b.offset;
  }
  // End of the last field, counted with the deletion mark: fields of 10 and 8 bytes give 1 + 10 +
  // 8 = 19. Record bytes beyond that stay blank.
  const std::size_t fieldsEnd =
      layout_.empty() ? 1 : 1 + static_cast<std::size_t>(layout_.back().offset + layout_.back().length);
  auto flush = [&]() {
    if (out.empty()) return;
    if (!pwriteAll(fd_, out.data(), out.size(), static_cast<off_t>(at))) ioError(path_, "записи");
    at += out.size();
    out.clear();
  };
  each([&](const RecordView& r) {
    if (sameLayout) {
      // Copies from byte 1, so a deletion mark in the source is not carried over and the record
      // arrives undeleted.
      std::memcpy(rec.data() + 1, r.data() + 1, fieldsEnd - 1);
    } else {
      convertRecord(r, from, map, rec);
    }
    if (count_ + added == UINT32_MAX)
      throw DbfError(DbfError::Kind::Value, ru("Слишком много записей в таблице ") + tableName(path_) + "!");
    out.insert(out.end(), rec.begin(), rec.end());
    ++added;
    // Written out in portions, so a large source does not have to fit in memory.
    if (out.size() >= kScanBytes) flush();
  });
  // Added even when no record came, which then just writes the end mark again in its old place.
  out.push_back(static_cast<char>(kEndOfFile));
  flush();
  return added;
}

// Takes in what moveOut of another table collected. taken.layout is only a pointer, so the table
// it came from must still exist.
std::size_t Table::appendTaken(const Taken& taken) {
  return appendConverted(*taken.layout, [&](const std::function<void(const RecordView&)>& add) {
    for (std::size_t i = 0; i < taken.count(); ++i) add(RecordView(*taken.layout, taken.bytes.data() + i * taken.recLen));
  });
}

// Copies the records to keep into a new file while collecting the matching ones, lets `placed`
// store those elsewhere, and only then swaps the new file in. If `placed` throws, the table is
// unchanged.
std::size_t Table::moveOut(const RecordPredicate& pred, const std::function<void(const Taken&)>& placed) {
  requireExclusive("Перенос");
  // A watcher would have to be told of every record before the table changes, and of
  // none when `placed` fails; a move journals itself as one entry instead.
  if (watcher_) throw std::logic_error("moveOut of a watched table");
  Taken taken;
  taken.layout = &layout_;
  taken.recLen = recLen_;
  DbfWriter w(path_, layout_, recLen_, header_, true);
  w.expect(count_);
  writeClosedUp(w, [&](char* chunk, std::size_t got, std::uint32_t firstRecNo) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < got; ++i) {
      char* p = chunk + i * recLen_;
      const bool deleted = *p == '*';
      if (!deleted && !pred(RecordView(layout_, p))) {
        if (kept != i) std::memmove(chunk + kept * recLen_, p, recLen_);
        ++kept;
        continue;
      }
      // Records already deleted go neither way: as in pack, they vanish with the rewrite.
      if (deleted) continue;
      taken.bytes.insert(taken.bytes.end(), p, p + recLen_);
      // recNos runs in step with bytes: entry k belongs to the record at k * recLen.
      taken.recNos.push_back(firstRecNo + static_cast<std::uint32_t>(i));
    }
    return kept;
  });
  // Without a match nothing is rewritten, so deleted records also stay where they are.
  if (taken.count() == 0) return 0;  // the unfinished file goes
  // Comes before `placed`, so that a failure in writing out the new file shows while no record has
  // been moved.
  w.flushSoFar();
  placed(taken);
  try {
    adopt(w);
  } catch (...) {
    // The records are elsewhere now: when the new file cannot take the table's place,
    // they are marked deleted where they lie, so that they are never in both.
    markDeleted(taken);
    throw;
  }
  return taken.count();
}

void Table::markDeleted(const Taken& taken) {
  // Each run of neighbouring records goes back in one write, as in deleteWhere.
  std::vector<char> run;
  // For record numbers 7, 8 and 12, the first round writes two records at 7 and the second writes
  // one at 12.
  for (std::size_t i = 0; i < taken.count();) {
    std::size_t j = i + 1;
    while (j < taken.count() && taken.recNos[j] == taken.recNos[j - 1] + 1) ++j;
    run.assign(taken.bytes.begin() + static_cast<std::ptrdiff_t>(i * recLen_),
               taken.bytes.begin() + static_cast<std::ptrdiff_t>(j * recLen_));
    for (std::size_t k = 0; k < j - i; ++k) run[k * recLen_] = '*';
    if (!pwriteAll(fd_, run.data(), run.size(), static_cast<off_t>(recordOffset(taken.recNos[i]))))
      ioError(path_, "записи");
    modified_ = true;
    i = j;
  }
  winCount_ = 0;
}

void Table::convertRecord(const RecordView& r, const Layout& from, const std::vector<int>& map,
                          std::vector<char>& rec) const {
  // The caller reuses one buffer, so the previous record's values must be cleared from fields that
  // get nothing this time.
  std::fill(rec.begin(), rec.end(), ' ');
  for (std::size_t i = 0; i < layout_.size(); ++i) {
    if (map[i] < 0) continue;
    const FieldDef& to = layout_[i];
    const FieldDef& f = from[static_cast<std::size_t>(map[i])];
    char* p = &rec[1 + static_cast<std::size_t>(to.offset)];
    const bool sameDef = to.type == f.type && to.length == f.length && to.decimals == f.decimals;
    if (isNumeric(to) && isNumeric(f) && !sameDef) {
      // Goes through an integer at the target's decimals: 12.5 for a field of 10 with 2 decimals
      // becomes 1250, then "12.50", placed after 5 blanks.
      std::string text = formatDecimal(r.scaled(map[i], to.decimals), to.decimals);
      if (text.size() > static_cast<std::size_t>(to.length)) doesNotFit(to, text);
      std::memcpy(p + to.length - static_cast<int>(text.size()), text.data(), text.size());
    } else if (to.type == f.type || to.type == 'C') {
      // The same definition takes the bytes as stored, so a blank number stays blank.
      auto raw = r.raw(map[i]);
      // A text field takes the stored bytes of whatever type, so a date arrives as its eight
      // digits, and what is too long is cut. Other mixtures, such as text into a number, leave the
      // field blank.
      std::memcpy(p, raw.data(), std::min(raw.size(), static_cast<std::size_t>(to.length)));
    }
  }
}

// Locks the current record, one at a time: a lock on another record is given up first, even if the
// new one is then refused. The result is false at the end of file or when the lock cannot be had.
bool Table::lockRecord() {
  if (eof_) return false;
  if (lockedRec_ == recNo_) return true;
  unlockRecord();
  if (!lockRange(fd_, F_WRLCK, kRecordLockBase + recNo_, 1)) return false;
  lockedRec_ = recNo_;
  // Another user may have changed the record before we held the lock.
  if (mode_ == OpenMode::Shared) {
    winCount_ = 0;
    readCurrent();
  }
  return true;
}

// Does nothing when no record is locked, so lockRecord can call it without asking.
void Table::unlockRecord() {
  if (!lockedRec_) return;
  lockRange(fd_, F_UNLCK, kRecordLockBase + *lockedRec_, 1);
  lockedRec_.reset();
}

}  // namespace zatrax::platform
