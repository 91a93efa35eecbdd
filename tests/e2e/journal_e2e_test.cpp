// The change journal with real processes: a runner killed at random points of an entry
// run leaves no change the journal lacks, nor blank rows the next run opens on, and two copies changing the plan table and a
// book at once both have every change in it, whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <thread>

#include "journal/journal_table.h"
#include "platform/dbf_table.h"
#include "script_folder_fixture.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::test {
namespace {

class JournalProcessTest : public ScriptFolderTest {
 protected:
  pid_t start(const std::string& name, const json& script) {
    std::ofstream(dir / (name + ".json")) << script.dump();
    const std::string cmd = "cd '" + dir.string() + "' && exec '" + std::string(ZATRAX_BINARY_DIR) + "/src/zatrax-script' " +
                            name + ".json >" + name + ".out 2>" + name + ".err";
    pid_t pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }
  static std::string readFile(const fs::path& f) {
    std::ifstream in(f);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static int finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static bool killedBy(pid_t pid, int signal) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == signal;
  }
  std::uint32_t journalEntries() {
    const fs::path file = dir / "DB" / journal::kJournalFile;
    return fs::exists(file) ? journal::JournalFile(file).count() : 0;
  }
  std::uint32_t records(const std::string& table) {
    return Table::open(dir / "DB" / table, OpenMode::Shared)->recCount();
  }
  // The live records that are not blank, as field bytes.
  std::multiset<std::string> images(const std::string& table) {
    std::multiset<std::string> out;
    auto t = Table::open(dir / "DB" / table, OpenMode::Shared);
    const std::size_t width = t->recordLength() - 1;
    t->forEach([&](const RecordView& r) {
      std::string img(r.data() + 1, width);
      if (img.find_first_not_of(' ') != std::string::npos) out.insert(img);
    });
    return out;
  }
  static json fillRows(std::uint32_t after, int rows, const char* amount) {
    json steps = json::array();
    for (int i = 0; i < rows; ++i) {
      const int row = static_cast<int>(after) + 1 + i;
      // The month and the institution are chosen from their lists.
      steps.push_back({{"browse", "goto"}, {"row", row}});
      steps.push_back({{"browse", "edit"}, {"field", "YEAR"}});
      steps.push_back({{"GOD", 2024}});
      steps.push_back({{"browse", "edit"}, {"field", "MONTH"}});
      steps.push_back({{"MES", 3}});
      steps.push_back({{"browse", "edit"}, {"field", "ORG"}});
      steps.push_back({{"SMENU", 1}});
      steps.push_back({{"browse", "set"}, {"field", amount}, {"value", std::to_string(100 + i) + ".25"}});
    }
    return steps;
  }
};

TEST_F(JournalProcessTest, AnEntryRunKilledAtRandomPointsLeavesNoChangeTheJournalLacks) {
  std::mt19937 random(20241215);
  const std::size_t width = Table::open(dir / "DB" / "FACT.DB", OpenMode::Shared)->recordLength() - 1;
  auto padded = [&](std::string s) { return s.append(width - s.size(), ' '); };
  for (int round = 0; round < 4; ++round) {
    const auto before = images("FACT.DB");
    const std::string fileBefore = readFile(dir / "DB" / "FACT.DB");
    const std::uint32_t entriesBefore = journalEntries();
    json steps = json::array({{{"run", "VVOD"}, {"arg", 1}}});
    // The run opens on the records that hold something: a killed round's blank rows are gone.
    for (auto& s : fillRows(static_cast<std::uint32_t>(before.size()), 12, "SUMMA")) steps.push_back(s);
    // Every row is whole: the closing asks nothing.
    steps.push_back({{"browse", "close"}});
    // The runner never ends by itself: whatever it got to, the kill ends it.
    steps.push_back({{"wait", 600}});
    const pid_t pid = start("killed", {{"today", "2024-03-15 10:00:00"}, {"steps", steps}});
    // Killed only once the run has begun to change the table: its first entry is written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (journalEntries() == entriesBefore && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 2500)(random)));
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(killedBy(pid, SIGKILL)) << "round " << round << ": the runner ended by itself: "
                                        << readFile(dir / "killed.err");
    ASSERT_GT(journalEntries(), entriesBefore) << "round " << round << ": the run never changed anything";
    EXPECT_NE(readFile(dir / "DB" / "FACT.DB"), fileBefore) << "round " << round << ": the table did not change";

    std::multiset<std::string> afters, befores;
    for (const auto& e : journal::readAll(dir / "DB" / journal::kJournalFile)) {
      if (!e.after.empty()) afters.insert(padded(e.after));
      if (!e.before.empty()) befores.insert(padded(e.before));
    }
    const auto now = images("FACT.DB");
    for (const auto& img : now)
      if (!before.count(img)) EXPECT_TRUE(afters.count(img)) << "round " << round << ": not in the journal: " << img;
    for (const auto& img : before)
      if (!now.count(img)) EXPECT_TRUE(befores.count(img)) << "round " << round << ": gone unrecorded: " << img;
  }
}

// The record count as the header holds it: the table is held by the runner, so it is
// read from the file, not opened.
std::uint32_t headerCount(const fs::path& table) {
  std::ifstream in(table, std::ios::binary);
  unsigned char h[8] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  return h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
}

// A copy killed in its entry run leaves its 50 blank rows; the next run removes them as
// it opens, and opens on the last record with only its own blank rows below.
TEST_F(JournalProcessTest, TheNextEntryRunOpensWithoutTheBlankRowsOfAKilledOne) {
  const std::uint32_t records = this->records("FACT.DB");
  ASSERT_GT(records, 0u);
  const pid_t pid = start("killed", {{"steps", json::array({{{"run", "VVOD"}, {"arg", 1}}, {{"wait", 600}}})}});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (headerCount(dir / "DB" / "FACT.DB") < records + 50 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(pid, SIGKILL);
  ASSERT_TRUE(killedBy(pid, SIGKILL)) << readFile(dir / "killed.err");
  ASSERT_EQ(this->records("FACT.DB"), records + 50) << "the killed run left its blank rows";

  const auto next = run({{"steps", json::array({{{"run", "VVOD"}, {"arg", 1}}, {{"browse", "close"}}})}});
  ASSERT_EQ(next.status, 0) << stderrText();
  const auto browse = named(next, "MBROW");
  ASSERT_EQ(browse.size(), 1u);
  EXPECT_EQ(browse[0]["recno"], records) << "on the last record, not on a blank row";
  EXPECT_EQ(this->records("FACT.DB"), records);
}

TEST_F(JournalProcessTest, TwoCopiesChangingThePlanAndABookAtOnceHaveEveryChangeInTheJournal) {
  json plan = json::array({{{"run", "VVOD"}, {"arg", 2}}});
  for (auto& s : fillRows(records("LIMIT.DB"), 5, "SUMMA2")) plan.push_back(s);
  plan.push_back({{"browse", "close"}});
  // The expense groups: a book the entry run does not read, so neither copy waits for
  // the other's table.
  json book = json::array({{{"run", "S__GRUP"}}});
  for (int i = 0; i < 5; ++i) {
    book.push_back({{"browse", "append"}});
    book.push_back({{"browse", "set"}, {"field", "NUMBER"}, {"value", std::to_string(90 + i)}});
    book.push_back({{"browse", "set"}, {"field", "NAME"}, {"value", "Новая группа " + std::to_string(i)}});
  }
  book.push_back({{"browse", "close"}});
  const pid_t a = start("plan", {{"today", "2024-03-15 10:00:00"}, {"steps", plan}});
  // Both are started before either is waited for, so that they can overlap.
  const pid_t b = start("book", {{"today", "2024-03-15 10:00:00"}, {"steps", book}});
  EXPECT_EQ(finish(a), 0) << readFile(dir / "plan.err");
  EXPECT_EQ(finish(b), 0) << readFile(dir / "book.err");

  // The actions are joined by table, so the mixing of the two runners' entries does not matter.
  std::map<std::string, std::string> actions;
  // The sample folder's own entries are of the days before.
  for (const auto& e : journal::readAll(dir / "DB" / journal::kJournalFile))
    if (e.date == std::chrono::year(2024) / 3 / 15) actions[e.table] += e.action;
  // Each row gives "+" for its first field and "=" for the other three; a group has two fields and
  // gives "+=".
  EXPECT_EQ(actions["LIMIT.DB"], "+===+===+===+===+===");
  EXPECT_EQ(actions["GRUP.DB"], "+=+=+=+=+=");
  // A third table with entries of that day would make this 3.
  EXPECT_EQ(actions.size(), 2u);
}

}  // namespace
}  // namespace zatrax::test
