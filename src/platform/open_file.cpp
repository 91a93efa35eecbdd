/*
 * Wraps one descriptor, which a move hands over and the destructor closes. The factories return an
 * empty optional when the open fails, so the other methods use the descriptor unchecked; a
 * moved-from object holds -1 and is fit only to be assigned to or destroyed. Reads and writes name
 * their offset and leave the file position alone.
 */
#include "platform/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/byte_locks.h"

namespace zatrax::platform {
namespace {

short lockType(LockKind kind) { return kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK; }

}  // namespace

std::optional<OpenFile> OpenFile::createNew(const std::filesystem::path& file, std::error_code& error) {
  error.clear();
  // O_EXCL makes the test for the name and the creation one step, so of several copies trying the
  // same name only one succeeds.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error.assign(errno, std::generic_category());
    return std::nullopt;
  }
  ::fchmod(fd, 0666);  // past the umask
  return OpenFile(fd);
}

std::optional<OpenFile> OpenFile::openForReading(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return OpenFile(fd);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    // Otherwise both objects would close the same descriptor.
    other.fd_ = -1;
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OpenFile::lock(LockKind kind, ByteRange bytes, LockWait wait, std::error_code& error) {
  error.clear();
  if (lockBytes(fd_, lockType(kind), static_cast<off_t>(bytes.start), static_cast<off_t>(bytes.length),
                wait == LockWait::Yes))
    return true;
  error.assign(errno, std::generic_category());
  return false;
}

bool OpenFile::lock(LockKind kind, ByteRange bytes, LockWait wait) {
  std::error_code ignored;
  return lock(kind, bytes, wait, ignored);
}

void OpenFile::unlock(ByteRange bytes) {
  lockBytes(fd_, F_UNLCK, static_cast<off_t>(bytes.start), static_cast<off_t>(bytes.length), false);
}

bool OpenFile::heldByOther(std::uint64_t byte) const { return platform::heldByOther(fd_, static_cast<off_t>(byte)); }

bool OpenFile::writeAt(std::uint64_t offset, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A short write goes on from here: 10 of 30 bytes done leaves 20 for offset + 10.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool OpenFile::resize(std::uint64_t size) { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

std::string OpenFile::readAll(std::size_t limit) const {
  std::string text;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    // The limit is tested before appending, so the text can pass it by up to a buffer: with a
    // limit of 5000 and full reads, a 10000-byte file gives 8192 bytes.
    if (n <= 0 || text.size() > limit) break;
    text.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

bool OpenFile::readAt(std::uint64_t offset, char* into, std::size_t length) const {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd_, into + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // 0 means the end of the file; `into` may be partly filled by then.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::uint64_t OpenFile::size() const {
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace zatrax::platform
