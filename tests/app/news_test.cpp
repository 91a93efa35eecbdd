#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <random>
#include <memory>
#include <set>
#include <thread>

#include "app/news.h"
#include "app/startup.h"
#include "store/catalogue.h"
#include "platform/dbf_table.h"
#include "platform/pause_points.h"
#include "platform/peer_process.h"
#include "platform/rewrite_temp.h"
#include "support/program_folder.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace zatrax;

namespace {

class NewsTest : public test::ProgramFolderTest {};

// One table to mark: the markers put in, the markers expected back, and whether the file must keep
// its bytes. The expected values are as read back, so a blank put in as " " is listed in after as
// an empty string.
struct MarkerCase {
  std::vector<std::string> markers;  // READDELT of each record, in order
  std::vector<std::string> after;
  bool fileUntouched;
};

class WriteMarkerTest : public NewsTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(WriteMarkerTest, OnlyTheLastRecordIsMarked) {
  auto c = GetParam();
  std::vector<test::Row> rows;
  for (const auto& m : c.markers) rows.push_back({{"VERSIA", "4"}, {"TEXT", "т"}, {"READDELT", m}});
  fill("WILLDELT.DB", rows);
  // Taken after filling and before the run. Comparing whole files also covers the table header,
  // which a comparison of READDELT values would miss.
  std::string before = test::readFile(db("WILLDELT.DB"));
  run("WRITESVEDREAD");
  std::vector<std::string> now;
  for (const auto& r : read("WILLDELT.DB")) now.push_back(r.at("READDELT"));
  EXPECT_EQ(now, c.after);
  if (c.fileUntouched) EXPECT_EQ(test::readFile(db("WILLDELT.DB")), before);
  EXPECT_TRUE(lib.transcript().empty()) << "no message in any case";
}

// The name is picked by the position of the case, so this array and the Values list below must
// keep the same order and length. A seventh case without a seventh name would read past the array.
std::string markerCaseName(const ::testing::TestParamInfo<MarkerCase>& info) {
  static const char* const names[] = {"AlreadyMarked",       "OneUnread",         "ThreeUnread",
                                      "LastMarkedOtherwise", "LastAlreadyMarked", "NoRecords"};
  return names[info.index];
}

// Of three blank markers only the third becomes +. With "+" and "-" the last one is replaced,
// giving two pluses. With " " and "+" the last record is marked already, so the file is not
// touched although the first marker is blank.
INSTANTIATE_TEST_SUITE_P(
    Markers, WriteMarkerTest,
    ::testing::Values(MarkerCase{{"+"}, {"+"}, true}, MarkerCase{{" "}, {"+"}, false},
                      MarkerCase{{" ", " ", " "}, {"", "", "+"}, false}, MarkerCase{{"+", "-"}, {"+", "+"}, false},
                      MarkerCase{{" ", "+"}, {"", "+"}, true}, MarkerCase{{}, {}, true}),
    markerCaseName);

// A missing table is left missing: the action neither creates it nor shows a message.
TEST_F(NewsTest, WithoutTheNewsTableNothingHappens) {
  fs::remove(db("WILLDELT.DB"));
  run("WRITESVEDREAD");
  EXPECT_FALSE(fs::exists(db("WILLDELT.DB")));
  EXPECT_TRUE(lib.transcript().empty());
}

TEST_F(NewsTest, StartUpCountsTheNewsUnreadByTheLastMarker) {
  struct Case {
    std::vector<std::string> markers;
    bool read;
  };
  // "+" then " " is unread although the first record is marked, and " " then "+" is read although
  // the first is not. A table without records counts as read.
  for (const auto& c : std::vector<Case>{{{"+"}, true}, {{"+", " "}, false}, {{" ", "+"}, true}, {{}, true}}) {
    // The table is removed and made anew, so no record of the case before can supply the last
    // marker.
    fs::remove(db("WILLDELT.DB"));
    store::createMissingTables(ctx->pathDb());
    std::vector<test::Row> rows;
    for (const auto& m : c.markers) rows.push_back({{"READDELT", m}});
    fill("WILLDELT.DB", rows);
    // Starting from true means that the false expected for "+" then " " can only come from PBEGIN.
    ctx->settings.set("SVEDREAD", ui::Value::of(true));
    app::PBEGIN(*ctx);
    EXPECT_EQ(ctx->settings.logical("SVEDREAD"), c.read) << ::testing::PrintToString(c.markers);
  }
}

// Both records share version and date, so they come under one heading, with 20190724 written as
// 24.07.2019 and each text indented by two spaces.
TEST_F(NewsTest, ShowingTheNewsCountsThemRead) {
  fill("WILLDELT.DB", {{{"VERSIA", "Версия    4.00405"}, {"DATE", "20190724"}, {"TEXT", "Первое."}, {"READDELT", " "}},
                       {{"VERSIA", "Версия    4.00405"}, {"DATE", "20190724"}, {"TEXT", "Второе."}, {"READDELT", " "}}});
  ctx->settings.set("SVEDREAD", ui::Value::of(false));
  run("NEWSPROGRAMM");
  auto shown = calls("TEXTEDIT");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["text"].get<std::string>(),
            "Версия    4.00405   24.07.2019\n"
            "------------------------------\n"
            "  Первое.\n"
            "  Второе.\n");
  // The setting already says read while the table below still holds a blank marker: showing the
  // news changes only the setting, and storing it is a later step.
  EXPECT_TRUE(ctx->settings.logical("SVEDREAD"));
  EXPECT_TRUE(tempFiles().empty());
  EXPECT_EQ(read("WILLDELT.DB").back().at("READDELT"), "") << "the marker is written only at quit";
}

test::Row older() {
  return {{"VERSIA", "Версия    4.00403"}, {"DATE", "20190520"}, {"TEXT", "Две ведомости."}, {"READDELT", "+"}};
}
test::Row older2() {
  return {{"VERSIA", "Версия    4.00403"}, {"DATE", "20190520"}, {"TEXT", "Печать итогов."}, {"READDELT", "+"}};
}
// The marker is a parameter because the same record is needed read and unread; takeInstalledNews
// has to see both as the same news.
test::Row newest(const std::string& marker) {
  return {{"VERSIA", "Версия    4.00406"}, {"DATE", "20250115"}, {"TEXT", "Новый отчет."}, {"READDELT", marker}};
}

// The news a newer package installs, beside the program folder: two versions, the
// newest unread as a package brings it.
class InstalledNewsTest : public NewsTest {
 protected:
  // The suffix is added to the path string, so the package folder lies beside dir, not inside it,
  // and listings of the program folder never include it.
  void SetUp() override {
    NewsTest::SetUp();
    installed = dir.string() + "-installed";
    fs::create_directories(installed / "DB");
    store::createMissingTables(installed / "DB");
    test::fillTable(installed / "DB" / "WILLDELT.DB", {older(), older2(), newest(" ")});
  }
  // The package folder is outside dir and is removed here. The error_code overload keeps a failed
  // removal from throwing out of TearDown.
  void TearDown() override {
    NewsTest::TearDown();
    std::error_code ec;
    fs::remove_all(installed, ec);
  }
  fs::path installed;
};

// A folder state and the answer expected of takeInstalledNews. With missing or damaged set, the
// rows in folder are not used. The defaults describe a readable table that gets replaced, so the
// cases that keep their news spell out all three flags.
struct TakeCase {
  const char* name;
  std::vector<test::Row> folder;  // the folder's news; "missing" and "damaged" below instead
  bool missing = false;
  bool damaged = false;
  bool takes = true;
};

class TakeNewsTest : public InstalledNewsTest, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(TakeNewsTest, InstalledNewsReplaceOlderOnesOnly) {
  const TakeCase& c = GetParam();
  fs::remove(db("WILLDELT.DB"));
  if (c.damaged) {
    std::ofstream(db("WILLDELT.DB"), std::ios::binary) << "not a table";
  } else if (!c.missing) {
    store::createMissingTables(ctx->pathDb());
    fill("WILLDELT.DB", c.folder);
  }
  // The bytes and the file names are both recorded before the call, to show afterwards what it
  // changed. A missing table has no bytes to read.
  const std::string before = c.missing ? "" : test::readFile(db("WILLDELT.DB"));
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(ctx->pathDb())) names.insert(e.path().filename().string());

  EXPECT_EQ(app::takeInstalledNews(installed / "DB", ctx->pathDb()), c.takes);
  if (c.takes) {
    // Taking the news replaces the whole table: the folder's own records and markers do not
    // survive, and the last marker is the package's blank, which PBEGIN then reports as unread.
    EXPECT_EQ(test::readFile(db("WILLDELT.DB")), test::readFile(installed / "DB" / "WILLDELT.DB"));
    app::PBEGIN(*ctx);
    EXPECT_FALSE(ctx->settings.logical("SVEDREAD")) << "the new version's news come unread";
  } else {
    EXPECT_EQ(test::readFile(db("WILLDELT.DB")), before);
  }
  // Nothing but the news table changes, and no work file stays.
  std::set<std::string> after;
  for (const auto& e : fs::directory_iterator(ctx->pathDb())) after.insert(e.path().filename().string());
  // In the NoTable case the name was not there before, so it is added to the expected set. For the
  // other cases the insert changes nothing.
  names.insert("WILLDELT.DB");
  EXPECT_EQ(after, names);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, TakeNewsTest,
    ::testing::Values(
        TakeCase{"OlderVersionRead", {older(), older2()}},
        TakeCase{"OlderVersionUnread",
                 {older(), {{"VERSIA", "Версия    4.00403"}, {"DATE", "20190520"}, {"TEXT", "Печать итогов."}}}},
        // The folder already has news of the installed version, though not the same ones.
        TakeCase{"PartOfAVersionsNews", {older(), newest("+")}, false, false, false},
        TakeCase{"OtherNews", {{{"VERSIA", "Версия    3.5"}, {"TEXT", "Свое."}, {"READDELT", "+"}}}},
        TakeCase{"NoRecords", {}}, TakeCase{"NoTable", {}, true}, TakeCase{"DamagedTable", {}, false, true},
        TakeCase{"SameNewsRead", {older(), older2(), newest("+")}, false, false, false},
        TakeCase{"SameNewsUnread", {older(), older2(), newest(" ")}, false, false, false},
        // A shared folder that a newer version already brought its news to, having
        // dropped an older record: never taken back.
        TakeCase{"NewerNewsInTheFolder",
                 {older(), newest("+"),
                  {{"VERSIA", "Версия    4.00407"}, {"DATE", "20250301"}, {"TEXT", "Еще новее."}, {"READDELT", "+"}}},
                 false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A package without the table and a package whose table is empty are both refused, so the folder's
// record is never swapped for nothing.
TEST_F(InstalledNewsTest, NothingInstalledChangesNothing) {
  fill("WILLDELT.DB", {older()});
  const std::string before = test::readFile(db("WILLDELT.DB"));
  fs::remove(installed / "DB" / "WILLDELT.DB");
  EXPECT_FALSE(app::takeInstalledNews(installed / "DB", ctx->pathDb()));
  store::createMissingTables(installed / "DB");  // installed, but without records
  EXPECT_FALSE(app::takeInstalledNews(installed / "DB", ctx->pathDb()));
  EXPECT_EQ(test::readFile(db("WILLDELT.DB")), before);
}

// The folder's own name and permissions stay: a second table beside it would be a
// second set of news, and the others sharing the folder must still mark them read.
TEST_F(InstalledNewsTest, TheFoldersTableKeepsItsNameAndPermissions) {
  // The lower-case name only tells the two tables apart where the file system distinguishes case;
  // elsewhere the exists check below would find this same file.
  fs::rename(db("WILLDELT.DB"), db("willdelt.db"));
  test::fillTable(db("willdelt.db"), {older()});
  const auto shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::group_write | fs::perms::others_read;
  fs::permissions(db("willdelt.db"), shared);
  // The package's table is read-only for everybody while the folder's is 0664, so permissions
  // carried over from the package would show up in the last check.
  fs::permissions(installed / "DB" / "WILLDELT.DB", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  ASSERT_TRUE(app::takeInstalledNews(installed / "DB", ctx->pathDb()));
  EXPECT_FALSE(fs::exists(db("WILLDELT.DB"))) << "a second table";
  EXPECT_EQ(test::readFile(db("willdelt.db")), test::readFile(installed / "DB" / "WILLDELT.DB"));
  EXPECT_EQ(fs::status(db("willdelt.db")).permissions(), shared);
}

// A read-only data folder (a share mounted so): the start goes on with the folder's news.
TEST_F(InstalledNewsTest, AFolderThatCannotBeWrittenKeepsItsNews) {
  fill("WILLDELT.DB", {older()});
  const std::string before = test::readFile(db("WILLDELT.DB"));
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(ctx->pathDb(), readOnly);
  bool kept = false;
  // The call is expected to return false here instead of throwing.
  if (::geteuid() != 0) {
    kept = !app::takeInstalledNews(installed / "DB", ctx->pathDb());
  } else {
    // The permission bits do not bind the administrator: try as an ordinary user would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group is changed first, because after setuid the process no longer has the right to
      // change it. The child reports through its exit code, 0 for news kept, and leaves by _exit
      // so that it does not run the test program's own exit handlers.
      const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
                      !app::takeInstalledNews(installed / "DB", ctx->pathDb());
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so WIFEXITED is asked first and such an end
    // counts as not kept.
    kept = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // Write access comes back before the checks, so that the folder can be cleaned up afterwards.
  fs::permissions(ctx->pathDb(), fs::perms::owner_all);
  EXPECT_TRUE(kept);
  EXPECT_EQ(test::readFile(db("WILLDELT.DB")), before);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(ctx->pathDb())) names.push_back(e.path().filename().string());
  // No file whose name starts with a tilde may be left behind by the refused attempt.
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("~"); }), 0);
}

// The whole start: an older folder shows the new version's notice once; read, the news
// stay read at the next start with the same package.
TEST_F(InstalledNewsTest, StartWithANewerPackageShowsItsNewsOnce) {
  fill("WILLDELT.DB", {older(), older2()});
  fill("DATEZIP.DB", {{{"DATEZIP", "20240315"}}});
  // Each start builds a new Context over the same folder, so what the first start learned about
  // SVEDREAD can reach the second only through the files.
  auto start = [this] {
    lib.clearTranscript();
    ctx = std::make_unique<ui::Context>(lib, clock, dir);
    ctx->installedFiles = installed;
    app::run(*ctx);
    ctx->db.closeAll();
    EXPECT_FALSE(lib.hasSteps());
  };
  answer({{"ALERTBOX", 1}});
  start();
  ASSERT_EQ(calls("ALERTBOX").size(), 1u);
  EXPECT_EQ(calls("ALERTBOX")[0]["title"], "Установлена новая версия программы!");
  ASSERT_EQ(calls("TEXTEDIT").size(), 1u);
  EXPECT_NE(calls("TEXTEDIT")[0]["text"].get<std::string>().find("Новый отчет."), std::string::npos);
  EXPECT_EQ(read("WILLDELT.DB").back().at("READDELT"), "+");

  // The package still holds its blank marker. If markers were part of the comparison, this start
  // would take the table again and the notice would return.
  start();
  EXPECT_TRUE(calls("ALERTBOX").empty()) << "the news were read";
  EXPECT_EQ(read("WILLDELT.DB").back().at("READDELT"), "+");
}

// Another workstation holding the folder's news table all through a start: the start
// goes on without the new news, leaving the table as it is, and a later one shows them.
TEST_F(InstalledNewsTest, AStartWhileTheNewsAreHeldGoesOnWithoutThem) {
  fill("WILLDELT.DB", {older(), older2()});
  fill("DATEZIP.DB", {{{"DATEZIP", "20240315"}}});
  const std::string before = test::readFile(db("WILLDELT.DB"));
  auto start = [this] {
    lib.clearTranscript();
    ctx = std::make_unique<ui::Context>(lib, clock, dir);
    ctx->installedFiles = installed;
    app::run(*ctx);
    ctx->db.closeAll();
  };
  {
    test::PeerProcess holder({"hold", db("WILLDELT.DB").string(), "exclusive"});
    ASSERT_EQ(holder.readLine(), "ready");
    start();
    holder.closeInput();
    EXPECT_EQ(holder.wait(), 0);
  }
  EXPECT_TRUE(calls("ERRORBOX").empty()) << calls("ERRORBOX").at(0).dump();
  EXPECT_TRUE(calls("ALERTBOX").empty()) << calls("ALERTBOX").at(0).dump();
  EXPECT_EQ(test::readFile(db("WILLDELT.DB")), before);

  answer({{"ALERTBOX", 1}});
  start();
  ASSERT_EQ(calls("ALERTBOX").size(), 1u);
  EXPECT_EQ(calls("ALERTBOX")[0]["title"], "Установлена новая версия программы!");
}

TEST_F(NewsTest, NoNewsSaysSo) {
  run("NEWSPROGRAMM");
  ASSERT_EQ(calls("WIND_").size(), 1u);
  EXPECT_EQ(calls("WIND_")[0]["text"], "Сведений об изменениях нет.");
}

}  // namespace


namespace {

// Another workstation holding the news table for a moment (making, replacing or marking
// it) is waited for: the start reads the news and the quit marks them, nothing fails.
TEST_F(NewsTest, TheStartAndTheQuitWaitForAMomentaryHolder) {
  fill("WILLDELT.DB", {{{"VERSIA", "4"}, {"TEXT", "т"}, {"READDELT", " "}}});
  for (const char* routine : {"PBEGIN", "WRITESVEDREAD"}) {
    SCOPED_TRACE(routine);
    auto holder = std::make_unique<test::PeerProcess>(std::vector<std::string>{"hold", db("WILLDELT.DB").string(), "exclusive"});
    ASSERT_EQ(holder->readLine(), "ready");
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      holder->closeInput();
    });
    ctx->settings.set("SVEDREAD", ui::Value::of(true));
    if (std::string(routine) == "PBEGIN") {
      app::PBEGIN(*ctx);
      EXPECT_FALSE(ctx->settings.logical("SVEDREAD")) << "the unread news were not seen";
    } else {
      app::WRITESVEDREAD(*ctx);
      EXPECT_EQ(read("WILLDELT.DB").at(0).at("READDELT"), "+") << "the news were not marked read";
    }
    release.join();
    EXPECT_EQ(holder->wait(), 0);
  }
}

// Workstations starting at once on a folder without the news table: each makes it only
// when none is there, so none replaces the table another has already made.
TEST_F(NewsTest, AMissingTableMadeByAnotherWorkstationFirstIsKept) {
  fs::remove(db("WILLDELT.DB"));
  ASSERT_TRUE(platform::Table::createIfAbsent(db("WILLDELT.DB"), store::layoutOf("WILLDELT.DB")));
  fill("WILLDELT.DB", {{{"VERSIA", "4"}, {"TEXT", "т"}}});
  const std::string made = test::readFile(db("WILLDELT.DB"));
  EXPECT_FALSE(platform::Table::createIfAbsent(db("WILLDELT.DB"), store::layoutOf("WILLDELT.DB")));
  EXPECT_TRUE(store::createMissingTables(ctx->pathDb()).empty());
  EXPECT_EQ(test::readFile(db("WILLDELT.DB")), made);
  for (const auto& e : fs::directory_iterator(ctx->pathDb()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".~")) << "left aside: " << e.path();
}

// Another workstation starting meanwhile clears what looks like a stopped rewrite's
// leftover: the table being made aside under such a name. The start still makes it.
TEST_F(NewsTest, AMissingTableIsMadeWhenAnotherStartClearsItsFileAside) {
  fs::remove(db("WILLDELT.DB"));
  int cleared = 0;
  platform::PauseHookScope hook([&](platform::PausePoint p, const fs::path&) {
    if (p == platform::PausePoint::AsideMade && cleared++ == 0) platform::removeRewriteLeftovers(ctx->pathDb());
  });
  EXPECT_EQ(store::createMissingTables(ctx->pathDb()), (std::vector<std::string>{"WILLDELT.DB"}));
  EXPECT_GT(cleared, 0);
  EXPECT_EQ(platform::Table::readLayout(db("WILLDELT.DB")).size(), store::layoutOf("WILLDELT.DB").size());
}

}  // namespace
