#include "platform/file_use.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/dbf_io.h"

namespace zatrax::platform {

static_assert(kInUseLockByte == dbf::kOpenLockByte, "a work file in use carries the lock of an open table");

namespace {

struct flock inUseRange(short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(kInUseLockByte);
  fl.l_len = 1;
  return fl;
}

}  // namespace

FileInUse::FileInUse(const std::filesystem::path& file) {
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  struct flock fl = inUseRange(F_RDLCK);
  if (fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FileInUse::~FileInUse() {
  if (fd_ >= 0) ::close(fd_);
}

bool fileInUse(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Asking about a write lock reports any holder, shared or exclusive.
  struct flock fl = inUseRange(F_WRLCK);
  bool used = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return used;
}

}  // namespace zatrax::platform
