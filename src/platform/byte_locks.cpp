/*
 * Wraps fcntl's open-file-description locks: one function takes or drops a lock, the others ask
 * about a range without locking it.
 */
#include "platform/byte_locks.h"

#include <fcntl.h>

#include <cerrno>

namespace zatrax::platform {

bool lockBytes(int fd, short type, off_t start, off_t len, bool wait) {
  // Zeroed because these lock commands require l_pid to be 0.
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  if (!wait) return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
  // A signal can break off the wait with EINTR; it then starts over.
  while (::fcntl(fd, F_OFD_SETLKW, &fl) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool rangeLockedByOther(int fd, short type, off_t start, off_t len) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  // The kernel sets the type to F_UNLCK when nothing conflicts.
  return fl.l_type != F_UNLCK;
}

// Asking about a write lock reports any holder, shared or exclusive.
bool heldByOther(int fd, off_t byte) { return rangeLockedByOther(fd, F_WRLCK, byte, 1); }

}  // namespace zatrax::platform
