#include "platform/late_release.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "platform/pause_points.h"

namespace zatrax::platform {

namespace {
// Below this the freeing takes no time worth a thread.
constexpr off_t kLargeFile = off_t{8} << 20;
}  // namespace

int holdFile(const std::filesystem::path& path) { return ::open(path.c_str(), O_PATH | O_CLOEXEC); }

void releaseLater(int fd) {
  if (fd < 0) return;
  // Whoever waits for the old file's lock learns at once that it was replaced.
  struct flock all {};
  all.l_type = F_UNLCK;
  all.l_whence = SEEK_SET;
  ::fcntl(fd, F_OFD_SETLK, &all);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_nlink == 0 && st.st_size >= kLargeFile) {
    try {
      std::thread([fd] {
        pauseAt(PausePoint::LateRelease);
        ::close(fd);
      }).detach();
      return;
    } catch (const std::system_error&) {
    }
  }
  ::close(fd);
}

}  // namespace zatrax::platform
