// A file made aside and given its name only if none is there: what is under the name
// already is never replaced.
#include <filesystem>

#include "platform/file_link.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace {

// Checks the three outcomes of linking a file under a second name: linked, name taken, and failed.
// Each test looks at the files afterwards as well as the result, since a refused link must leave
// both files as they were.
class FileLinkTest : public zatrax::test::TempFolderTest {};

TEST_F(FileLinkTest, AFreeNameIsGivenAndTheFileKeepsItsFirstName) {
  writeBytes(file("aside"), "made aside");
  std::error_code error;
  EXPECT_EQ(linkIfAbsent(file("aside"), file("NAME.DB"), error), LinkResult::Linked);
  EXPECT_FALSE(error);
  EXPECT_EQ(bytes(file("NAME.DB")), "made aside");
  // Equal bytes would also fit a copy; equivalence shows that both names lead to one file.
  EXPECT_TRUE(fs::equivalent(file("aside"), file("NAME.DB")));
}

TEST_F(FileLinkTest, ATakenNameKeepsWhatIsThere) {
  writeBytes(file("aside"), "made aside");
  writeBytes(file("NAME.DB"), "another's");
  std::error_code error;
  EXPECT_EQ(linkIfAbsent(file("aside"), file("NAME.DB"), error), LinkResult::NameTaken);
  EXPECT_EQ(bytes(file("NAME.DB")), "another's");
  EXPECT_EQ(bytes(file("aside")), "made aside");
}

TEST_F(FileLinkTest, AMissingFileFailsWithTheSystemsReason) {
  std::error_code error;
  EXPECT_EQ(linkIfAbsent(file("none"), file("NAME.DB"), error), LinkResult::Failed);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  // A failed call must not leave an empty file under the wanted name.
  EXPECT_FALSE(fs::exists(file("NAME.DB")));
}

}  // namespace
