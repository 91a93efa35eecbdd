// Letting go of a replaced file later: its locks go at once, the file itself once the
// background thread closes it; a small or still named file is closed on the spot.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/dbf_io.h"
#include "platform/late_release.h"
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

TEST_F(LateReleaseTest, AReplacedLargeTableIsClosedLater) {
  writeBytes(file("T.DB"), std::string(9 << 20, 'x'));
  int held = ::open(file("T.DB").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_TRUE(lockRange(held, F_WRLCK, kOpenLockByte, 1));
  writeBytes(file("NEW.DB"), "new");
  ASSERT_EQ(::rename(file("NEW.DB").c_str(), file("T.DB").c_str()), 0);

  releaseLater(held);
  EXPECT_TRUE(closedSoon(held));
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
  releaseLater(held);
  EXPECT_TRUE(lockRange(waiting, F_WRLCK, kOpenLockByte, 1));
  ::close(waiting);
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
