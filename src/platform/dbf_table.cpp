#include "platform/dbf_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/file_names.h"

namespace fs = std::filesystem;

namespace zatrax::platform {
namespace {

// Lock bytes lie far past any table's data, so they never touch what other DBF tools
// read; open-file-description locks are per open file, not per process.
constexpr off_t kOpenLockByte = 0x7FFFFFFE;
constexpr off_t kRecordLockBase = 0x40000000;
constexpr std::size_t kWindowBytes = 256 * 1024;
constexpr std::size_t kScanBytes = 1024 * 1024;

bool ofdLock(int fd, short type, off_t start, off_t len) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

std::uint32_t le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
std::uint16_t le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}
void putLe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putLe16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

Text tableName(const fs::path& p) { return Text(p.filename().string()); }

[[noreturn]] void damaged(const fs::path& p, std::string_view why) {
  throw DbfError(DbfError::Kind::Damaged,
                 ru("Таблица ") + tableName(p) + ru(" повреждена: ") + ru(why) + "!");
}

[[noreturn]] void ioError(const fs::path& p, std::string_view what) {
  throw DbfError(DbfError::Kind::Io, ru("Ошибка ") + ru(what) + ru(" таблицы ") + tableName(p) +
                                         ": " + ru(std::strerror(errno)));
}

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

void writeDate(char* p) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  p[0] = static_cast<char>(tm.tm_year % 256);
  p[1] = static_cast<char>(tm.tm_mon + 1);
  p[2] = static_cast<char>(tm.tm_mday);
}

void fsyncDir(const fs::path& file) {
  fs::path dir = file.parent_path();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Reads a numeric field's text scaled by 10^scale; text that is no number reads as 0.
std::int64_t readScaled(std::string_view s, int scale) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  std::int64_t v = 0;
  int digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    if (digits < 18) {
      v = v * 10 + (s[i] - '0');
      if (v) ++digits;
    }
  int frac = 0;
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      if (frac < scale && digits < 18) {
        v = v * 10 + (s[i] - '0');
        ++frac;
        if (v) ++digits;
      } else if (frac == scale) {
        if (s[i] >= '5') ++v;  // round half up on the first dropped digit
        ++frac;
      }
    }
  }
  for (int k = std::min(frac, scale); k < scale; ++k) v = digits < 18 ? v * 10 : v;
  return neg ? -v : v;
}

}  // namespace

// ---------------------------------------------------------------- RecordView

std::string_view RecordView::raw(int field) const {
  const FieldDef& f = (*layout_)[static_cast<std::size_t>(field)];
  return std::string_view(data_ + 1 + f.offset, static_cast<std::size_t>(f.length));
}

std::int64_t RecordView::scaled(int field, int scale) const { return readScaled(raw(field), scale); }

std::optional<std::chrono::year_month_day> RecordView::date(int field) const {
  auto r = raw(field);
  if (r.size() != 8) return std::nullopt;
  int y = 0, m = 0, d = 0;
  for (int i = 0; i < 8; ++i) {
    if (r[static_cast<std::size_t>(i)] < '0' || r[static_cast<std::size_t>(i)] > '9') return std::nullopt;
    int dig = r[static_cast<std::size_t>(i)] - '0';
    if (i < 4) y = y * 10 + dig; else if (i < 6) m = m * 10 + dig; else d = d * 10 + dig;
  }
  std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                                  std::chrono::day(static_cast<unsigned>(d))};
  if (!ymd.ok()) return std::nullopt;
  return ymd;
}

bool RecordView::logical(int field) const {
  auto r = raw(field);
  return !r.empty() && (r[0] == 'T' || r[0] == 't' || r[0] == 'Y' || r[0] == 'y');
}

// ---------------------------------------------------------------- layout

Layout normalizeLayout(Layout layout) {
  int offset = 0;
  for (FieldDef& f : layout) {
    f.name = upperAscii(f.name);
    bool bad = f.name.empty() || f.name.size() > 10 || f.length <= 0 || f.decimals < 0;
    switch (f.type) {
      case 'C': bad = bad || f.length > 254 || f.decimals != 0; break;
      case 'N': case 'F': bad = bad || f.length > 20 || (f.decimals > 0 && f.decimals > f.length - 2); break;
      case 'D': bad = bad || f.length != 8; break;
      case 'L': bad = bad || f.length != 1; break;
      default: bad = true;
    }
    if (bad) throw DbfError(DbfError::Kind::Value, ru("Недопустимое описание поля ") + f.name);
    f.offset = offset;
    offset += f.length;
  }
  if (layout.empty() || offset + 1 > 0xFFFF)
    throw DbfError(DbfError::Kind::Value, ru("Недопустимая структура таблицы"));
  return layout;
}

// ---------------------------------------------------------------- DbfWriter

DbfWriter::DbfWriter(const fs::path& target, const Layout& layout, char languageDriver)
    : target_(target), layout_(normalizeLayout(layout)) {
  recLen_ = 1;
  for (const auto& f : layout_) recLen_ += static_cast<std::size_t>(f.length);
  std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkstemp(tmpl.data());
  if (fd_ < 0) ioError(target, "создания");
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  ::fchmod(fd_, 0664);
  temp_ = tmpl;
  std::size_t headerLen = 32 + 32 * layout_.size() + 1;
  buffer_.assign(headerLen, '\0');
  buffer_[0] = 0x03;
  writeDate(&buffer_[1]);
  putLe16(&buffer_[8], static_cast<std::uint16_t>(headerLen));
  putLe16(&buffer_[10], static_cast<std::uint16_t>(recLen_));
  buffer_[29] = languageDriver;
  for (std::size_t i = 0; i < layout_.size(); ++i) {
    char* d = &buffer_[32 + 32 * i];
    std::memcpy(d, layout_[i].name.data(), layout_[i].name.size());
    d[11] = layout_[i].type;
    d[16] = static_cast<char>(layout_[i].length);
    d[17] = static_cast<char>(layout_[i].decimals);
  }
  buffer_[headerLen - 1] = 0x0D;
  buffer_.reserve(kScanBytes + recLen_);
}

DbfWriter::~DbfWriter() {
  if (!committed_) {
    if (fd_ >= 0) ::close(fd_);
    std::error_code ec;
    fs::remove(temp_, ec);
  }
}

void DbfWriter::flushBuffer() {
  if (buffer_.empty()) return;
  const char* p = buffer_.data();
  std::size_t len = buffer_.size();
  while (len > 0) {
    ssize_t n = ::write(fd_, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ioError(target_, "записи");
    p += n;
    len -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void DbfWriter::add(const char* record) {
  buffer_.insert(buffer_.end(), record, record + recLen_);
  ++count_;
  if (buffer_.size() >= kScanBytes) flushBuffer();
}

int DbfWriter::commit(bool keepOpen, OpenMode lockMode) {
  buffer_.push_back(0x1A);
  flushBuffer();
  char cnt[4];
  putLe32(cnt, count_);
  if (!pwriteAll(fd_, cnt, 4, 4)) ioError(target_, "записи");
  if (::fsync(fd_) != 0) ioError(target_, "записи");
  if (keepOpen && !ofdLock(fd_, lockMode == OpenMode::Exclusive ? F_WRLCK : F_RDLCK, kOpenLockByte, 1))
    ioError(target_, "блокировки");
  if (::rename(temp_.c_str(), target_.c_str()) != 0) ioError(target_, "замены");
  committed_ = true;
  fsyncDir(target_);
  if (keepOpen) return fd_;
  ::close(fd_);
  fd_ = -1;
  return -1;
}

// ---------------------------------------------------------------- Table

std::unique_ptr<Table> Table::open(const fs::path& path, OpenMode mode) {
  std::unique_ptr<Table> t(new Table());
  t->load(resolveFile(path), mode);
  return t;
}

void Table::create(const fs::path& path, const Layout& layout) {
  DbfWriter w(resolveFile(path), layout);
  w.commit();
}

Layout Table::readLayout(const fs::path& path) { return open(path, OpenMode::Shared)->layout(); }

void Table::load(const fs::path& path, OpenMode mode) {
  path_ = path;
  mode_ = mode;
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  writable_ = fd_ >= 0;
  if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    if (errno == ENOENT)
      throw DbfError(DbfError::Kind::Missing, ru("Нет таблицы ") + tableName(path) + "!");
    ioError(path, "открытия");
  }
  if (!ofdLock(fd_, mode == OpenMode::Exclusive ? F_WRLCK : F_RDLCK, kOpenLockByte, 1)) {
    ::close(fd_);
    fd_ = -1;
    throw DbfError(DbfError::Kind::Locked,
                   ru("Таблица ") + tableName(path) + ru(" занята другим пользователем!"));
  }
  try {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) ioError(path, "чтения");
    if (!S_ISREG(st.st_mode)) damaged(path, "это не файл");
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (size < 33) damaged(path, "короткий заголовок");
    char head[32];
    if (!preadAll(fd_, head, 32, 0)) ioError(path, "чтения");
    count_ = le32(head + 4);
    headerLen_ = le16(head + 8);
    recLen_ = le16(head + 10);
    if (headerLen_ < 65 || headerLen_ > size) damaged(path, "неверная длина заголовка");
    header_.resize(headerLen_);
    if (!preadAll(fd_, header_.data(), headerLen_, 0)) ioError(path, "чтения");
    layout_.clear();
    int offset = 0;
    std::size_t pos = 32;
    for (; pos + 32 <= headerLen_ && header_[pos] != 0x0D; pos += 32) {
      const char* d = &header_[pos];
      FieldDef f;
      std::size_t n = 0;
      while (n < 11 && d[n] != '\0') ++n;
      f.name = upperAscii(std::string(d, n));
      f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(d[11])));
      f.length = static_cast<unsigned char>(d[16]);
      f.decimals = static_cast<unsigned char>(d[17]);
      if (f.type == 'C' && f.decimals != 0) {  // Clipper's long character fields
        f.length += f.decimals * 256;
        f.decimals = 0;
      }
      bool okName = !f.name.empty() && std::all_of(f.name.begin(), f.name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      });
      bool okType = std::string_view("CNFDLMBGIYT@O+0").find(f.type) != std::string_view::npos;
      if (!okName || !okType || f.length == 0 || (f.type == 'D' && f.length != 8) ||
          ((f.type == 'N' || f.type == 'F') && (f.length > 20 || f.decimals >= f.length)))
        damaged(path, "неверное описание поля");
      f.offset = offset;
      offset += f.length;
      layout_.push_back(std::move(f));
    }
    if (layout_.empty() || pos >= headerLen_ || header_[pos] != 0x0D)
      damaged(path, "неверное описание полей");
    if (static_cast<std::size_t>(offset) + 1 != recLen_) damaged(path, "неверная длина записи");
    if (headerLen_ + static_cast<std::uint64_t>(count_) * recLen_ > size)
      damaged(path, "размер файла не соответствует заголовку");
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  rec_.assign(recLen_, ' ');
  goTop();
}

Table::~Table() {
  if (fd_ < 0) return;
  if (modified_ && writable_) {
    char date[3];
    writeDate(date);
    pwriteAll(fd_, date, 3, 1);
  }
  ::close(fd_);  // closing the descriptor releases its locks
}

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
                                                upperAscii(std::string(name)) + "!");
  return f;
}

void Table::refreshCount() {
  if (mode_ == OpenMode::Exclusive) return;
  char cnt[4];
  struct stat st {};
  if (!preadAll(fd_, cnt, 4, 4) || ::fstat(fd_, &st) != 0) return;
  std::uint64_t fits = (static_cast<std::uint64_t>(st.st_size) - headerLen_) / recLen_;
  std::uint32_t c = le32(cnt);
  if (c != count_) winCount_ = 0;
  count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(c, fits));
}

void Table::readCurrent() {
  if (eof_ || recNo_ < 1 || recNo_ > count_) {
    std::fill(rec_.begin(), rec_.end(), ' ');
    return;
  }
  if (recNo_ < winFirst_ || recNo_ >= winFirst_ + winCount_) {
    std::size_t perWindow = std::max<std::size_t>(1, kWindowBytes / recLen_);
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(perWindow, count_ - recNo_ + 1));
    window_.resize(static_cast<std::size_t>(n) * recLen_);
    off_t off = static_cast<off_t>(headerLen_ + static_cast<std::uint64_t>(recNo_ - 1) * recLen_);
    if (!preadAll(fd_, window_.data(), window_.size(), off)) {
      winCount_ = 0;
      ioError(path_, "чтения");
    }
    winFirst_ = recNo_;
    winCount_ = n;
  }
  std::memcpy(rec_.data(), &window_[static_cast<std::size_t>(recNo_ - winFirst_) * recLen_], recLen_);
}

void Table::requireWritable() const {
  if (!writable_)
    throw DbfError(DbfError::Kind::Io, ru("Таблица ") + tableName(path_) + ru(" открыта только для чтения!"));
}

void Table::requireExclusive(const char* what) const {
  requireWritable();
  if (mode_ != OpenMode::Exclusive)
    throw DbfError(DbfError::Kind::Locked, ru(what) + ru(" таблицы ") + tableName(path_) +
                                               ru(" требует монопольного доступа!"));
}

void Table::writeCurrent() {
  if (eof_ || recNo_ < 1 || recNo_ > count_) return;
  requireWritable();
  off_t off = static_cast<off_t>(headerLen_ + static_cast<std::uint64_t>(recNo_ - 1) * recLen_);
  if (!pwriteAll(fd_, rec_.data(), recLen_, off)) ioError(path_, "записи");
  if (recNo_ >= winFirst_ && recNo_ < winFirst_ + winCount_)
    std::memcpy(&window_[static_cast<std::size_t>(recNo_ - winFirst_) * recLen_], rec_.data(), recLen_);
  modified_ = true;
}

void Table::writeCount() {
  char cnt[4];
  putLe32(cnt, count_);
  if (!pwriteAll(fd_, cnt, 4, 4)) ioError(path_, "записи");
  modified_ = true;
}

void Table::goTop() {
  refreshCount();
  bof_ = false;
  eof_ = count_ == 0;
  bof_ = eof_;
  recNo_ = eof_ ? 1 : 1;
  readCurrent();
}

void Table::goBottom() {
  refreshCount();
  eof_ = count_ == 0;
  bof_ = eof_;
  recNo_ = eof_ ? 1 : count_;
  readCurrent();
}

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

void Table::skip(long n) {
  bof_ = false;
  if (count_ == 0) {
    eof_ = bof_ = true;
    recNo_ = 1;
    readCurrent();
    return;
  }
  long target = static_cast<long>(eof_ ? count_ + 1 : recNo_) + n;
  if (target > static_cast<long>(count_)) {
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

void Table::setStr(int field, std::string_view value) {
  const FieldDef& f = layout_.at(static_cast<std::size_t>(field));
  if (f.type == 'N' || f.type == 'F') {
    auto v = parseDecimal(value, f.decimals);
    if (!v)
      throw DbfError(DbfError::Kind::Value, ru("Неверное число \"") + Text(value) + ru("\" для поля ") + f.name + "!");
    setScaled(field, *v, f.decimals);
    return;
  }
  char* p = &rec_[1 + static_cast<std::size_t>(f.offset)];
  std::size_t n = std::min(value.size(), static_cast<std::size_t>(f.length));
  std::memcpy(p, value.data(), n);
  std::memset(p + n, ' ', static_cast<std::size_t>(f.length) - n);
  writeCurrent();
}

void Table::setScaled(int field, std::int64_t value, int scale) {
  const FieldDef& f = layout_.at(static_cast<std::size_t>(field));
  if (f.type != 'N' && f.type != 'F')
    throw DbfError(DbfError::Kind::Value, ru("Поле ") + f.name + ru(" не числовое!"));
  // Bring the value to the field's decimals; extra decimals are rounded half up.
  for (int s = scale; s < f.decimals; ++s) value *= 10;
  for (int s = f.decimals; s < scale; ++s) value = (value + (value >= 0 ? 5 : -5)) / 10;
  std::string text = formatDecimal(value, f.decimals);
  if (text.size() > static_cast<std::size_t>(f.length))
    throw DbfError(DbfError::Kind::Value, ru("Число ") + text + ru(" не помещается в поле ") + f.name + " (" +
                                              std::to_string(f.length) + ru(" знаков)!"));
  char* p = &rec_[1 + static_cast<std::size_t>(f.offset)];
  std::memset(p, ' ', static_cast<std::size_t>(f.length));
  std::memcpy(p + f.length - static_cast<int>(text.size()), text.data(), text.size());
  writeCurrent();
}

void Table::setDate(int field, std::optional<std::chrono::year_month_day> value) {
  const FieldDef& f = layout_.at(static_cast<std::size_t>(field));
  if (f.type != 'D') throw DbfError(DbfError::Kind::Value, ru("Поле ") + f.name + ru(" не дата!"));
  char buf[9] = "        ";
  if (value && value->ok())
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(value->year()),
                  static_cast<unsigned>(value->month()), static_cast<unsigned>(value->day()));
  std::memcpy(&rec_[1 + static_cast<std::size_t>(f.offset)], buf, 8);
  writeCurrent();
}

void Table::setLogical(int field, bool value) {
  const FieldDef& f = layout_.at(static_cast<std::size_t>(field));
  if (f.type != 'L') throw DbfError(DbfError::Kind::Value, ru("Поле ") + f.name + ru(" не логическое!"));
  rec_[1 + static_cast<std::size_t>(f.offset)] = value ? 'T' : 'F';
  writeCurrent();
}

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
                                       : ru("только целые значения")) + "!");
      setScaled(field, *v, f.decimals);
      return;
    }
    case 'D': {
      Text t = trim(text);
      if (t.empty()) {
        setDate(field, std::nullopt);
        return;
      }
      unsigned d = 0, m = 0;
      int y = 0;
      char tail = 0;
      if (std::sscanf(t.c_str(), "%2u.%2u.%4d%c", &d, &m, &y, &tail) != 3)
        throw DbfError(DbfError::Kind::Value, ru("Неверная дата: \"") + t + ru("\". Формат ДД.ММ.ГГГГ!"));
      std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
      if (!ymd.ok()) throw DbfError(DbfError::Kind::Value, ru("Неверная дата: \"") + t + "\"!");
      setDate(field, ymd);
      return;
    }
    case 'L': {
      Text t = MUPPER(trim(text));
      static const Text yes = ru("ДТY"), no = ru("НFN");
      if (t.size() == 1 && yes.find(t[0]) != Text::npos) setLogical(field, true);
      else if (t.size() == 1 && no.find(t[0]) != Text::npos) setLogical(field, false);
      else throw DbfError(DbfError::Kind::Value, ru("Неверное логическое значение: \"") + t + "\"!");
      return;
    }
    default:
      if (trimRight(text).size() > static_cast<std::size_t>(f.length))
        throw DbfError(DbfError::Kind::Value, ru("Текст длиннее поля ") + f.name + " (" + std::to_string(f.length) +
                                                  ru(" знаков)!"));
      setStr(field, trimRight(text));
  }
}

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

void Table::appendBlank() {
  requireWritable();
  refreshCount();
  std::vector<char> blank(recLen_ + 1, ' ');
  blank[recLen_] = 0x1A;
  off_t off = static_cast<off_t>(headerLen_ + static_cast<std::uint64_t>(count_) * recLen_);
  if (!pwriteAll(fd_, blank.data(), blank.size(), off)) ioError(path_, "записи");
  ++count_;
  writeCount();
  recNo_ = count_;
  eof_ = bof_ = false;
  std::fill(rec_.begin(), rec_.end(), ' ');
}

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

std::size_t Table::deleteWhere(const RecordPredicate& pred) {
  std::uint32_t keep = recNo_;
  bool keepEof = eof_;
  std::size_t n = 0;
  for (std::uint32_t i = 1; i <= count_; ++i) {
    goTo(i);
    if (rec_[0] != '*' && pred(record())) {
      rec_[0] = '*';
      writeCurrent();
      ++n;
    }
  }
  if (keepEof) goTo(count_ + 1); else goTo(keep);
  return n;
}

void Table::rewrite(const std::function<void(DbfWriter&)>& fill) {
  requireExclusive(mode_ == OpenMode::Exclusive ? "Сжатие" : "Сжатие");
  DbfWriter w(path_, layout_);
  fill(w);
  int fd = w.commit(true, OpenMode::Exclusive);
  ::close(fd_);  // the old file's lock goes with it; the new file is already locked
  fd_ = fd;
  headerLen_ = 32 + 32 * layout_.size() + 1;
  count_ = w.count();
  winCount_ = 0;
  lockedRec_.reset();
  modified_ = false;
  goTop();
}

void Table::pack() {
  rewrite([this](DbfWriter& w) { forEach([&w](const RecordView& r) { w.add(r.data()); }); });
}

void Table::zap() {
  rewrite([](DbfWriter&) {});
}

void Table::forEach(const std::function<void(const RecordView&)>& fn) {
  refreshCount();
  std::size_t perChunk = std::max<std::size_t>(1, kScanBytes / recLen_);
  std::vector<char> buf(perChunk * recLen_);
  for (std::uint32_t first = 0; first < count_;) {
    std::size_t n = std::min<std::size_t>(perChunk, count_ - first);
    off_t off = static_cast<off_t>(headerLen_ + static_cast<std::uint64_t>(first) * recLen_);
    if (!preadAll(fd_, buf.data(), n * recLen_, off)) ioError(path_, "чтения");
    for (std::size_t i = 0; i < n; ++i) {
      const char* data = &buf[i * recLen_];
      if (data[0] != '*') fn(RecordView(layout_, data));
    }
    first += static_cast<std::uint32_t>(n);
  }
}

void Table::sortTo(const fs::path& target, const std::vector<std::string>& keys) {
  std::vector<int> fields;
  std::size_t keyLen = 0;
  for (const auto& k : keys) {
    int f = fieldOrThrow(k);
    fields.push_back(f);
    const FieldDef& d = layout_[static_cast<std::size_t>(f)];
    keyLen += (d.type == 'N' || d.type == 'F') ? 8 : static_cast<std::size_t>(d.length);
  }
  std::vector<char> records;
  std::vector<unsigned char> keyBytes;
  std::uint32_t n = 0;
  records.reserve(static_cast<std::size_t>(count_) * recLen_);
  keyBytes.reserve(static_cast<std::size_t>(count_) * keyLen);
  forEach([&](const RecordView& r) {
    records.insert(records.end(), r.data(), r.data() + recLen_);
    for (int f : fields) {
      const FieldDef& d = layout_[static_cast<std::size_t>(f)];
      if (d.type == 'N' || d.type == 'F') {
        // Sign-flipped big-endian so that byte order is numeric order.
        auto u = static_cast<std::uint64_t>(r.scaled(f, d.decimals)) ^ (1ULL << 63);
        for (int b = 7; b >= 0; --b) keyBytes.push_back(static_cast<unsigned char>(u >> (8 * b)));
      } else {
        auto raw = r.raw(f);
        keyBytes.insert(keyBytes.end(), raw.begin(), raw.end());
      }
    }
    ++n;
  });
  std::vector<std::uint32_t> order(n);
  for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
  const unsigned char* kb = keyBytes.data();
  std::stable_sort(order.begin(), order.end(), [kb, keyLen](std::uint32_t a, std::uint32_t b) {
    return std::memcmp(kb + a * keyLen, kb + b * keyLen, keyLen) < 0;
  });
  DbfWriter w(resolveFile(target), layout_);
  for (std::uint32_t i : order) w.add(&records[static_cast<std::size_t>(i) * recLen_]);
  w.commit();
}

std::size_t Table::copyTo(const fs::path& target, const RecordPredicate& pred) {
  DbfWriter w(resolveFile(target), layout_);
  forEach([&](const RecordView& r) {
    if (pred(r)) w.add(r.data());
  });
  w.commit();
  return w.count();
}

std::size_t Table::appendFrom(const fs::path& source, const RecordPredicate& pred) {
  requireWritable();
  auto src = Table::open(source, OpenMode::Shared);
  const Layout& sl = src->layout();
  std::vector<int> map(layout_.size(), -1);
  for (std::size_t i = 0; i < layout_.size(); ++i) map[i] = src->field(layout_[i].name);
  refreshCount();
  std::vector<char> out;
  std::vector<char> rec(recLen_, ' ');
  std::size_t added = 0;
  off_t off = static_cast<off_t>(headerLen_ + static_cast<std::uint64_t>(count_) * recLen_);
  auto flush = [&]() {
    if (out.empty()) return;
    if (!pwriteAll(fd_, out.data(), out.size(), off)) ioError(path_, "записи");
    off += static_cast<off_t>(out.size());
    out.clear();
  };
  src->forEach([&](const RecordView& r) {
    if (!pred(r)) return;
    std::fill(rec.begin(), rec.end(), ' ');
    for (std::size_t i = 0; i < layout_.size(); ++i) {
      if (map[i] < 0) continue;
      const FieldDef& to = layout_[i];
      const FieldDef& from = sl[static_cast<std::size_t>(map[i])];
      char* p = &rec[1 + static_cast<std::size_t>(to.offset)];
      bool numTo = to.type == 'N' || to.type == 'F', numFrom = from.type == 'N' || from.type == 'F';
      if (numTo && numFrom) {
        std::string text = formatDecimal(r.scaled(map[i], to.decimals), to.decimals);
        if (text.size() > static_cast<std::size_t>(to.length))
          throw DbfError(DbfError::Kind::Value, ru("Число ") + text + ru(" не помещается в поле ") + to.name + "!");
        std::memcpy(p + to.length - static_cast<int>(text.size()), text.data(), text.size());
      } else if (to.type == from.type || to.type == 'C') {
        auto raw = r.raw(map[i]);
        std::memcpy(p, raw.data(), std::min(raw.size(), static_cast<std::size_t>(to.length)));
      }
    }
    out.insert(out.end(), rec.begin(), rec.end());
    ++added;
    if (out.size() >= kScanBytes) flush();
  });
  out.push_back(0x1A);
  flush();
  count_ += static_cast<std::uint32_t>(added);
  writeCount();
  winCount_ = 0;
  goBottom();
  return added;
}

bool Table::lockRecord() {
  if (eof_) return false;
  if (lockedRec_ == recNo_) return true;
  unlockRecord();
  if (!ofdLock(fd_, F_WRLCK, kRecordLockBase + recNo_, 1)) return false;
  lockedRec_ = recNo_;
  return true;
}

void Table::unlockRecord() {
  if (!lockedRec_) return;
  ofdLock(fd_, F_UNLCK, kRecordLockBase + *lockedRec_, 1);
  lockedRec_.reset();
}

}  // namespace zatrax::platform
