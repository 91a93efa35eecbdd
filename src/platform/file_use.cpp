#include "platform/file_use.h"
#include "platform/table_gate.h"
#include "platform/table_use.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/dbf_io.h"

namespace fs = std::filesystem;

namespace zatrax::platform {

static_assert(kInUseLockByte == dbf::kOpenLockByte, "a work file in use carries the lock of an open table");
static_assert(kHoldLockByte != dbf::kOpenLockByte && kHoldLockByte != dbf::kAppendLockByte);

namespace {

constexpr off_t kInUse = static_cast<off_t>(kInUseLockByte);
constexpr off_t kHold = static_cast<off_t>(kHoldLockByte);

// The work files this process named and has not deleted yet, by path.
struct WorkFileHolds {
  std::mutex mutex;
  std::map<std::string, int> fds;
};

WorkFileHolds& holds() {
  static WorkFileHolds h;
  return h;
}

std::string keyOf(const fs::path& file) { return file.lexically_normal().string(); }

// Records the hold of a name; an earlier hold of it is dropped.
void keep(const std::string& key, int fd) {
  std::lock_guard lock(holds().mutex);
  auto [it, added] = holds().fds.emplace(key, fd);
  if (!added) {
    ::close(it->second);
    it->second = fd;
  }
}

}  // namespace

FileInUse::FileInUse(const fs::path& file) {
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  if (!dbf::lockRange(fd_, F_RDLCK, kInUse, 1)) {
    ::close(fd_);
    fd_ = -1;
  }
}

FileInUse::~FileInUse() {
  if (fd_ >= 0) ::close(fd_);
}

bool fileInUse(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool used = heldByOther(fd, kInUse) || heldByOther(fd, kHold);
  ::close(fd);
  return used;
}

bool removeUnlessHeld(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    // A link, or a file we may not write: only the open-table check is possible.
    if (fileInUse(file)) return false;
    std::error_code ec;
    return fs::remove(file, ec) && !ec;
  }
  // Taking the hold byte ourselves keeps a holder from starting meanwhile; one that
  // created the file just before finds it gone once it holds it (holdCreatedFile).
  bool mine = dbf::lockRange(fd, F_WRLCK, kHold, 1) || dbf::locksRefused(errno);
  bool gone = false;
  if (mine && !heldByOther(fd, kInUse)) gone = ::unlink(file.c_str()) == 0;
  ::close(fd);
  return gone;
}

bool holdCreatedFile(int fd) {
  if (!dbf::lockRange(fd, F_RDLCK, kHold, 1)) return dbf::locksRefused(errno);
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

WorkFileHold holdNewWorkFile(const fs::path& file) {
  for (;;) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
    if (fd < 0) return errno == EEXIST ? WorkFileHold::NameTaken : WorkFileHold::Failed;
    if (holdCreatedFile(fd)) {
      keep(keyOf(file), fd);
      return WorkFileHold::Held;
    }
    ::close(fd);  // removed by a start emptying TEMP before the hold: make it again
  }
}

void releaseWorkFile(const fs::path& file) {
  std::lock_guard lock(holds().mutex);
  auto it = holds().fds.find(keyOf(file));
  if (it == holds().fds.end()) return;
  ::close(it->second);
  holds().fds.erase(it);
}

void releaseAllWorkFiles() {
  std::lock_guard lock(holds().mutex);
  for (auto& [key, fd] : holds().fds) ::close(fd);
  holds().fds.clear();
}

HoldMove::HoldMove(const fs::path& newFile, const fs::path& target) {
  {
    std::lock_guard lock(holds().mutex);
    if (holds().fds.count(keyOf(target)) == 0) return;
  }
  key_ = keyOf(target);
  fd_ = ::open(newFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ >= 0 && !holdCreatedFile(fd_)) {
    ::close(fd_);
    fd_ = -1;
  }
}

HoldMove::~HoldMove() {
  if (fd_ >= 0) ::close(fd_);
}

void HoldMove::renamed() {
  if (fd_ < 0) return;
  keep(key_, fd_);
  fd_ = -1;
}

ExclusiveHold::ExclusiveHold(const fs::path& file) {
  // Kept elsewhere (on a server), the table is held there first, as an opening is.
  if (auto* gate = tableGate()) {
    try {
      gate->opening(file, OpenMode::Exclusive);
      gate_ = gate;
      gateFile_ = file;
    } catch (const DbfError& e) {
      if (e.kind() == DbfError::Kind::Locked) {
        probe_ = LockProbe::InUse;
        return;
      }
      throw;
    }
  }
  fd_ = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) {
    // A file we cannot write can still be asked whether a table holds it.
    int ro = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (ro >= 0) {
      if (heldByOther(ro, kInUse)) probe_ = LockProbe::InUse;
      ::close(ro);
    }
    return;
  }
  if (!dbf::lockRange(fd_, F_WRLCK, kInUse, 1)) {
    probe_ = dbf::locksRefused(errno) ? LockProbe::NoLocks : LockProbe::InUse;
    ::close(fd_);
    fd_ = -1;
    return;
  }
  // Announced as an exclusively opened table is, so that a refusal elsewhere names us.
  file_ = file;
  if (auto* o = tableUseObserver()) o->opened(file_, OpenMode::Exclusive);
}

ExclusiveHold::~ExclusiveHold() {
  if (fd_ >= 0) {
    ::close(fd_);
    if (auto* o = tableUseObserver()) o->closed(file_, OpenMode::Exclusive);
  }
  // Whatever replaced the file meanwhile goes on with the hold to the end of the routine.
  if (gate_) gate_->closed(gateFile_, OpenMode::Exclusive, false);
}

}  // namespace zatrax::platform
