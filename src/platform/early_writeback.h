#pragma once
// Starting a new file's writing to disk while the rest of it is still being written,
// so that the flush at the end waits for the last part only instead of the whole file.
// Advice only: the flush still decides, and a file system without it ignores it.
#include <fcntl.h>

#include <cstdint>

namespace zatrax::platform {

/// The file's first `end` bytes are written and the disk was last started up to
/// `started`: starts it on what has gathered since, once that is a few megabytes.
inline void startWriteback(int fd, std::uint64_t& started, std::uint64_t end) {
  constexpr std::uint64_t kStep = 4 << 20;
  if (end < started + kStep) return;
  ::sync_file_range(fd, static_cast<off_t>(started), static_cast<off_t>(end - started), SYNC_FILE_RANGE_WRITE);
  started = end;
}

}  // namespace zatrax::platform
