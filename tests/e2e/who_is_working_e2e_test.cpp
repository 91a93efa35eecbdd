// Two copies of the runner on one program folder: the second is told who holds the table
// the first has open, and once the first is killed it works and sees only itself.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/who.h"
#include "presence/roster.h"
#include "script_folder_fixture.h"

namespace fs = std::filesystem;

namespace zatrax::test {
namespace {

// Two runner processes meet in one program folder: the first is forked into the background and
// stays in its entry run at a wait step, the second is run to its end by run() and its recorded
// calls are compared. The second may start only after waitUntil has seen the first as holder of
// FACT.DB, or there would be nothing to refuse. The field first carries the background pid from
// startFirst to TearDown, which ends that process even when an assertion left the test early.
class WhoIsWorkingTest : public ScriptFolderTest {
 protected:
  void TearDown() override {
    // Only a real pid may pass: kill() takes 0 and -1 as whole groups of processes, the test
    // runner's own among them.
    if (first > 0) {
      ::kill(first, SIGKILL);
      ::waitpid(first, nullptr, 0);
    }
    ScriptFolderTest::TearDown();
  }
  // The first copy: an entry run kept open by a wait step.
  void startFirst(const json& script) {
    std::ofstream(dir / "first.json") << script.dump();
    // With exec the shell is replaced by the runner, so the pid from fork is the runner's own and
    // SIGKILL hits it, not a shell that would leave it running.
    const std::string cmd = "cd '" + dir.string() + "' && exec '" + std::string(ZATRAX_BINARY_DIR) +
                            "/src/zatrax-script' first.json >first.out 2>first.err";
    first = ::fork();
    // The child must not return into the test: if execl fails, _exit ends it at once with 127.
    if (first == 0) {
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // Polls up to 400 times with 50 ms between, so about 20 seconds before it gives up with false.
  bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::vector<std::string> announcementFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir / "DB"))
      if (e.path().filename().string().rfind(".zatrax-", 0) == 0) out.push_back(e.path().filename().string());
    return out;
  }
  pid_t first = -1;
};

TEST_F(WhoIsWorkingTest, ARefusalNamesTheHolderAndAKilledHolderIsGone) {
  startFirst({{"today", "2024-03-15 10:42:00"}, {"steps", {{{"run", "VVOD"}, {"arg", 1}}, {{"wait", 60}}, {{"browse", "close"}}}}});
  const fs::path fact = dir / "DB" / "FACT.DB";
  ASSERT_TRUE(waitUntil([&] { return !presence::holdersOf(dir / "DB", fact).empty(); }))
      << "the first copy never held FACT.DB";

  // A refusal is a box on the screen and not a failed run, so status 0 is still expected.
  auto refused = run({{"today", "2024-03-15 11:00:00"}, {"steps", {{{"run", "VVOD"}, {"arg", 1}}}}});
  ASSERT_EQ(refused.status, 0) << stderrText();
  // Both copies run as the test's own user on its own host, so the expected name can be computed
  // here; 10:42 is the first script's "today".
  const platform::Who who = platform::whoWorksHere("");
  const std::string holder = "Таблицу FACT.DB держит: " + who.user + " (" + who.host + "), \"Ввод фактических расходов\", с 10:42";
  bool named = false;
  for (const auto& box : ScriptFolderTest::named(refused, "ERRORBOX"))
    for (const auto& line : box["lines"])
      named = named || line.get<std::string>() == holder;
  EXPECT_TRUE(named) << refused.stdoutText;

  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  // The pid is already reaped and the system may give it to another process; -1 keeps TearDown
  // from signalling it.
  first = -1;
  EXPECT_FALSE(announcementFiles().empty()) << "a killed copy leaves its file";

  auto after = run({{"today", "2024-03-15 11:05:00"}, {"steps", {{{"run", "KTO"}}, {{"run", "VVOD"}, {"arg", 1}}, {{"browse", "close"}}}}});
  ASSERT_EQ(after.status, 0) << stderrText();
  auto list = ScriptFolderTest::named(after, "WHOLIST");
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0]["rows"].size(), 1u) << list[0].dump();
  const std::string row = list[0]["rows"][0];
  EXPECT_EQ(row.rfind("* " + who.user, 0), 0u) << "this copy's own line is marked: " << row;
  EXPECT_NE(row.find("Кто работает"), std::string::npos) << row;
  EXPECT_TRUE(ScriptFolderTest::named(after, "ERRORBOX").empty()) << after.stdoutText;
  EXPECT_EQ(ScriptFolderTest::named(after, "MBROW").size(), 1u);
  EXPECT_TRUE(announcementFiles().empty()) << "the start removed the dead file, the end its own";
}

// A restore needs everyone out: it names who holds the tables and offers the list.
TEST_F(WhoIsWorkingTest, ARestoreRefusedNamesTheHoldersAndOffersTheList) {
  // The backup made here gives the restore below a copy to choose.
  auto made = run({{"today", "2024-03-15 10:30:00"}, {"steps", {{{"run", "MADEZIPHDD"}, {"arg", 1}}, {{"ALERTBOX", 2}}}}});
  ASSERT_EQ(made.status, 0) << stderrText();
  startFirst({{"today", "2024-03-15 10:42:00"}, {"steps", {{{"run", "VVOD"}, {"arg", 1}}, {{"wait", 60}}, {{"browse", "close"}}}}});
  ASSERT_TRUE(waitUntil([&] { return !presence::holdersOf(dir / "DB", dir / "DB" / "FACT.DB").empty(); }));
  auto r = run({{"today", "2024-03-15 11:00:00"},
                {"steps", {{{"run", "REZIP"}}, {{"SMENU", 1}}, {{"ALERTBOX", 2}}}}});
  ASSERT_EQ(r.status, 0) << stderrText();
  // Refused as soon as the copy is chosen: no warning comes before it.
  auto boxes = ScriptFolderTest::named(r, "ALERTBOX");
  ASSERT_EQ(boxes.size(), 1u);
  const auto& refusal = boxes.back();
  EXPECT_EQ(refusal["buttons"].back(), "Показать, кто работает") << refusal.dump();
  bool named = false;
  // Only the start of the line is compared; the test above checks the user, host and time.
  for (const auto& l : refusal["lines"]) named = named || l.get<std::string>().rfind("Таблицу FACT.DB держит: ", 0) == 0;
  EXPECT_TRUE(named) << refusal.dump();
  auto list = ScriptFolderTest::named(r, "WHOLIST");
  ASSERT_EQ(list.size(), 1u) << "the button shows the list";
  ASSERT_EQ(list[0]["rows"].size(), 2u) << list[0].dump();
  // Oldest first: the first copy, then this one, marked as its own.
  EXPECT_EQ(list[0]["rows"][0].get<std::string>().rfind("  ", 0), 0u) << list[0].dump();
  EXPECT_EQ(list[0]["rows"][1].get<std::string>().rfind("* ", 0), 0u) << list[0].dump();
  EXPECT_EQ(list[0]["header"].get<std::string>().rfind("  Пользователь", 0), 0u) << list[0].dump();
}

}  // namespace
}  // namespace zatrax::test
