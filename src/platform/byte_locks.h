#pragma once
// Open-file-description locks on byte ranges: a lock belongs to one open file, not to
// the process, so two opens in one program lock each other out like two programs, and
// a lock says across machines which open file holds it. The tables lock this way, and
// so do the announcements of running copies, through platform/open_file.h. The POSIX
// pieces of the platform call it with fcntl's lock types.
#include <sys/types.h>

namespace zatrax::platform {

/// Takes (or, with F_UNLCK, drops) a lock of `type` on `len` bytes from `start` (0: to
/// the end of any file); `wait` blocks until it is free. False when it could not be
/// had (errno says why).
bool lockBytes(int fd, short type, off_t start, off_t len, bool wait);

/// True when another open file holds a lock on the range that conflicts with `type`.
bool rangeLockedByOther(int fd, short type, off_t start, off_t len);

/// True when another open file holds any lock, shared or exclusive, on the byte.
bool heldByOther(int fd, off_t byte);

}  // namespace zatrax::platform
