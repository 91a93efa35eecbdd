#include "presence/announcer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#include "platform/file_names.h"
#include "presence/announcement_file.h"
#include "presence/file_locks.h"

namespace fs = std::filesystem;

namespace zatrax::presence {
namespace {

// Drawn afresh each time: a generator kept in the process would give every copy forked
// from it the same names.
std::string randomHex() {
  std::random_device rd;
  const std::uint64_t v = (std::uint64_t{rd()} << 32) ^ rd();
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 8; ++i) s += hex[(v >> (4 * i)) & 0xF];
  return s;
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
}

}  // namespace

Announcer::Announcer(const fs::path& dataFolder, const platform::Who& who, std::function<std::string()> now)
    : folder_(dataFolder), now_(std::move(now)) {
  said_.user = who.user;
  said_.host = who.host;
  said_.started = now_();
  std::string random;
  fs::path staging;
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    random = randomHex();
    staging = folder_ / stagingName(random);
    fd_ = ::open(staging.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    failure_ = std::string("не удалось создать файл в папке данных: ") + std::strerror(errno);
    return;
  }
  ::fchmod(fd_, 0666);  // every workstation's user may remove it once it is dead
  if (!lockBytes(fd_, F_WRLCK, kAliveByte, 1, false)) {
    failure_ = std::string("папка данных не поддерживает блокировку файлов: ") + std::strerror(errno);
    ::unlink(staging.c_str());
    ::close(fd_);
    fd_ = -1;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    write();
  }
  file_ = folder_ / announcementName(random);
  if (::rename(staging.c_str(), file_.c_str()) != 0) {
    failure_ = std::string("не удалось записать файл в папку данных: ") + std::strerror(errno);
    ::unlink(staging.c_str());
    ::close(fd_);
    fd_ = -1;
    file_.clear();
    return;
  }
  platform::setTableUseObserver(this);
}

Announcer::~Announcer() {
  if (platform::tableUseObserver() == this) platform::setTableUseObserver(nullptr);
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  if (retry_.joinable()) retry_.join();
  if (fd_ < 0) return;
  // Removed while still locked: no reader finds it without its lock.
  ::unlink(file_.c_str());
  ::close(fd_);
}

void Announcer::setRoutine(const std::string& routine) {
  std::lock_guard lock(mutex_);
  if (said_.routine == routine) return;
  said_.routine = routine;
  write();
}

std::string Announcer::routine() {
  std::lock_guard lock(mutex_);
  return said_.routine;
}

std::string Announcer::nameInFolder(const fs::path& table) const {
  std::error_code ec;
  if (!fs::equivalent(table.parent_path(), folder_, ec)) return {};
  return platform::upperAscii(table.filename().string());
}

void Announcer::opened(const fs::path& table, platform::OpenMode mode) noexcept {
  if (fd_ < 0) return;
  try {
    std::string name = nameInFolder(table);
    if (name.empty()) return;
    std::lock_guard lock(mutex_);
    Use& use = uses_[name];
    if (use.exclusive + use.shared == 0) use.since = now_();
    (mode == platform::OpenMode::Exclusive ? use.exclusive : use.shared) += 1;
    write();
  } catch (...) {
    // An announcement that lags behind is better than a table that cannot be opened.
  }
}

void Announcer::closed(const fs::path& table, platform::OpenMode mode) noexcept {
  if (fd_ < 0) return;
  try {
    std::string name = nameInFolder(table);
    std::lock_guard lock(mutex_);
    auto it = uses_.find(name);
    if (it == uses_.end()) return;
    int& count = mode == platform::OpenMode::Exclusive ? it->second.exclusive : it->second.shared;
    if (count > 0) --count;
    if (it->second.exclusive + it->second.shared == 0) uses_.erase(it);
    write();
  } catch (...) {
  }
}

void Announcer::write() {
  said_.tables.clear();
  for (const auto& [name, use] : uses_) said_.tables.push_back({name, use.exclusive > 0, use.since});
  stale_ = true;
  if (!tryWrite()) retryLater();
}

bool Announcer::tryWrite() {
  // Readers take a shared lock on the same bytes: they see the whole update or none of it.
  // A reader on another workstation may stall while holding it; every table opening of
  // this copy passes here, so it never waits for one.
  if (!lockBytes(fd_, F_WRLCK, kContentStart, 0, false)) return false;
  writeAll(fd_, toJson(said_));
  lockBytes(fd_, F_UNLCK, kContentStart, 0, false);
  stale_ = false;
  return true;
}

void Announcer::retryLater() {
  if (retrying_) return;
  // A thread that has finished its retries no longer needs mutex_: joining it is quick.
  if (retry_.joinable()) retry_.join();
  retrying_ = true;
  retry_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stop_ && stale_ && !tryWrite())
      stopped_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; });
    retrying_ = false;
  });
}

}  // namespace zatrax::presence
