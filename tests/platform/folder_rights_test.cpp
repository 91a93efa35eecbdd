// What the user may do with a place, asked of the system right by right.
#include <filesystem>

#include "platform/folder_rights.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace {

class FolderRightsTest : public zatrax::test::TempFolderTest {};

TEST_F(FolderRightsTest, EachRightAskedIsNeeded) {
  constexpr Access kWork = Access::Read | Access::Write | Access::Enter;
  EXPECT_TRUE(userMay(dir, kWork));
  writeBytes(file("plain"), "data");
  fs::permissions(file("plain"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(userMay(file("plain"), Access::Read | Access::Write));
  // No execute bit at all: refused even to the administrator.
  EXPECT_FALSE(userMay(file("plain"), Access::Enter));
  EXPECT_FALSE(userMay(file("plain"), kWork));
  EXPECT_FALSE(userMay(file("missing"), Access::Read));
  EXPECT_FALSE(onReadOnlyFileSystem(dir));
  EXPECT_TRUE(onReadOnlyFileSystem(file("missing"))) << "what cannot be asked is not written to";
}

}  // namespace
