/*
 * Checks start-up and quit from the outside: a test plants tables and files in a program folder,
 * queues answers for the dialogs, calls the app functions and reads back settings, files and the
 * transcript of interface calls. Tables and answers have to be in place before app::run, because
 * that one call covers the start, the notice about changes and the quit action. The context, the
 * folder and the scripted interface library come from the base fixture and are shared by all steps
 * of a test. The last test goes the other way and expects app::prepare to stop by exception with
 * the folder untouched.
 */
#include <filesystem>
#include <fstream>

#include "app/routines.h"
#include "app/startup.h"
#include "platform/dbf_table.h"
#include "platform/file_use.h"
#include "release/release.h"
#include "support/program_folder.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace zatrax;

namespace {

// Shorthand for the two tables that steer a run. The backup date is a fixed literal, so it counts
// as today only while the fixture's clock stands on 15 March 2024.
class StartupTest : public test::ProgramFolderTest {
 protected:
  // The backup reminder at quit stays silent: a copy was made today.
  void backupMadeToday() { fill("DATEZIP.DB", {{{"DATEZIP", "20240315"}}}); }
  // Two versions in file order: record 0 already read ("+"), record 1 not yet (blank). One unread
  // record is enough to raise the notice, and the read one shows that a later run leaves its mark
  // alone.
  void unreadNews() {
    fill("WILLDELT.DB", {{{"VERSIA", "Версия    4.00403"}, {"TEXT", "Старое."}, {"READDELT", "+"}},
                         {{"VERSIA", "Версия    4.00405"}, {"TEXT", "Новый отчет."}, {"READDELT", " "}}});
  }
  // The index is zero-based. A blank mark comes back as an empty string, so unread is compared
  // with "" although a space was stored.
  std::string marker(std::size_t record) { return read("WILLDELT.DB").at(record).at("READDELT"); }
  // Folder settings are compared as text and end in a separator, so the platform's own one is
  // needed: a backslash on Windows, a slash elsewhere.
  std::string sep() const { return std::string(1, fs::path::preferred_separator); }
};

// Calls no app function itself: the values are those the fixture's set-up has already left in the
// context.
TEST_F(StartupTest, SettingsAfterStartUp) {
  const auto& s = ctx->settings;
  EXPECT_EQ(s.text("IndexExt"), "CDX");
  EXPECT_EQ(s.text("PATHDB"), (dir / "DB").string() + sep());
  EXPECT_EQ(s.text("PATHNEWS"), s.text("PATHDB"));
  EXPECT_EQ(s.text("PATHHELP"), s.text("PATHDB"));
  EXPECT_EQ(s.text("PATHTMP"), (dir / "TEMP").string() + sep());
  EXPECT_EQ(s.text("PATHTMP"), s.text("PATHTEMP"));
  EXPECT_EQ(s.text("PATHZIP"), (dir / "ZIP").string() + sep());
  EXPECT_TRUE(s.logical("SVEDREAD"));
  EXPECT_TRUE(s.logical("IDZIP"));
  EXPECT_EQ(s.text("IDHELP"), "ID000");
  // Tests just that an action is attached; calling it here would start whatever it does.
  EXPECT_TRUE(static_cast<bool>(s.get("BLOCKQUIT").action));
  // Names are case-insensitive.
  EXPECT_EQ(s.text("indexext"), "CDX");
  EXPECT_TRUE(s.get("SvedRead").logical);

  // One setting may hold a list of mixed items, each read through the member that fits its kind:
  // text at 1 and 4, numbers at 5 and 6. The size is asserted first because the indexing below
  // relies on it.
  const auto& sprint = s.get("SPRINT");
  ASSERT_EQ(sprint.items.size(), 10u);
  EXPECT_EQ(sprint.items[1].text, "+");
  EXPECT_EQ(sprint.items[4].text, "P");
  EXPECT_EQ(sprint.items[5].number, 7);
  EXPECT_EQ(sprint.items[6].number, 1.5);

  // Three colour parts, 0, 124 and 178, which are 00, 7C and B2 in hexadecimal. The main window's
  // background, 0x007CB2, is checked against the same colour in the screen test.
  const auto& bg = s.get("MyColorBG1");
  ASSERT_EQ(bg.items.size(), 3u);
  EXPECT_EQ(bg.items[0].number, 0);
  EXPECT_EQ(bg.items[1].number, 124);
  EXPECT_EQ(bg.items[2].number, 178);
  EXPECT_EQ(s.number("YEARTHISPROGRAMM"), 2024);
}

// VERSIA both returns the four lines and stores them as settings, so each is checked in both
// places.
TEST_F(StartupTest, VersionRecordFillsTheVersionSettings) {
  auto v = app::VERSIA(*ctx);
  ASSERT_EQ(v.size(), 4u);
  // This release's lines (their layout: tests/release).
  EXPECT_EQ(v[0], release::versionLine());
  EXPECT_EQ(v[1], release::dateLine());
  EXPECT_EQ(v[2], release::timeLine());
  // The program name is held in code page 866 and has to be converted before it can equal a
  // literal of this source. The comparison with ANAMETHISPROG below needs no conversion, since
  // both sides are in the same encoding.
  EXPECT_EQ(platform::fromCp866(v[3]), "Фактические расходы");
  EXPECT_EQ(ctx->settings.text("AVERSTHISPROG"), v[0]);
  EXPECT_EQ(ctx->settings.text("ADATETHISPROG"), v[1]);
  EXPECT_EQ(ctx->settings.text("ATIMETHISPROG"), v[2]);
  EXPECT_EQ(ctx->settings.text("ANAMETHISPROG"), v[3]);
}

// Runs prepare twice on one context: first with the folders gone, then with them present and TEMP
// holding a file and a sub-folder. The second call must therefore accept folders that already
// exist.
TEST_F(StartupTest, MissingTempAndZipAreCreatedAndTempIsEmptied) {
  fs::remove_all(dir / "TEMP");
  fs::remove_all(dir / "ZIP");
  app::prepare(*ctx);
  EXPECT_TRUE(fs::is_directory(dir / "TEMP"));
  EXPECT_TRUE(fs::is_directory(dir / "ZIP"));

  std::ofstream(dir / "TEMP" / "OLD.TXT") << "x";
  fs::create_directory(dir / "TEMP" / "SUB");
  app::prepare(*ctx);
  EXPECT_FALSE(fs::exists(dir / "TEMP" / "OLD.TXT"));
  EXPECT_TRUE(fs::is_directory(dir / "TEMP" / "SUB")) << "sub-folders are not files of TEMP";
}

// Emptying the folder has to skip what it cannot have for itself and still go on to the rest: two
// files are held, and the third must go in the same pass.
TEST_F(StartupTest, EmptyingTempLeavesWorkFilesInUseElsewhere) {
  auto tmp = ctx->pathTmp();
  platform::Table::create(tmp / "R1234567.DB", {platform::charField("A", 3)});
  std::ofstream(tmp / "R7654321.TXT") << "отчет";
  std::ofstream(tmp / "R0000000.TXT") << "брошен";
  {
    // Another workstation: its extract table open, its report shown in the viewer.
    auto extract = platform::Table::open(tmp / "R1234567.DB", platform::OpenMode::Shared);
    platform::FileInUse shown(tmp / "R7654321.TXT");
    // Without the hold, the report's survival below would say nothing about files in use, so the
    // test stops here.
    ASSERT_TRUE(shown.held());
    app::emptyFolder(tmp);
    EXPECT_TRUE(fs::exists(tmp / "R1234567.DB"));
    EXPECT_TRUE(fs::exists(tmp / "R7654321.TXT"));
    EXPECT_FALSE(fs::exists(tmp / "R0000000.TXT"));
  }
  // Leaving the block released the table and the report, so the same call now removes both.
  app::emptyFolder(tmp);
  EXPECT_TRUE(tempFiles().empty());
}

struct ScreenCase {
  int width, height;
  bool complains;
};

// Joins the start-up fixture with a parameter, which TEST_P needs in order to call GetParam.
class ScreenCheckTest : public StartupTest, public ::testing::WithParamInterface<ScreenCase> {};

// The limit is a width of 1024, whatever the text of the box says about height: 1023 x 768
// complains, while 1024 x 600 passes although it is lower than 768.
TEST_P(ScreenCheckTest, OnlyTheWidthIsChecked) {
  auto c = GetParam();
  // The size is read during the run, so it has to be set before it.
  lib.screen = {c.width, c.height};
  backupMadeToday();
  app::run(*ctx);
  auto boxes = calls("ERRORBOX");
  if (c.complains) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["lines"], json({std::to_string(c.width) + " x " + std::to_string(c.height),
                                       "Разрешение экрана не соответствует минимально допустимому!",
                                       "Программа адаптирована на минимально допустимое - 1024 x 768", "и выше!"}));
    EXPECT_EQ(calls("desktopSize").size(), 2u) << "the size is read again after the box";
  } else {
    EXPECT_TRUE(boxes.empty());
  }
  // Start-up goes on either way: the main window and the menu follow.
  ASSERT_EQ(calls("MADEMAINWIN").size(), 1u);
  EXPECT_EQ(calls("MADEMAINWIN")[0]["title"], "Vetrol: Фактические расходы");
  // The same colour as MyColorBG1: 0, 124, 178.
  EXPECT_EQ(calls("MADEMAINWIN")[0]["background"], 0x007CB2);
  EXPECT_EQ(calls("MAKEMENU").size(), 1u);
  // The real size is kept even when it is below the minimum: at 800 x 600 the items are 800 and
  // 600, not 1024 and 768.
  const auto& size = ctx->settings.get("mainasize");
  ASSERT_EQ(size.items.size(), 2u);
  EXPECT_EQ(size.items[0].number, c.width);
  EXPECT_EQ(size.items[1].number, c.height);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenCheckTest,
                         ::testing::Values(ScreenCase{800, 600, true}, ScreenCase{1023, 768, true},
                                           ScreenCase{1024, 600, false}, ScreenCase{1920, 1080, false}),
                         [](const auto& info) {
                           // Joined by a letter because GoogleTest accepts only letters, digits
                           // and underscores in these names, for example 1024x600.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Compares the whole transcript, so an extra box fails the test as surely as a wrong order. That
// is why the backup date is planted and no news is left unread.
TEST_F(StartupTest, StartUpRunsInItsOrder) {
  backupMadeToday();
  app::run(*ctx);
  std::vector<std::string> order;
  for (const auto& c : lib.transcript()) order.push_back(c["call"]);
  EXPECT_EQ(order, (std::vector<std::string>{"STARTLOGO", "desktopSize", "MADEMAINWIN", "MAKEMENU"}));
  json menus = calls("MAKEMENU").at(0)["menus"];
  ASSERT_EQ(menus.size(), 5u);
  EXPECT_EQ(menus[0]["title"], "Данные");
  EXPECT_EQ(menus[4]["title"], "Новая папка");
}

TEST_F(StartupTest, NoticeAnsweredLaterLeavesTheNewsUnread) {
  unreadNews();
  backupMadeToday();
  // Buttons are counted from 1, so 2 is "Смотреть позже".
  answer({{"ALERTBOX", 2}});
  app::run(*ctx);
  // No queued answer is left over, which means the notice really was shown and took its answer.
  EXPECT_FALSE(lib.hasSteps());
  auto tones = calls("TONE");
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_EQ(tones[0]["hz"], 1000);
  EXPECT_EQ(tones[0]["duration"], 5);
  EXPECT_EQ(tones[1]["hz"], 700);
  EXPECT_EQ(tones[1]["duration"], 1);
  EXPECT_EQ(tones[2]["hz"], 600);
  EXPECT_EQ(tones[2]["duration"], 1);
  EXPECT_EQ(calls("WARNING").size(), 1u);
  auto box = calls("ALERTBOX").at(0);
  EXPECT_EQ(box["title"], "Установлена новая версия программы!");
  EXPECT_EQ(box["lines"], json({"Смотри изменения в меню \"Файл\", \"Сведения об изменениях\""}));
  EXPECT_EQ(box["buttons"], json({"Смотреть сейчас", "Смотреть позже"}));
  EXPECT_TRUE(calls("TEXTEDIT").empty());
  // Start-up left this true; the unread record together with the answer "later" turns it false,
  // and the quit action then leaves the mark blank.
  EXPECT_FALSE(ctx->settings.logical("SVEDREAD"));
  EXPECT_EQ(marker(1), "") << "the quit action wrote nothing";
  EXPECT_EQ(marker(0), "+");
}

// The counterpart of the previous test: button 1 opens the news, SVEDREAD stays true at the end,
// and the quit action inside the same run writes "+" to the unread record.
TEST_F(StartupTest, NoticeAnsweredNowShowsTheNewsAndQuitMarksThemRead) {
  unreadNews();
  backupMadeToday();
  answer({{"ALERTBOX", 1}});
  app::run(*ctx);
  auto shown = calls("TEXTEDIT");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["title"], "Сведения об изменениях");
  std::string text = shown[0]["text"];
  EXPECT_NE(text.find("Версия    4.00405"), std::string::npos);
  EXPECT_NE(text.find("Новый отчет."), std::string::npos);
  // Versions appear in table order, the older first. A missing old text would fail here too, since
  // npos is the largest value of its type.
  EXPECT_LT(text.find("Старое."), text.find("Новый отчет."));
  EXPECT_TRUE(ctx->settings.logical("SVEDREAD"));
  EXPECT_EQ(marker(1), "+");
  EXPECT_TRUE(tempFiles().empty()) << "the news file went with TEMP";
}

// With each record marked "+", neither the box nor the tones that go with it may appear.
TEST_F(StartupTest, ReadNewsGiveNoNotice) {
  fill("WILLDELT.DB", {{{"VERSIA", "Версия    4.00405"}, {"TEXT", "Прочитано."}, {"READDELT", "+"}}});
  backupMadeToday();
  app::run(*ctx);
  EXPECT_TRUE(calls("ALERTBOX").empty());
  EXPECT_TRUE(calls("TONE").empty());
  EXPECT_TRUE(ctx->settings.logical("SVEDREAD"));
}

TEST_F(StartupTest, QuitActionEmptiesTemp) {
  backupMadeToday();
  std::ofstream(ctx->pathTmp() / "R1111111.TXT") << "x";
  // Runs the quit routine by its name, without a start before it, so the file can have been
  // removed by that routine alone.
  run("QUIT");
  EXPECT_TRUE(tempFiles().empty());
}

}  // namespace

namespace {

// A folder on a server whose server cannot be had: the start stops, saying why, before
// it writes anything into the folder (its tables are the stale copy of the move).
TEST_F(StartupTest, AFolderOnAServerThatCannotBeReachedIsNotOpenedOnItsStaleTables) {
  fill("FACT.DB", {{{"YEAR", "2024"}, {"SUMMA", "5.00"}}});
  // Port 1 on the local machine is expected to have no database behind it, and the timeout bounds
  // the wait if the attempt does not fail at once.
  std::ofstream(db("SERVER.CFG")) << "host=127.0.0.1 port=1 dbname=zatrax connect_timeout=5\n";
  // A start that went on would have to make this missing table again, so its absence afterwards
  // shows that the stop came first.
  fs::remove(db("KOD.DB"));
  // A completed prepare empties TEMP, so this file serves as a second sign of how far the start
  // got.
  std::ofstream(ctx->pathTmp() / "left.txt") << "x";
  const std::string fact = test::readFile(db("FACT.DB"));
  // Drops the calls recorded so far, so that exactly one box can be expected from this prepare.
  lib.clearTranscript();
  EXPECT_THROW(app::prepare(*ctx), app::StartStopped);
  auto boxes = calls("ERRORBOX");
  ASSERT_EQ(boxes.size(), 1u);
  // The box names the server as host:port/dbname, put together from the three entries of
  // SERVER.CFG.
  EXPECT_EQ(boxes[0]["lines"].at(0), "Сервер базы данных 127.0.0.1:1/zatrax недоступен:");
  EXPECT_EQ(test::readFile(db("FACT.DB")), fact);
  EXPECT_FALSE(fs::exists(db("KOD.DB"))) << "no table is made in such a folder";
  EXPECT_TRUE(fs::exists(ctx->pathTmp() / "left.txt"));

  // Opening the stream truncates the file, so this line replaces the earlier settings. A password
  // written there stops the start as well, with a box of its own.
  std::ofstream(db("SERVER.CFG")) << "host=office-db password=secret\n";
  lib.clearTranscript();
  EXPECT_THROW(app::prepare(*ctx), app::StartStopped);
  EXPECT_NE(calls("ERRORBOX").at(0).dump().find("записан пароль"), std::string::npos) << calls("ERRORBOX").at(0);
}

}  // namespace
