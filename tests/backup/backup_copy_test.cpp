// The copy of the day: its folder, its archive, the date it records, and every way it fails.
#include <fstream>

#include "backup/backup_fixture.h"
#include "backup/data_archive.h"
#include "platform/dbf_table.h"
#include "platform/disk_tools.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace zatrax::test {
namespace {

// Runs the copy routine against a program folder with a fixed date and scripted answers to its
// dialogs, then checks what was shown, what lies on disk and which date was recorded. Each test
// sets the day and the answers before the run, and reads the recorded calls afterwards. Those
// calls accumulate, so tests that count them over several rounds clear the transcript in between.
// Failures are provoked with dangling links, a file size limit and a table held open elsewhere.
void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}


TEST_F(BackupTest, CopyIsMadeInTheDayFolderWithEveryDataFileAndItsDate) {
  today(2010, 2, 1);
  // Two of these four files match the data masks and two do not, so the listing below shows both
  // that data is taken and that the rest is left out.
  writeBytes(db("ERRORS.LOG"), "log\n");
  writeBytes(db("FACT.DBK"), "sorted\n");
  writeBytes(db("NOTES.TXT"), "not data\n");
  writeBytes(db("ZATRAX.mht"), "help\n");
  // The answers follow the order of the dialogs: make the copy, save a further one, then cancel
  // the file dialog with null.
  answer(ordered_json::array({{{"SMENU", 1}}, {{"ALERTBOX", 1}}, {{"GETFILENAME", nullptr}}}));
  run("MADEZIPHDD");

  auto info = calls("MADEINFORM");
  // One window comes before the work and one after it. The cancelled save adds no third.
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info[0]["lines"], ordered_json::array({"Создание архива (на HDD) на 01.02.2010.", "",
                                                   "ВНИМАНИЕ! Если вы работаете в сети - все рабочие станции (кроме",
                                                   "вашей) должны выйти из программы и не работать с ней во время",
                                                   "всей процедуры архивации (создания резервной копии)!"}));
  EXPECT_EQ(info[1]["lines"], ordered_json::array({"Резервная копия данных на 01.02.2010 создана!"}));
  auto menu = calls("SMENU");
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0]["title"], "Создание архивной копии программы");
  EXPECT_EQ(menu[0]["list"],
            ordered_json::array({"Создать архивную копию программы", "Отказаться от создания архивной копии"}));
  // The further copy is asked for first, then offered away from ZIP (a removable medium
  // or the home folder) under the copy's date.
  auto ask = calls("ALERTBOX");
  ASSERT_EQ(ask.size(), 1u);
  EXPECT_EQ(ask[0]["lines"], ordered_json::array({"Сохранить ещё одну копию на другой диск (флешку)?"}));
  EXPECT_EQ(ask[0]["buttons"], ordered_json::array({"Сохранить", "Не сохранять"}));
  auto save = calls("GETFILENAME");
  ASSERT_EQ(save.size(), 1u);
  EXPECT_EQ(save[0]["title"], "Сохранить как");
  fs::path offered = save[0]["path"].get<std::string>();
  EXPECT_EQ(offered.filename(), "ZATRAX_01-02-2010.ZIP");
  EXPECT_NE(offered.parent_path(), copyFolder("01-02-2010"));
  EXPECT_TRUE(fs::is_directory(offered.parent_path())) << offered;
  EXPECT_TRUE(calls("ERRORBOX").empty());

  EXPECT_EQ(platform::listFolder(copyFolder("01-02-2010")), std::vector<std::string>{"ZATRAX.ZIP"});
  int status = -1;
  // An outside tool tests the archive, so a mistake shared by the program's own writer and reader
  // cannot hide.
  shell("unzip -tq " + shellQuoted(archive("01-02-2010")) + " >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 0) << "unzip -t refused the archive";
  // Every *.DB* file, then every *.LOG* file, each under its bare name; nothing else.
  std::vector<std::string> expected;
  for (const auto& name : platform::filesByMask(ctx->pathDb(), "*.DB*")) expected.push_back(name);
  expected.push_back("ERRORS.LOG");
  EXPECT_EQ(unzipNames(archive("01-02-2010")), expected);
  // The expected list comes from filesByMask itself. This makes sure the list really contains the
  // sorted copy, since a mask that missed it would shorten both sides alike.
  EXPECT_NE(std::find(expected.begin(), expected.end(), "FACT.DBK"), expected.end());
  EXPECT_EQ(unzipData(archive("01-02-2010"), "FACT.DB"), factBytes());
  EXPECT_EQ(backupDates(), std::vector<std::string>{"01.02.2010"});
}

TEST_F(BackupTest, DeclinedQuestionMakesNoCopy) {
  // 2 is the menu's refusal line and 0 picks no line at all; both must end before the folder, the
  // date and the further copy.
  for (int choice : {2, 0}) {
    today(2010, 2, 1);
    answer({{"SMENU", choice}});
    run("MADEZIPHDD");
    EXPECT_FALSE(fs::exists(copyFolder("01-02-2010"))) << "choice " << choice;
    EXPECT_TRUE(backupDates().empty());
    EXPECT_TRUE(calls("GETFILENAME").empty());
    EXPECT_TRUE(calls("ALERTBOX").empty());
  }
}

TEST_F(BackupTest, SecondCopyOfTheDayHoldsTheCurrentData) {
  factHolds(dataA);
  copyOn(2010, 2, 1);
  std::string first = unzipData(archive("01-02-2010"), "FACT.DB");
  // The second copy replaces the day folder as a whole, so a stray file inside it must disappear.
  writeBytes(copyFolder("01-02-2010") / "STRAY.TXT", "left from before");
  factHolds(dataB);
  copyOn(2010, 2, 1);
  EXPECT_EQ(platform::listFolder(copyFolder("01-02-2010")), std::vector<std::string>{"ZATRAX.ZIP"});
  std::string second = unzipData(archive("01-02-2010"), "FACT.DB");
  EXPECT_EQ(second, factBytes());
  // dataB has one record more than dataA. Without this check, a factHolds that changed nothing
  // would let the test pass with the first archive still in place.
  EXPECT_NE(second, first);
}

TEST_F(BackupTest, CopyWithoutQuestionStillShowsItsWindowsAndSaveDialog) {
  today(2009, 3, 5);
  answer(ordered_json::array({{{"ALERTBOX", 1}}, {{"GETFILENAME", nullptr}}}));
  // The argument 1 skips the opening menu, which is why no SMENU answer is prepared.
  run("MADEZIPHDD", 1);
  EXPECT_TRUE(calls("SMENU").empty());
  EXPECT_EQ(calls("MADEINFORM").size(), 2u);
  EXPECT_EQ(calls("GETFILENAME").size(), 1u);
  EXPECT_TRUE(fs::exists(archive("05-03-2009")));
}

// A copy that cannot be written completely is no copy: message, no folder, old date.
class FailedCopyTest : public BackupTest, public ::testing::WithParamInterface<int> {};

TEST_P(FailedCopyTest, FailedCopyLeavesNoFolderAndTheOldDate) {
  // An earlier date is put in first, so that a failed copy can be seen to leave it alone instead
  // of merely leaving the table empty.
  fill("DATEZIP.DB", {{{"DATEZIP", "20100120"}}});
  today(2010, 2, 1);
  bool limit = GetParam() == 1;
  if (GetParam() == 0) {
    // A data file that cannot be read.
    fs::create_symlink(dir / "nowhere" / "GONE.DB", db("BROKEN.DB"));
  } else {
    // A disk that fills up while the archive is written.
    writeBytes(db("BIG.DBF"), randomBytes(512 * 1024));
  }
  // Only the opening menu is answered, because a failed copy must not go on to offer a further
  // one.
  answer({{"SMENU", 1}});
  // The 512 KiB of incompressible data cannot fit in an archive limited to 128 KiB, so writing
  // breaks off partway.
  if (limit) runOnAFullDisk("MADEZIPHDD", 128 * 1024);
  else run("MADEZIPHDD");
  auto errors = calls("ERRORBOX");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["lines"], ordered_json::array({"Ошибка создания архива!"}));
  EXPECT_FALSE(fs::exists(copyFolder("01-02-2010")));
  // The whole ZIP folder is listed, so a half-written copy under some temporary name would be
  // caught as well.
  EXPECT_EQ(platform::listFolder(ctx->pathZip()), std::vector<std::string>{});
  EXPECT_EQ(backupDates(), std::vector<std::string>{"20.01.2010"});
  EXPECT_EQ(calls("MADEINFORM").size(), 1u) << "no success window";
  EXPECT_TRUE(calls("GETFILENAME").empty());
}

INSTANTIATE_TEST_SUITE_P(UnreadableFileAndFullDisk, FailedCopyTest, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param ? "FullDisk" : "UnreadableFile"); });

// Holds only if the new archive is finished before the old one is replaced. Writing straight into
// the day folder would destroy the good copy when the dangling link stops the work.
TEST_F(BackupTest, FailedSecondCopyKeepsTheEarlierCopyOfTheDay) {
  copyOn(2010, 2, 1);
  std::string before = readFile(archive("01-02-2010"));
  fs::create_symlink(dir / "nowhere" / "GONE.DB", db("BROKEN.DB"));
  answer({{"SMENU", 1}});
  run("MADEZIPHDD");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(readFile(archive("01-02-2010")), before);
  EXPECT_EQ(platform::listFolder(copyFolder("01-02-2010")), std::vector<std::string>{"ZATRAX.ZIP"});
}

TEST_F(BackupTest, DateTableInUseLeavesTheCopyWithoutItsDate) {
  fill("DATEZIP.DB", {{{"DATEZIP", "20100120"}}});
  today(2010, 2, 1);
  {
    // The exclusive hold keeps the copy routine from recording its date. The inner block releases
    // it before backupDates reads the table.
    auto other = platform::Table::open(db("DATEZIP.DB"), platform::OpenMode::Exclusive);
    answer(ordered_json::array({{{"SMENU", 1}}, {{"ALERTBOX", 2}}}));
    run("MADEZIPHDD");
  }
  // The archive itself is good, so the unrecorded date is not reported as an error; the old date
  // simply stays.
  EXPECT_TRUE(calls("ERRORBOX").empty());
  EXPECT_TRUE(fs::exists(archive("01-02-2010")));
  EXPECT_EQ(backupDates(), std::vector<std::string>{"20.01.2010"});
}

TEST_F(BackupTest, SaveAsCopiesTheArchiveOrSaysItCouldNot) {
  fs::create_directories(dir / "FLASH");
  struct Case {
    fs::path chosen;
    fs::path written;  // empty: the copy cannot be made
  };
  // A full file name is used as given, a folder gets the dated name added, and a path in a missing
  // folder fails.
  for (const Case& c : {Case{dir / "FLASH" / "my copy.zip", dir / "FLASH" / "my copy.zip"},
                        Case{dir / "FLASH", dir / "FLASH" / "ZATRAX_01-02-2010.ZIP"},
                        Case{dir / "NO SUCH FOLDER" / "x.zip", {}}}) {
    lib.clearTranscript();
    today(2010, 2, 1);
    answer(ordered_json::array({{{"SMENU", 1}}, {{"ALERTBOX", 1}}, {{"GETFILENAME", c.chosen.string()}}}));
    run("MADEZIPHDD");
    // The day's own copy and its date stand in every round, even when the further copy cannot be
    // saved.
    ASSERT_TRUE(fs::exists(archive("01-02-2010")));
    EXPECT_EQ(backupDates(), std::vector<std::string>{"01.02.2010"});
    if (c.written.empty()) {
      auto errors = calls("ERRORBOX");
      ASSERT_EQ(errors.size(), 1u) << c.chosen;
      EXPECT_EQ(errors[0]["lines"][0], "Не удалось сохранить копию архива в файл");
      // The missing folder must not be created just to make the save succeed.
      EXPECT_FALSE(fs::exists(c.chosen.parent_path()));
    } else {
      EXPECT_TRUE(calls("ERRORBOX").empty()) << c.chosen;
      EXPECT_EQ(readFile(c.written), readFile(archive("01-02-2010")));
      // The save is confirmed with the file's name.
      auto info = calls("MADEINFORM");
      // The notice, the success window and the confirmation of the further copy.
      ASSERT_EQ(info.size(), 3u);
      EXPECT_EQ(info[2]["lines"], ordered_json::array({"Копия архива сохранена в файл", c.written.string()}));
    }
  }
  // The temporary files of the copy never stay behind.
  EXPECT_EQ(platform::listFolder(dir / "FLASH"), (std::vector<std::string>{"ZATRAX_01-02-2010.ZIP", "my copy.zip"}));
}

// Copies on one flash drive do not replace each other: each is offered under its own
// date in the folder the last one went to, while that folder is still there; a copy
// chosen with "Другая копия..." is looked for there too.
TEST_F(BackupTest, AFurtherCopyIsOfferedUnderItsDateWhereTheLastOneWent) {
  fs::create_directories(dir / "FLASH");
  today(2010, 2, 1);
  answer(ordered_json::array({{{"SMENU", 1}}, {{"ALERTBOX", 1}}, {{"GETFILENAME", (dir / "FLASH").string()}}}));
  run("MADEZIPHDD");
  ASSERT_TRUE(fs::exists(dir / "FLASH" / "ZATRAX_01-02-2010.ZIP"));

  const struct {
    unsigned day;
    bool flashThere;
  } cases[] = {{2, true}, {3, false}};
  for (const auto& c : cases) {
    // Renaming the folder stands for the drive being unplugged: the remembered path no longer
    // exists, so another place must be offered.
    if (!c.flashThere) fs::rename(dir / "FLASH", dir / "FLASH-TAKEN-OUT");
    lib.clearTranscript();
    today(2010, 2, c.day);
    // The dialog is cancelled here, which must not forget the folder: REZIP below still looks in
    // FLASH on day 2.
    answer(ordered_json::array({{{"SMENU", 1}}, {{"ALERTBOX", 1}}, {{"GETFILENAME", nullptr}}}));
    run("MADEZIPHDD");
    const fs::path offered = calls("GETFILENAME").at(0)["path"].get<std::string>();
    EXPECT_EQ(offered.filename(), "ZATRAX_0" + std::to_string(c.day) + "-02-2010.ZIP");
    EXPECT_EQ(offered.parent_path() == dir / "FLASH", c.flashThere) << offered;

    lib.clearTranscript();
    // "Другая копия..." stands after the copies of the days so far.
    answer(ordered_json::array({{{"SMENU", static_cast<int>(c.day) + 1}}, {{"GETFILENAME", nullptr}}}));
    run("REZIP");
    const fs::path looked = calls("GETFILENAME").at(0)["path"].get<std::string>();
    EXPECT_EQ(looked == dir / "FLASH", c.flashThere) << looked;
  }
}

// A further copy saved among the day copies is kept, but its folder is not offered again:
// it is on the same disk, and the restore's list would show it as a copy without a date.
TEST_F(BackupTest, AFurtherCopyPutIntoTheZipFolderIsNotOfferedThereAgain) {
  today(2010, 2, 1);
  // Choosing the ZIP folder itself saves the file there under its dated name, next to the day
  // folders.
  answer(ordered_json::array({{{"SMENU", 1}}, {{"ALERTBOX", 1}}, {{"GETFILENAME", ctx->pathZip().string()}}}));
  run("MADEZIPHDD");
  ASSERT_TRUE(fs::exists(ctx->pathZip() / "ZATRAX_01-02-2010.ZIP"));
  lib.clearTranscript();
  today(2010, 2, 2);
  answer(ordered_json::array({{{"SMENU", 1}}, {{"ALERTBOX", 1}}, {{"GETFILENAME", nullptr}}}));
  run("MADEZIPHDD");
  const fs::path offered = calls("GETFILENAME").at(0)["path"].get<std::string>();
  std::error_code ec;
  // Compares the folders themselves rather than their spelling, so the same folder written another
  // way is still recognised. With the error code given, a path that cannot be examined yields
  // false instead of an exception.
  EXPECT_FALSE(fs::equivalent(offered.parent_path(), ctx->pathZip(), ec)) << offered;
}

TEST_F(BackupTest, ButtonMenuOffersCopyAndRestore) {
  today(2010, 2, 1);
  // The button menu takes its answer as a list: button 1 leads to the copy, button 2 to the list
  // of copies to restore.
  answer(ordered_json::array({{{"BUTMENU", {1}}}, {{"SMENU", 1}}, {{"ALERTBOX", 2}}}));
  run("CREATEZIP");
  auto menu = calls("BUTMENU");
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0]["title"], "Архивация данных");
  EXPECT_EQ(menu[0]["buttons"], ordered_json::array({"Создание архивной копии данных программы",
                                                     "Восстановление данных из архивной копии"}));
  EXPECT_TRUE(fs::exists(archive("01-02-2010")));

  lib.clearTranscript();
  answer(ordered_json::array({{{"BUTMENU", {2}}}, {{"SMENU", 0}}}));
  run("CREATEZIP");
  ASSERT_EQ(calls("SMENU").size(), 1u);
  EXPECT_EQ(calls("SMENU")[0]["title"], "Имеющиеся архивные копии");
}

TEST(DataFiles, MasksTakeTablesSortedCopiesAndLogsOnly) {
  struct Case {
    const char* name;
    bool data;
  };
  // Characters after .DB or .LOG are free, so FACT.DBF and x.log1 count as data. The dot is
  // required, which rules out DB and FACTDB.
  for (const Case& c : {Case{"FACT.DB", true}, Case{"fact.db", true}, Case{"Kod.DBK", true},
                        Case{"ERR.LOG", true}, Case{"x.log1", true}, Case{"FACT.DBF", true},
                        Case{"ZATRAX.mht", false}, Case{"FACT", false}, Case{"DB", false},
                        Case{"README.TXT", false}, Case{"FACTDB", false}})
    EXPECT_EQ(backup::isDataFileName(c.name), c.data) << c.name;
}

}  // namespace
}  // namespace zatrax::test
