#include "presence/announcer.h"

#include <cstdint>
#include <random>

#include "platform/file_names.h"
#include "presence/announcement_file.h"

namespace fs = std::filesystem;

namespace zatrax::presence {
namespace {

// Drawn afresh each time: a generator kept in the process would give every copy forked
// from it the same names.
std::string randomHex() {
  std::random_device rd;
  const std::uint64_t v = (std::uint64_t{rd()} << 32) ^ rd();
  // The low 32 bits become eight digits, lowest first: 0x1a2b3c4d gives "d4c3b2a1".
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 8; ++i) s += hex[(v >> (4 * i)) & 0xF];
  return s;
}

}  // namespace

Announcer::Announcer(const fs::path& dataFolder, const platform::Who& who, std::function<std::string()> now)
    : folder_(dataFolder), now_(std::move(now)) {
  said_.user = who.user;
  said_.host = who.host;
  said_.started = now_();
  std::string random;
  fs::path staging;
  std::error_code error;
  for (int attempt = 0; attempt < 8 && !open_; ++attempt) {
    random = randomHex();
    staging = folder_ / stagingName(random);
    open_ = platform::OpenFile::createNew(staging, error);
    if (!open_ && error != std::errc::file_exists) break;
  }
  if (!open_) {
    failure_ = "не удалось создать файл в папке данных: " + error.message();
    return;
  }
  std::error_code ignored;
  if (!open_->lock(platform::LockKind::Exclusive, {kAliveByte, 1}, platform::LockWait::No, error)) {
    failure_ = "папка данных не поддерживает блокировку файлов: " + error.message();
    fs::remove(staging, ignored);
    open_.reset();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    write();
  }
  file_ = folder_ / announcementName(random);
  if (fs::rename(staging, file_, error); error) {
    failure_ = "не удалось записать файл в папку данных: " + error.message();
    fs::remove(staging, ignored);
    open_.reset();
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
  if (!open_) return;
  // Removed while still locked: no reader finds it without its lock.
  std::error_code ignored;
  fs::remove(file_, ignored);
  open_.reset();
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
  // Compares the folders themselves, not their spelling, so a relative path or a symbolic link to
  // the data folder matches too. A folder that cannot be examined counts as a different one.
  if (!fs::equivalent(table.parent_path(), folder_, ec)) return {};
  return platform::upperAscii(table.filename().string());
}

void Announcer::opened(const fs::path& table, platform::OpenMode mode) noexcept {
  if (!open_) return;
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
  if (!open_) return;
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
  if (!open_->lock(platform::LockKind::Exclusive, kContentBytes, platform::LockWait::No)) return false;
  const std::string text = toJson(said_);
  if (open_->writeAt(0, text)) open_->resize(text.size());
  open_->unlock(kContentBytes);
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
