// The pieces of disk work several folders share: whole-file writes, mount points,
// folders compared, and the typed date.
#include <sys/stat.h>

#include <filesystem>

#include "platform/cp866.h"
#include "platform/date_text.h"
#include "platform/disk_tools.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace {

// Runs the shared disk helpers against real files in a temporary folder, and the text and date
// helpers on plain strings. The disk tests build a small set of files, folders or links, call one
// helper, then look at the disk again, so leftovers count as much as return values. The date cases
// come from a table that keeps apart two questions: whether the text has the form, and whether the
// calendar has the day.
class DiskToolsTest : public zatrax::test::TempFolderTest {};

TEST_F(DiskToolsTest, WriteSafelyReplacesTheWholeFileAndLeavesNoTemporaryOne) {
  const fs::path target = file("NEWS.DB");
  writeBytes(target, "an older and longer table");
  // The old text is 25 bytes and the new one 3, so writing over the start without cutting the file
  // would leave an old tail and fail the comparison.
  ASSERT_TRUE(writeFileSafely(target, "new", "~NEWS", ".TMP"));
  EXPECT_EQ(bytes(target), "new");
  // The whole listing is compared, so a leftover temporary file would show up as a second name.
  EXPECT_EQ(listFolder(dir), std::vector<std::string>{"NEWS.DB"});
}

TEST_F(DiskToolsTest, WriteSafelyKeepsTheTargetsPermissionsOnlyWhenAsked) {
  const fs::path kept = file("KEPT.DB"), fresh = file("FRESH.DB");
  for (const fs::path& p : {kept, fresh}) {
    writeBytes(p, "old");
    // Set explicitly because the umask may have taken these bits away when the file was created.
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_all | fs::perms::others_all);
  }
  ASSERT_TRUE(writeFileSafely(kept, "new", "~", ".TMP", Permissions::KeptFromTarget));
  ASSERT_TRUE(writeFileSafely(fresh, "new", "~", ".TMP"));
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::others_write, fs::perms::others_write)
      << "the others sharing the folder still write the table";
  EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::others_write, fs::perms::none);
}

TEST_F(DiskToolsTest, WriteSafelyIntoAMissingFolderFailsAndMakesNothing) {
  EXPECT_FALSE(writeFileSafely(dir / "NO" / "FILE.TXT", "x", "~", ".TMP"));
  EXPECT_TRUE(listFolder(dir).empty());
}

TEST_F(DiskToolsTest, MountPointsAreTheFoldersAndLinksSortedNotTheFiles) {
  fs::create_directory(file("usb-b"));
  fs::create_directory(file("usb-a"));
  writeBytes(file("note.txt"), "x");
  // The link's target does not exist, yet the link must be listed: an entry that is a link counts
  // without being followed.
  fs::create_symlink(dir / "nowhere", file("stale"));
  EXPECT_EQ(mountPointsIn(dir), (std::vector<fs::path>{file("stale"), file("usb-a"), file("usb-b")}));
  EXPECT_TRUE(mountPointsIn(dir / "missing").empty());
}

TEST_F(DiskToolsTest, UserMediaAreTheTwoPlacesOfTheDesktopAndNoneWithoutAName) {
  EXPECT_EQ(userMediaFolders("ivanova"),
            (std::vector<fs::path>{"/media/ivanova", "/run/media/ivanova"}));
  EXPECT_TRUE(userMediaFolders("").empty());
}

TEST_F(DiskToolsTest, SameFolderHoweverSpeltAndNeverForAMissingOne) {
  fs::create_directory(file("DB"));
  EXPECT_TRUE(sameFolder(dir / "DB", dir / "." / "DB" / ""));
  EXPECT_FALSE(sameFolder(dir / "DB", dir));
  // Equal spelling is not enough: the folder has to exist.
  EXPECT_FALSE(sameFolder(dir / "MISSING", dir / "MISSING"));
  EXPECT_FALSE(sameFolder("", ""));
  EXPECT_TRUE(isFolder(dir / "DB"));
  writeBytes(file("FILE"), "x");
  EXPECT_FALSE(isFolder(file("FILE")));
  EXPECT_FALSE(isFolder(file("MISSING")));
}

TEST(TrimRight, TrimsOnlyWhatItIsToldIsBlank) {
  // The length is given because a plain literal would end at the first NUL; the last of the 8
  // bytes is a blank, the only one trimmed by default.
  const std::string padded("ABC  \0\0 ", 8);
  EXPECT_EQ(trimRight(padded), std::string("ABC  \0\0", 7)) << "NUL bytes are text unless said otherwise";
  EXPECT_EQ(trimRight(padded, std::string_view(" \0", 2)), "ABC");
  EXPECT_EQ(trimRight("    "), "");
}

struct DateCase {
  const char* name;
  const char* text;
  bool form;      // read as D.M.Y at all
  bool calendar;  // and a date of the calendar
};

class DayMonthYearTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DayMonthYearTest, ReadsTheFormAndLeavesTheCalendarToTheCaller) {
  const DateCase& c = GetParam();
  const auto d = readDayMonthYear(c.text);
  ASSERT_EQ(d.has_value(), c.form);
  if (d) {
    // Checked only when the form was read: 31.02.2024 gives a value whose ok() is false, while
    // 05/03/2024 gives none.
    EXPECT_EQ(d->ok(), c.calendar);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DayMonthYearTest,
    ::testing::Values(DateCase{"Full", "05.03.2024", true, true}, DateCase{"ShortParts", "5.3.2024", true, true},
                      DateCase{"NoSuchDay", "31.02.2024", true, false},
                      DateCase{"MonthThirteen", "01.13.2024", true, false},
                      DateCase{"SomethingAfter", "05.03.2024x", false, false},
                      DateCase{"Slashes", "05/03/2024", false, false}, DateCase{"Empty", "", false, false},
                      DateCase{"YearOnly", "2024", false, false}),
    [](const ::testing::TestParamInfo<DateCase>& i) { return std::string(i.param.name); });

}  // namespace
