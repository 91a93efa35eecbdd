// One shared program folder under load for a few seconds: an archivist moving May into
// the archive and back without pause, two accountants printing the actual-expenditure
// report without pause, and a workstation reading the change news each time a newer
// version brought them, each action a process of its own that quits as the program
// does (marking the news read when it showed them). Every process does its work or is
// refused naming who holds the table, and none fails at start or quit over the news;
// no record is lost or doubled; the journal's move entries alternate and match where
// May ends up.
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "journal/journal_table.h"
#include "platform/dbf_table.h"
#include "platform/disk_tools.h"
#include "support/program_folder.h"
#include "script_folder_fixture.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

class SharedFolderSoakTest : public ScriptFolderTest {
 protected:
  /// One zatrax-script process on `steps`, named `name` in the folder.
  ScriptRun runNamed(const std::string& name, const json& steps) {
    std::ofstream(dir / (name + ".json")) << json{{"today", "2024-03-15 10:30:00"}, {"steps", steps}}.dump();
    const std::string cmd = "cd '" + dir.string() + "' && '" + std::string(ZATRAX_BINARY_DIR) + "/src/zatrax-script' " +
                            name + ".json 2>" + name + ".err";
    ScriptRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.stdoutText.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    for (std::size_t pos = 0, end; pos < r.stdoutText.size(); pos = end + 1) {
      end = r.stdoutText.find('\n', pos);
      if (end == std::string::npos) end = r.stdoutText.size();
      if (end > pos) r.calls.push_back(json::parse(r.stdoutText.substr(pos, end - pos)));
    }
    if (r.status != 0) {
      std::ifstream err(dir / (name + ".err"));
      r.stdoutText += std::string(std::istreambuf_iterator<char>(err), {});
    }
    return r;
  }

  // Every live record of both tables, as field bytes.
  std::multiset<std::string> everyRecord() {
    std::multiset<std::string> out;
    for (const char* table : {"FACT.DB", "AFACT.DB"}) {
      auto t = Table::open(dir / "DB" / table, OpenMode::Shared);
      const std::size_t width = t->recordLength() - 1;
      t->forEach([&](const RecordView& r) { out.insert(std::string(r.data() + 1, width)); });
    }
    return out;
  }
  std::size_t mayRecords(const char* table) {
    auto t = Table::open(dir / "DB" / table, OpenMode::Shared);
    const int fy = t->fieldOrThrow("YEAR"), fm = t->fieldOrThrow("MONTH");
    std::size_t n = 0;
    t->forEach([&](const RecordView& r) { n += r.num(fy) == 2023 && r.num(fm) == 5; });
    return n;
  }

  // Refused: a box that names who holds a table.
  static bool refusedNamingTheHolder(const ScriptRun& r) {
    for (const char* box : {"ERRORBOX", "ALERTBOX"})
      for (const auto& c : named(r, box))
        for (const auto& l : c.value("lines", json::array()))
          if (l.get<std::string>().find(" держит") != std::string::npos) return true;
    return false;
  }
};

json moveSteps(const char* routine) {
  return json::array({{{"run", routine}}, {{"ALERTBOX", 2}}, {{"GOD", 2023}}, {{"MES", 5}}, {{"SMENU", 1}},
                      {{"ifAsked", {{"ALERTBOX", 1}}}}});
}

// The quit as the program's: the news marked read when they were shown, TEMP emptied,
// the backup reminder (closed).
void quitting(json& steps) {
  steps.push_back({{"run", "QUIT"}});
  steps.push_back({{"ifAsked", {{"ALERTBOX", 0}}}});
}

json reportSteps() {
  json steps = json::array({{{"run", "PRINT_FACTR"}}, {{"ifAsked", {{"XGET", {"2023", "1", "12"}}}}}});
  for (int i = 0; i < 4; ++i) steps.push_back({{"ifAsked", {{"XMENU", "all"}}}});
  steps.push_back({{"ifAsked", {{"ALERTBOX", 1}}}});
  quitting(steps);
  return steps;
}

json newsSteps() {
  json steps = json::array({{{"run", "NEWSPROGRAMM"}}});
  quitting(steps);
  return steps;
}

TEST_F(SharedFolderSoakTest, MovesAndReportsAtOnceLoseNothingAndTheJournalTellsEveryMoveInTurn) {
  const auto before = everyRecord();
  const std::size_t may = mayRecords("FACT.DB");
  ASSERT_GT(may, 0u);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  std::mutex m;
  std::vector<std::string> faults;
  std::map<std::string, int> done, refused;
  auto worker = [&](const std::string& who, auto&& next) {
    for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
      const auto [kind, steps] = next(i);
      const ScriptRun r = runNamed(who, steps);
      const bool worked = kind == "report" ? !named(r, "TXTVIEW").empty()
                          : kind == "news" ? !named(r, "TEXTEDIT").empty() || !named(r, "WIND_").empty()
                                           : !named(r, "MADEINFORM").empty();
      std::lock_guard lock(m);
      if (r.status != 0 || (!worked && !refusedNamingTheHolder(r)))
        faults.push_back(who + " " + kind + " #" + std::to_string(i) + ": " + r.stdoutText);
      (worked ? done : refused)[kind] += 1;
    }
  };
  // A newer version's news arrive as a start of its package brings them: a table with
  // one more record, unread, put in place of the folder's in one rename.
  const fs::path news = dir / "DB" / "WILLDELT.DB", newer = dir / "NEWS" / "WILLDELT.DB";
  fs::create_directories(newer.parent_path());
  fs::copy_file(news, newer);
  // The folder begins without news: the first starts, all at once, make the table.
  fs::remove(news);
  auto newsArrive = [&](int i) {
    fillTable(newer, {{{"VERSIA", "Версия    9." + std::to_string(10000 + i)}, {"DATE", "20240315"},
                       {"TEXT", "Новое " + std::to_string(i) + "."}, {"READDELT", " "}}});
    std::ifstream in(newer, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return writeFileSafely(news, bytes, "~NEWS", ".TMP", Permissions::KeptFromTarget);
  };
  std::thread reader(worker, "reader", [&](int i) {
    if (i > 0 && !newsArrive(i)) {
      std::lock_guard lock(m);
      faults.push_back("the news table could not be replaced");
    }
    return std::pair<std::string, json>{"news", newsSteps()};
  });
  std::thread archivist(worker, "archivist", [](int i) {
    return std::pair<std::string, json>{"move", moveSteps(i % 2 == 0 ? "D_IN_ARCHIV" : "D_FROM_ARCHIV")};
  });
  std::thread first(worker, "first", [](int) { return std::pair<std::string, json>{"report", reportSteps()}; });
  std::thread second(worker, "second", [](int) { return std::pair<std::string, json>{"report", reportSteps()}; });
  reader.join();
  archivist.join();
  first.join();
  second.join();

  for (const auto& f : faults) ADD_FAILURE() << f;
  EXPECT_GT(done["move"], 0);
  EXPECT_GT(done["report"], 0);
  EXPECT_GT(done["news"], 0);
  // The last news shown were marked read at that process's quit.
  const auto marks = readTable(news);
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ(marks.back().at("READDELT"), "+");
  EXPECT_EQ(everyRecord(), before) << "a record was lost or doubled";

  // The moves of FACT.DB in the journal: into the archive and back, in turn, each of the
  // whole month, and the last one says where May is now.
  std::string turns;
  for (const auto& e : journal::readAll(dir / "DB" / journal::kJournalFile)) {
    if (e.table != "FACT.DB" || (e.action != '>' && e.action != '<')) continue;
    turns += e.action;
    EXPECT_NE(fromCp866(e.note).find("записей " + std::to_string(may)), std::string::npos) << fromCp866(e.note);
  }
  for (std::size_t i = 0; i < turns.size(); ++i) EXPECT_EQ(turns[i], i % 2 == 0 ? '>' : '<') << turns;
  const bool archived = !turns.empty() && turns.back() == '>';
  EXPECT_EQ(mayRecords("AFACT.DB"), archived ? may : 0u) << turns;
  EXPECT_EQ(mayRecords("FACT.DB"), archived ? 0u : may) << turns;
}

}  // namespace
}  // namespace zatrax::test
