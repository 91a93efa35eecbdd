// The announcement of a running copy, and reading who runs from the folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/dbf_table.h"
#include "platform/table_use.h"
#include "platform/temp_folder.h"
#include "presence/announcement.h"
#include "presence/announcement_file.h"
#include "presence/announcer.h"
#include "presence/roster.h"

namespace fs = std::filesystem;
using namespace zatrax;
using presence::Announcer;
using presence::runningCopies;

namespace {

// Each test starts with two empty tables in a fresh folder. An Announcer keeps its file there for
// as long as the object lives, and runningCopies reads the folder back, so most checks compare
// what one side wrote with what the other side sees.
class PresenceTest : public test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    platform::Table::create(dir / "FACT.DB", {platform::charField("NAME", 10)});
    platform::Table::create(dir / "UCH.DB", {platform::charField("NAME", 10)});
  }
  // Stands in for the clock with a fixed time. The text is captured by value, so the function can
  // outlive the argument.
  static std::function<std::string()> at(const std::string& when) {
    return [when] { return when; };
  }
  // Announcements and staging files begin with a dot and the tables do not, so this counts just
  // what the copies leave in the folder.
  std::vector<std::string> filesStartingWithDot() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string()[0] == '.') out.push_back(e.path().filename().string());
    return out;
  }
};

TEST(Announcement, ReadsBackWhatWasWrittenAndRefusesWhatIsNotOne) {
  presence::Announcement a{"Иванова Н. П.", "BUH-2", "15.03.2024 10:42:00", "Ввод фактических расходов",
                           {{"FACT.DB", true, "15.03.2024 10:43:00"}, {"UCH.DB", false, "15.03.2024 10:44:00"}}};
  auto back = presence::fromJson(presence::toJson(a));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->user, a.user);
  EXPECT_EQ(back->routine, a.routine);
  ASSERT_EQ(back->tables.size(), 2u);
  EXPECT_TRUE(back->holding("FACT.DB")->exclusive);
  EXPECT_FALSE(back->holding("UCH.DB")->exclusive);
  EXPECT_EQ(back->holding("LIMIT.DB"), nullptr);
  const std::string whole = presence::toJson(a);
  // The bad texts go from nothing at all to nearly right: the last has the proper program and
  // every field, but a number as the user, so the types of the values are checked too.
  for (const std::string& bad : {std::string(), std::string("{}"), whole.substr(0, whole.size() / 2),
                                 std::string("{\"program\":\"other\",\"user\":\"x\"}"), std::string("\x01\xff garbage"),
                                 std::string("{\"program\":\"zatrax\",\"user\":1,\"host\":\"h\",\"started\":\"s\","
                                             "\"routine\":\"r\",\"tables\":[]}")})
    EXPECT_FALSE(presence::fromJson(bad)) << bad;
}

TEST_F(PresenceTest, ACopyIsListedWithTheTablesItHoldsAndGoneWhenItEnds) {
  {
    // Declared before the tables, so it is destroyed after them and is still there when they
    // close.
    Announcer me(dir, {"Иванова Н. П.", "BUH-2"}, at("15.03.2024 10:42:00"));
    ASSERT_TRUE(me.failure().empty()) << me.failure();
    me.setRoutine("Ввод фактических расходов");
    auto fact = platform::Table::open(dir / "FACT.DB", platform::OpenMode::Exclusive);
    auto uch = platform::Table::open(dir / "UCH.DB", platform::OpenMode::Shared);
    auto copies = runningCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].said.user, "Иванова Н. П.");
    EXPECT_EQ(copies[0].said.host, "BUH-2");
    EXPECT_EQ(copies[0].said.routine, "Ввод фактических расходов");
    ASSERT_NE(copies[0].said.holding("FACT.DB"), nullptr);
    EXPECT_TRUE(copies[0].said.holding("FACT.DB")->exclusive);
    EXPECT_FALSE(copies[0].said.holding("UCH.DB")->exclusive);
    EXPECT_EQ(presence::holdersOf(dir, dir / "fact.db").size(), 1u) << "names are matched whatever their case";
    // Nothing is called on the announcer here: closing the table is enough to change what the next
    // reading finds.
    fact.reset();
    EXPECT_EQ(runningCopies(dir)[0].said.holding("FACT.DB"), nullptr) << "a closed table is no longer held";
    EXPECT_NE(runningCopies(dir)[0].said.holding("UCH.DB"), nullptr);
  }
  EXPECT_TRUE(runningCopies(dir).empty());
  EXPECT_TRUE(filesStartingWithDot().empty()) << "the file goes with its copy";
  // The observer serves the whole process; left set, it would point to an announcer that is gone.
  EXPECT_EQ(platform::tableUseObserver(), nullptr);
}

// Tables outside the data folder (the extracts in TEMP) are nobody's business.
TEST_F(PresenceTest, OnlyTablesOfTheDataFolderAreAnnounced) {
  // TEMP lies inside the data folder, so being somewhere below it is not enough: a table must
  // stand directly in it.
  fs::create_directories(dir / "TEMP");
  platform::Table::create(dir / "TEMP" / "R1234567.DB", {platform::charField("NAME", 10)});
  Announcer me(dir, {"u", "h"}, at("15.03.2024 10:42:00"));
  auto t = platform::Table::open(dir / "TEMP" / "R1234567.DB", platform::OpenMode::Exclusive);
  EXPECT_TRUE(runningCopies(dir)[0].said.tables.empty());
}

// A copy killed (or whose machine stopped) holds no lock: never shown, removed by the
// next start, and a staging file left by a copy killed while it set up goes too.
TEST_F(PresenceTest, AKilledCopyIsNeverShownAndItsFileIsRemoved) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    Announcer other(dir, {"Петров", "BUH-3"}, at("15.03.2024 09:00:00"));
    auto t = platform::Table::open(dir / "FACT.DB", platform::OpenMode::Exclusive);
    char c = other.failure().empty() ? '1' : '0';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);  // a child that dies early ends the read instead of hanging it
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  EXPECT_EQ(presence::holdersOf(dir, dir / "FACT.DB").size(), 1u);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // A staging file of an hour ago, and a file that only looks like an announcement.
  const fs::path staging = dir / presence::stagingName("0123abcd");
  test::TempFolderTest::writeBytes(staging, "{}");
  fs::last_write_time(staging, fs::file_time_type::clock::now() - std::chrono::hours(1));
  test::TempFolderTest::writeBytes(dir / presence::announcementName("deadbeef"), "not json");

  EXPECT_TRUE(runningCopies(dir).empty());
  EXPECT_EQ(filesStartingWithDot().size(), 3u) << "reading alone removes nothing";
  Announcer me(dir, {"Иванова", "BUH-2"}, at("15.03.2024 10:42:00"));
  presence::removeDeadAnnouncements(dir);
  auto copies = runningCopies(dir);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].said.user, "Иванова");
  EXPECT_EQ(filesStartingWithDot(), std::vector<std::string>{me.file().filename().string()});
  auto fact = platform::Table::open(dir / "FACT.DB", platform::OpenMode::Exclusive);
  EXPECT_TRUE(fact);
}

// Many copies starting and ending at once: while they run every one is seen, and
// afterwards nothing is shown and no file stays.
TEST_F(PresenceTest, ManyCopiesStartingAndEndingAtOnceLeaveNothingBehind) {
  // Also the number of bytes sent through go and end, since each child takes exactly one from
  // each.
  constexpr int kCopies = 20;
  std::vector<pid_t> children;
  // Separate pipes to start and to end: a quick copy must not take another's start.
  int go[2], end[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(end), 0);
  ASSERT_EQ(::pipe(ready), 0);
  for (int i = 0; i < kCopies; ++i) {
    pid_t p = ::fork();
    if (p == 0) {
      char c;
      (void)!::read(go[0], &c, 1);
      {
        // The block around these two matters: _exit runs no destructors, so the table and the
        // announcer must go out of scope before it, or the files would stay.
        Announcer a(dir, {"copy " + std::to_string(i), "h"}, at("15.03.2024 10:00:00"));
        auto t = platform::Table::open(dir / "UCH.DB", platform::OpenMode::Shared);
        char r = a.failure().empty() ? '1' : '0';
        (void)!::write(ready[1], &r, 1);
        (void)!::read(end[0], &c, 1);
      }
      ::_exit(0);
    }
    children.push_back(p);
  }
  ::close(ready[1]);
  std::string all(kCopies, 'x');
  // The children are all forked and wait on this pipe, so one write of 20 bytes lets them start
  // together.
  ASSERT_EQ(::write(go[1], all.data(), all.size()), kCopies);
  int ok = 0;
  // Each child reports after opening its table and then waits on end. Once 20 bytes are in, all
  // copies are announced and none can leave, so the counts below are steady.
  for (int i = 0; i < kCopies; ++i) {
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    ok += r == '1';
  }
  EXPECT_EQ(ok, kCopies);
  EXPECT_EQ(runningCopies(dir).size(), static_cast<std::size_t>(kCopies));
  EXPECT_EQ(presence::holdersOf(dir, dir / "UCH.DB").size(), static_cast<std::size_t>(kCopies));
  ASSERT_EQ(::write(end[1], all.data(), all.size()), kCopies);
  // Waiting for every child comes before the folder is checked, because their files go only as
  // they end. Status 0 shows that a child got past its destructors.
  for (pid_t p : children) {
    int st = 0;
    ::waitpid(p, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  EXPECT_TRUE(runningCopies(dir).empty());
  EXPECT_TRUE(filesStartingWithDot().empty());
}

// A folder that takes no file: the copy works on, and says why it cannot announce itself.
TEST_F(PresenceTest, AFolderThatTakesNoAnnouncementIsSaid) {
  Announcer me(dir / "no such folder", {"u", "h"}, at("15.03.2024 10:42:00"));
  EXPECT_FALSE(me.failure().empty());
  EXPECT_EQ(platform::tableUseObserver(), nullptr);
  // Its tables still open, and are still held: a second opening is refused.
  auto t = platform::Table::open(dir / "FACT.DB", platform::OpenMode::Exclusive);
  ASSERT_NE(t, nullptr);
  try {
    platform::Table::open(dir / "FACT.DB", platform::OpenMode::Shared);
    ADD_FAILURE() << "the exclusively opened table was opened again";
  } catch (const platform::DbfError& e) {
    EXPECT_EQ(e.kind(), platform::DbfError::Kind::Locked);
  }
  EXPECT_TRUE(runningCopies(dir).empty()) << "no announcement was made";
}

}  // namespace
