/*
 * Sets, drops and queries byte-range locks through fcntl.
 */
#include "presence/file_locks.h"

#include <fcntl.h>

#include <cerrno>

namespace zatrax::presence {

bool lockBytes(int fd, short type, long start, long len, bool wait) {
  // The braces also zero l_pid, which the open-file-description commands require.
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  // A signal can interrupt the wait, which then starts again; any other error leaves errno for the
  // caller.
  while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool heldByOther(int fd, long byte) {
  struct flock fl {};
  // Asking for a read lock finds only write locks in conflict. When nothing conflicts, the kernel
  // sets l_type to F_UNLCK.
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

}  // namespace zatrax::presence
