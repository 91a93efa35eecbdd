// Letting go of a replaced file later: its locks go at once, the file itself once the
// background thread closes it; a small or still named file is closed on the spot.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dbf_io.h"
#include "platform/late_release.h"
#include "platform/pause_points.h"
#include "temp_folder.h"

using namespace zatrax::platform;
using namespace zatrax::platform::dbf;
using zatrax::test::TempFolderTest;

namespace {

class LateReleaseTest : public TempFolderTest {};

bool open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// Waits (a while at most) for the descriptor to be closed by the background thread.
bool closedSoon(int fd) {
  for (int i = 0; i < 1000 && open(fd); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !open(fd);
}

// Holds the thread that lets go of a file until the test has seen the file still open;
// a release done on the spot never reaches it.
class ReleaseGate {
 public:
  ReleaseGate()
      : scope_([this](PausePoint p, const std::filesystem::path&) {
          if (p != PausePoint::LateRelease) return;
          std::unique_lock lock(m_);
          reached_ = true;
          cv_.notify_all();
          cv_.wait(lock, [this] { return opened_; });
        }) {}
  ~ReleaseGate() { open(); }
  bool reached() {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [this] { return reached_; });
  }
  void open() {
    std::lock_guard lock(m_);
    opened_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool reached_ = false;
  bool opened_ = false;
  PauseHookScope scope_;
};

TEST_F(LateReleaseTest, AReplacedLargeTableIsClosedLater) {
  writeBytes(file("T.DB"), std::string(9 << 20, 'x'));
  int held = ::open(file("T.DB").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_TRUE(lockRange(held, F_WRLCK, kOpenLockByte, 1));
  writeBytes(file("NEW.DB"), "new");
  ASSERT_EQ(::rename(file("NEW.DB").c_str(), file("T.DB").c_str()), 0);

  {
    ReleaseGate gate;
    releaseLater(held);
    ASSERT_TRUE(gate.reached()) << "let go of on a thread of its own";
    EXPECT_TRUE(open(held)) << "still open when the call is back";
    gate.open();
    EXPECT_TRUE(closedSoon(held));
  }
  EXPECT_EQ(bytes(file("T.DB")), "new");
}

TEST_F(LateReleaseTest, TheLockGoesBeforeTheFileDoes) {
  // Another description of the same file waits for the lock only as long as the holder
  // keeps it, not until the background thread closes the file.
  writeBytes(file("T.DB"), std::string(9 << 20, 'x'));
  int held = ::open(file("T.DB").c_str(), O_RDWR | O_CLOEXEC);
  int waiting = ::open(file("T.DB").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_GE(waiting, 0);
  ASSERT_TRUE(lockRange(held, F_WRLCK, kOpenLockByte, 1));
  ASSERT_FALSE(lockRange(waiting, F_WRLCK, kOpenLockByte, 1));
  ASSERT_EQ(::unlink(file("T.DB").c_str()), 0);
  ReleaseGate gate;
  releaseLater(held);
  ASSERT_TRUE(gate.reached());
  EXPECT_TRUE(open(held)) << "the file itself is not let go of yet";
  EXPECT_TRUE(lockRange(waiting, F_WRLCK, kOpenLockByte, 1));
  ::close(waiting);
  gate.open();
  EXPECT_TRUE(closedSoon(held));
}

TEST_F(LateReleaseTest, ASmallOrStillNamedFileIsClosedOnTheSpot) {
  writeBytes(file("SMALL.DB"), "small");
  writeBytes(file("BIG.DB"), std::string(9 << 20, 'x'));
  int small = holdFile(file("SMALL.DB"));
  int named = holdFile(file("BIG.DB"));
  ASSERT_GE(small, 0);
  ASSERT_GE(named, 0);
  ASSERT_EQ(::unlink(file("SMALL.DB").c_str()), 0);
  releaseLater(small);
  releaseLater(named);
  EXPECT_FALSE(open(small));
  EXPECT_FALSE(open(named));
  EXPECT_EQ(holdFile(file("NONE.DB")), -1);
  releaseLater(-1);
}

}  // namespace
