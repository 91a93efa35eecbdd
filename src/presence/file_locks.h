#pragma once
// The few byte-range locks of the announcement files (open-file-description locks, like
// the tables', so that a lock says which open file holds it, across machines too).
namespace zatrax::presence {

/// Takes (or, with F_UNLCK, drops) a lock of `len` bytes from `start` (0: to the end of
/// any file); `wait` blocks until it is free. False when it could not be had.
bool lockBytes(int fd, short type, long start, long len, bool wait);
/// True when another open file holds a write lock on the byte.
bool heldByOther(int fd, long byte);

}  // namespace zatrax::presence
