/*
 * Reads and checks the header of a DBF table and supplies the low-level pieces around it:
 * byte-order conversion, whole-buffer reads and writes, range locks, and exceptions with a Russian
 * message. A header is read in three steps on one open file: the fixed part with the raw header
 * bytes, then the field descriptors out of those bytes, last the file size against the record
 * count. A step that finds the table unfit throws DbfError, so a returned Header has passed all
 * three. The lock and transfer helpers return false instead and leave throwing to the caller.
 */
#include "platform/dbf_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/byte_locks.h"
#include "platform/file_names.h"

namespace fs = std::filesystem;

namespace zatrax::platform::dbf {

namespace {
// While this is not 0, both lock functions below fail with it as errno and never reach the file.
// Atomic, so that one thread may set it while others lock.
std::atomic<int> injectedLockError{0};

bool injectedFailure() {
  int err = injectedLockError.load();
  if (err == 0) return false;
  errno = err;
  return true;
}
}  // namespace

void failLocksForTesting(int err) { injectedLockError.store(err); }

bool locksRefused(int err) {
  // These say that locks cannot be had here at all, not that someone holds one; EINVAL is the
  // answer of a kernel without open-file-description locks.
  return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS;
}

bool lockRange(int fd, short type, off_t start, off_t len) {
  if (injectedFailure()) return false;
  return lockBytes(fd, type, start, len, false);
}

bool lockRangeWait(int fd, off_t start, off_t len) {
  if (injectedFailure()) return false;
  return lockBytes(fd, F_WRLCK, start, len, true);
}

std::uint32_t le32(const char* p) {
  // Read as unsigned char, because a plain char of 0x80 or more could be sign-extended and spoil
  // the higher bytes.
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
         (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

std::uint16_t le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // The low byte comes first: 2C 01 gives 44 + 256 = 300.
  return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}

void putLe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putLe16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

void putToday(char* p) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_year counts from 1900, so 2024 is stored as 124; tm_mon counts from 0, hence the 1 added
  // below.
  p[0] = static_cast<char>(tm.tm_year % 256);
  p[1] = static_cast<char>(tm.tm_mon + 1);
  p[2] = static_cast<char>(tm.tm_mday);
}

// One read may bring fewer bytes than asked, so the loop goes on from where it stopped. The end of
// the file counts as a failure, since the whole length is wanted.
bool preadAll(int fd, char* buf, std::size_t len, off_t off) {
  while (len > 0) {
    ssize_t n = ::pread(fd, buf, len, off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buf += n;
    len -= static_cast<std::size_t>(n);
    off += n;
  }
  return true;
}

bool pwriteAll(int fd, const char* buf, std::size_t len, off_t off) {
  while (len > 0) {
    ssize_t n = ::pwrite(fd, buf, len, off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buf += n;
    len -= static_cast<std::size_t>(n);
    off += n;
  }
  return true;
}

// Makes a new or renamed entry in the folder last through a power loss, which syncing the file
// alone does not promise. A failure here is not reported.
void fsyncDir(const fs::path& file) {
  fs::path dir = file.parent_path();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

Text tableName(const fs::path& p) { return Text(p.filename().string()); }

void damaged(const fs::path& p, std::string_view why) {
  throw DbfError(DbfError::Kind::Damaged,
                 ru("Таблица ") + tableName(p) + ru(" повреждена: ") + ru(why) + "!", p);
}

namespace {

std::string reason(int err) {
  switch (err) {
    case ENOENT: return "нет такого файла или папки";
    case EACCES: case EPERM: return "нет доступа";
    case EROFS: return "диск только для чтения";
    case ENOSPC: return "нет места на диске";
    case EDQUOT: return "превышена квота диска";
    case EISDIR: return "это папка";
    case EIO: return "ошибка ввода-вывода";
    case ENOLCK: return "блокировки не поддерживаются";
    default: return "код ошибки " + std::to_string(err);
  }
}

}  // namespace

void ioError(const fs::path& p, std::string_view what) {
  // Taken first, because building the message may change errno.
  int err = errno;
  throw DbfError(DbfError::Kind::Io,
                 ru("Ошибка ") + ru(what) + ru(" таблицы ") + tableName(p) + ": " + ru(reason(err)) + "!", p);
}

void lockedError(const fs::path& p) {
  throw DbfError(DbfError::Kind::Locked,
                 ru("Таблица ") + tableName(p) + ru(" занята другим пользователем!"), p);
}

// Leaves only by an exception: a lock held by another becomes Locked, a folder without locking
// gets its own Io message, and the rest go through ioError.
void lockFailed(const fs::path& p, int err) {
  if (err == EAGAIN || err == EACCES) lockedError(p);
  if (locksRefused(err))
    throw DbfError(DbfError::Kind::Io, ru("Таблица ") + tableName(p) +
                                           ru(" не может быть открыта: папка не поддерживает блокировку файлов!"),
                   p);
  // ioError takes the cause from errno, which may have changed since the lock failed.
  errno = err;
  ioError(p, "блокировки");
}

namespace {

// Version bytes of dBASE III/IV/5, FoxBase, FoxPro and Visual FoxPro tables, with and
// without memo files.
bool knownVersion(unsigned char v) {
  switch (v) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32:
    case 0x43: case 0x63: case 0x7B: case 0x83: case 0x8B: case 0x8E: case 0xB3:
    case 0xCB: case 0xE5: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

bool isNumericType(char t) { return t == 'N' || t == 'F'; }

// The 32 bytes every table begins with: the version, the count and the two lengths;
// then the whole header into `bytes`.
Header readFixedPart(int fd, const fs::path& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) ioError(path, "чтения");
  if (!S_ISREG(st.st_mode)) damaged(path, "это не файл таблицы");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size < 32) damaged(path, "короткий заголовок");
  char head[32];
  if (!preadAll(fd, head, 32, 0)) ioError(path, "чтения");
  if (!knownVersion(static_cast<unsigned char>(head[0]))) damaged(path, "неизвестный формат файла");

  Header h;
  h.count = le32(head + 4);
  h.headerLen = le16(head + 8);
  h.recLen = le16(head + 10);
  // The smallest table has one field: 32 bytes of header, 32 of field, the terminator.
  if (h.headerLen < 65) damaged(path, "неверная длина заголовка");
  // Checked before the buffer is sized, so the read below asks only for bytes the file had when
  // measured.
  if (h.headerLen > size) damaged(path, "заголовок длиннее файла");
  h.bytes.resize(h.headerLen);
  if (!preadAll(fd, h.bytes.data(), h.headerLen, 0)) ioError(path, "чтения");
  return h;
}

// One 32-byte field descriptor, the `number`th; a descriptor that makes no sense
// damages the table.
FieldDef readFieldDef(const char* d, std::size_t number, const fs::path& path) {
  FieldDef f;
  // The name ends at the first NUL or after 11 bytes, and blanks that pad it are dropped.
  std::size_t n = 0;
  while (n < 11 && d[n] != '\0') ++n;
  while (n > 0 && d[n - 1] == ' ') --n;
  f.name = upperAscii(std::string(d, n));
  f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(d[11])));
  f.length = static_cast<unsigned char>(d[16]);
  f.decimals = static_cast<unsigned char>(d[17]);
  if (f.type == 'C' && f.decimals != 0) {  // Clipper's long character fields
    // The decimals byte is here the high byte of the length: 44 and 1 make 44 + 256 = 300.
    f.length += f.decimals * 256;
    f.decimals = 0;
  }
  bool okName = !f.name.empty() && std::none_of(f.name.begin(), f.name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20;
  });
  bool okType = std::string_view("CNFDLMBGIYT@O+0").find(f.type) != std::string_view::npos;
  bool okSize = f.length > 0;
  if (f.type == 'D') okSize = f.length == 8;
  if (f.type == 'L') okSize = f.length == 1;
  // A number with decimals needs room for the point as well, hence fewer decimals than bytes.
  if (isNumericType(f.type)) okSize = f.length <= 32 && (f.decimals == 0 || f.decimals < f.length);
  if (!okName || !okType || !okSize) damaged(path, "неверное описание поля " + std::to_string(number));
  return f;
}

// The field descriptors up to the terminator, each at its offset in the record, whose
// length they must make up.
void readFields(Header& h, const fs::path& path) {
  std::size_t offset = 0;
  std::size_t pos = 32;
  // The bound keeps a whole descriptor inside the buffer even when the terminator is missing; that
  // case is told apart after the loop.
  for (; pos + 32 <= h.headerLen && h.bytes[pos] != 0x0D; pos += 32) {
    FieldDef f = readFieldDef(&h.bytes[pos], h.layout.size() + 1, path);
    f.offset = static_cast<int>(offset);
    offset += static_cast<std::size_t>(f.length);
    h.layout.push_back(std::move(f));
  }
  if (h.layout.empty()) damaged(path, "нет описаний полей");
  if (pos >= h.headerLen || h.bytes[pos] != 0x0D) damaged(path, "нет конца описания полей");
  // The 1 is the deletion flag, which the offsets leave out: fields of 10 and 8 bytes get offsets
  // 0 and 10, and the record length must be 19.
  if (offset + 1 != h.recLen) damaged(path, "длина записи не равна сумме длин полей");
}

// The file holds every record the count names. The size is taken again, now that the
// count is read: a writer appending to a shared table writes its records before the
// count that names them, so a size taken before the count could be short of it while
// the table is whole.
void checkSize(int fd, const fs::path& path, const Header& h) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) ioError(path, "чтения");
  const auto sizeNow = static_cast<std::uint64_t>(st.st_size);
  // The count is widened before multiplying, as the product can pass 32 bits.
  const std::uint64_t need = h.headerLen + static_cast<std::uint64_t>(h.count) * h.recLen;
  if (need > sizeNow) {
    // With a header of 97, records of 19 and a count of 3 the need is 154. A file of 150 ends
    // inside the third record, since 135 < 150; one of 135 lacks that record whole.
    if (need - h.recLen < sizeNow) damaged(path, "последняя запись неполная");
    damaged(path, "файл короче, чем указано в заголовке");
  }
}

}  // namespace

Header readHeader(int fd, const fs::path& path) {
  Header h = readFixedPart(fd, path);
  readFields(h, path);
  checkSize(fd, path, h);
  return h;
}

// Gives the number as an integer in units of 10^-scale, without floating point: "12.345" at scale
// 2 grows to 1234 and the next digit rounds it to 1235. Leading blanks are skipped, a field of
// blanks gives 0, and reading stops at the first character that does not fit.
std::int64_t readScaled(std::string_view s, int scale) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  // At most 18 significant digits are kept, so the value always fits.
  std::int64_t v = 0;
  int digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    if (digits < 18) {
      v = v * 10 + (s[i] - '0');
      // Leading zeros leave v at 0 and so use up none of the 18 digits.
      if (v) ++digits;
    }
  int frac = 0;
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      if (frac < scale) {
        if (digits < 18) {
          v = v * 10 + (s[i] - '0');
          if (v) ++digits;
        }
        ++frac;
      } else if (frac == scale) {
        // Only the first digit beyond the scale rounds; frac then passes scale, so later digits
        // change nothing. The sign is applied last, so halves go away from zero: "-1.005" at scale
        // 2 gives -101. The limit keeps v within 18 digits.
        if (s[i] >= '5' && v < 999999999999999999LL) ++v;
        ++frac;
      }
    }
  }
  // Decimals that were not written are made up with zeros: "7.5" at scale 2 stands at 75 here and
  // becomes 750.
  for (int k = std::min(frac, scale); k < scale && digits < 18; ++k) {
    v *= 10;
    if (v) ++digits;
  }
  return neg ? -v : v;
}

}  // namespace zatrax::platform::dbf
