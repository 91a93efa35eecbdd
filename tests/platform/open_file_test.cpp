// The open file the announcements of who is working are kept in: made only under a
// free name and open to every user, its bytes locked as the tables lock theirs, written
// in place and read back whole.
#include <sys/stat.h>

#include <filesystem>

#include "platform/file_use.h"
#include "platform/open_file.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace {

class OpenFileTest : public zatrax::test::TempFolderTest {};

TEST_F(OpenFileTest, CreateNewRefusesATakenNameAndLeavesThatFileAlone) {
  writeBytes(file("taken"), "someone's");
  std::error_code error;
  EXPECT_FALSE(OpenFile::createNew(file("taken"), error));
  EXPECT_EQ(error, std::errc::file_exists);
  EXPECT_EQ(bytes(file("taken")), "someone's");
}

TEST_F(OpenFileTest, ANewFileIsOpenToEveryUserWhateverTheUmask) {
  const mode_t before = ::umask(077);
  std::error_code error;
  auto made = OpenFile::createNew(file("new"), error);
  ::umask(before);
  ASSERT_TRUE(made) << error.message();
  EXPECT_EQ(fs::status(file("new")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
                fs::perms::others_read | fs::perms::others_write);
}

TEST_F(OpenFileTest, LocksOfTwoOpensInOneProgramExcludeEachOtherTillReleased) {
  std::error_code error;
  auto owner = OpenFile::createNew(file("f"), error);
  ASSERT_TRUE(owner);
  auto reader = OpenFile::openForReading(file("f"));
  ASSERT_TRUE(reader);
  ASSERT_TRUE(owner->lock(LockKind::Exclusive, {0, 1}, LockWait::No));
  EXPECT_TRUE(reader->heldByOther(0));
  EXPECT_FALSE(reader->heldByOther(1));
  EXPECT_FALSE(reader->lock(LockKind::Shared, {0, 0}, LockWait::No)) << "a range to the end takes in byte 0";
  EXPECT_TRUE(reader->lock(LockKind::Shared, {1, 0}, LockWait::No));
  EXPECT_FALSE(owner->lock(LockKind::Exclusive, {5, 1}, LockWait::No)) << "the reader shares bytes 1 on";
  reader->unlock({1, 0});
  EXPECT_TRUE(owner->lock(LockKind::Exclusive, {5, 1}, LockWait::No));
  owner.reset();
  EXPECT_FALSE(reader->heldByOther(0)) << "closing the file drops its locks";
}

// The same locks as the table engine's: a shared lock on the byte every open table
// locks makes the file in use for the engine's own check.
TEST_F(OpenFileTest, ItsLocksAreTheTablesLocks) {
  writeBytes(file("T.DB"), "table");
  auto open = OpenFile::openForReading(file("T.DB"));
  ASSERT_TRUE(open);
  EXPECT_FALSE(fileInUse(file("T.DB")));
  ASSERT_TRUE(open->lock(LockKind::Shared, {static_cast<std::uint64_t>(kInUseLockByte), 1}, LockWait::No));
  EXPECT_TRUE(fileInUse(file("T.DB")));
  open->unlock({static_cast<std::uint64_t>(kInUseLockByte), 1});
  EXPECT_FALSE(fileInUse(file("T.DB")));
}

TEST_F(OpenFileTest, AShorterTextWrittenInPlaceAndCutToSizeIsAllThatIsReadBack) {
  std::error_code error;
  auto f = OpenFile::createNew(file("who"), error);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->writeAt(0, "a much longer first text"));
  ASSERT_TRUE(f->writeAt(0, "short") && f->resize(5));
  EXPECT_EQ(f->readAll(1 << 20), "short");
  EXPECT_EQ(bytes(file("who")), "short");
  ASSERT_TRUE(f->writeAt(3, "RT!"));
  EXPECT_EQ(f->readAll(1 << 20), "shoRT!");
}

TEST_F(OpenFileTest, ReadingStopsSoonAfterTheLimit) {
  writeBytes(file("big"), std::string(100000, 'x'));
  auto f = OpenFile::openForReading(file("big"));
  ASSERT_TRUE(f);
  const std::string text = f->readAll(10000);
  EXPECT_GT(text.size(), 10000u);
  EXPECT_LT(text.size(), 20000u);
  EXPECT_EQ(f->readAll(1 << 20).size(), 100000u);
}

TEST_F(OpenFileTest, AMissingFileCannotBeOpenedForReading) {
  EXPECT_FALSE(OpenFile::openForReading(file("gone")));
}

}  // namespace
