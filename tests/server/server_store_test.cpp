// The program on a folder that works on the server, run as a user runs it (zatrax-script),
// beside the same folder on its own tables.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <algorithm>
#include <random>

#include <nlohmann/json.hpp>

#include "journal/journal_table.h"
#include "platform/cp866.h"
#include "sample_on_server.h"
#include "script_run.h"
#include "server/moves.h"
#include "server/pg_connection.h"
#include "server/server_config.h"
#include "support/program_folder.h"
#include "support/server_database.h"
#include "support/temp_folder.h"

using namespace zatrax;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

using test::Transcript;
using test::runScript;

json period(const char* routine, int arg, int lists) {
  json steps = json::array({arg ? json{{"run", routine}, {"arg", arg}} : json{{"run", routine}},
                            {{"XGET", {"2024", "1", "3"}}}});
  for (int i = 0; i < lists; ++i) steps.push_back({{"XMENU", "all"}});
  return steps;
}

class ServerStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeSampleFolder(onFolder.path);
    fs::copy(onFolder.path, onServer.path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    test::moveSampleOntoServer(onServer.path, server, server.conninfo(), cache.path);
  }
  test::TempFolder cache{"zatrax-cache"};
  test::TempFolder onFolder{"zatrax-folder"};
  test::TempFolder onServer{"zatrax-server"};
  test::TestDatabase server;
};

struct ReportCase {
  const char* routine;
  int arg;
  int lists;
};

class ServerReportTest : public ServerStoreTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ServerReportTest, IsByteForByteTheFoldersReport) {
  const ReportCase& c = GetParam();
  const Transcript folder = runScript(onFolder.path, period(c.routine, c.arg, c.lists));
  const Transcript onServerRun = runScript(onServer.path, period(c.routine, c.arg, c.lists));
  ASSERT_EQ(folder.status, 0) << folder.errors;
  ASSERT_EQ(onServerRun.status, 0) << onServerRun.errors;
  ASSERT_FALSE(folder.shownText().empty());
  EXPECT_EQ(onServerRun.shownText(), folder.shownText());
}

INSTANTIATE_TEST_SUITE_P(Reports, ServerReportTest,
                         ::testing::Values(ReportCase{"PRINT_FACTR", 0, 4}, ReportCase{"PRINT_FACTRI", 0, 4},
                                           ReportCase{"PRINT_FACTRMO", 0, 3}, ReportCase{"PRINT_FACTRER", 0, 4},
                                           ReportCase{"PRINT_FACTG", 0, 4}, ReportCase{"PRINT_VEDAN", 1, 4},
                                           ReportCase{"PRINT_VEDAN", 2, 4}, ReportCase{"PRINT_ISPOLN", 0, 3}),
                         [](const auto& info) {
                           return std::string(info.param.routine) + (info.param.arg ? std::to_string(info.param.arg) : "");
                         });

// The folder's own tables are only the copy left at the move: changed by hand, they
// change nothing of what the program reports there.
TEST_F(ServerStoreTest, AMovedFolderReportsWhatTheServerHoldsWhateverItsTablesSay) {
  const Transcript before = runScript(onServer.path, period("PRINT_FACTR", 0, 4));
  fs::resize_file(onServer.path / "DB" / "FACT.DB", 0);
  const Transcript after = runScript(onServer.path, period("PRINT_FACTR", 0, 4));
  ASSERT_EQ(after.status, 0) << after.errors;
  EXPECT_EQ(after.shownText(), before.shownText());
  EXPECT_FALSE(after.shownText().empty());
}

// A change made on one workstation is what the next one finds, and the folder's tables
// stay as they were.
TEST_F(ServerStoreTest, ABookChangedOnTheServerIsWhatTheNextStartFinds) {
  const std::string folderKod = test::readFile(onServer.path / "DB" / "KOD.DB");
  const Transcript edit = runScript(onServer.path, json::array({{{"run", "S__KOD"}},
                                                                {{"browse", "goto"}, {"row", 1}},
                                                                {{"browse", "set"}, {"field", "NAME"}, {"value", "Статья с сервера"}},
                                                                {{"browse", "close"}}}));
  ASSERT_EQ(edit.status, 0) << edit.errors;
  server::PgConnection c(server.conninfo());
  EXPECT_EQ(c.exec("SELECT count(*) FROM zatrax.kod WHERE \"name\" = 'Статья с сервера'").value(0, 0), "1");
  EXPECT_EQ(test::readFile(onServer.path / "DB" / "KOD.DB"), folderKod);
  EXPECT_GT(std::stoi(std::string(c.exec("SELECT count(*) FROM zatrax.izmen").value(0, 0))), 0)
      << "the change is in the server's journal";
}

TEST_F(ServerStoreTest, AServerThatCannotBeReachedEndsTheStartWithItsName) {
  server::writeServerConfig(onServer.path / "DB", "host=127.0.0.1 port=1 dbname=books connect_timeout=5");
  const Transcript t = runScript(onServer.path, period("PRINT_FACTR", 0, 4));
  EXPECT_EQ(t.status, 1);
  const auto boxes = t.named("ERRORBOX");
  ASSERT_EQ(boxes.size(), 1u) << t.errors;
  EXPECT_NE(boxes[0].dump().find("127.0.0.1:1/books"), std::string::npos) << boxes[0];
  EXPECT_NE(t.errors.find("нет связи с сервером"), std::string::npos) << t.errors;
}

TEST_F(ServerStoreTest, APasswordIsAskedInTheLoginFormAndNeverShown) {
  const std::string role = "clerk_" + server.name();
  server.sql("CREATE ROLE " + role + " LOGIN SUPERUSER PASSWORD 'right'");
  server::writeServerConfig(onServer.path / "DB", "host=127.0.0.1 port=" + server.port() + " dbname=" + server.name());
  json steps = json::array({{{"XGET", {role, "wrong"}}}, {{"XGET", {role, "right"}}}});
  for (const auto& s : period("PRINT_FACTR", 0, 4)) steps.push_back(s);
  const Transcript t = runScript(onServer.path, steps);
  ASSERT_EQ(t.status, 0) << t.errors;
  const auto forms = t.named("XGET");
  ASSERT_GE(forms.size(), 2u);
  EXPECT_EQ(forms[0]["title"], "Вход на сервер");
  EXPECT_NE(forms[1]["subtitle"].get<std::string>().find("отказал во входе"), std::string::npos) << forms[1];
  for (const auto& c : t.calls) EXPECT_EQ(c.dump().find("right"), std::string::npos) << "password shown: " << c;
  EXPECT_FALSE(t.shownText().empty());
}

}  // namespace

namespace {

// The same work on the server and on the folder ends with the same records; moved out,
// the server's tables hold what the folder's do.
class ServerWorkTest : public ServerStoreTest {
 protected:
  void expectSameTables(const std::vector<std::string>& files) {
    server::PgConnection c(server.conninfo());
    test::TempFolder out("zatrax-out");
    server::moveOut(c, out.path);
    for (const auto& f : files) {
      SCOPED_TRACE(f);
      auto sorted = [](std::vector<test::Row> rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
      };
      EXPECT_EQ(sorted(test::readTable(out.path / "DB" / f)), sorted(test::readTable(onFolder.path / "DB" / f)));
    }
  }
  std::uint32_t factRecords() {
    return platform::Table::open(onFolder.path / "DB" / "FACT.DB", platform::OpenMode::Shared)->recCount();
  }
  // The program's holds on this test's database (the tests' server holds others' too).
  static std::string holds(server::PgConnection& c) {
    return std::string(c.exec("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND "
                              "database = (SELECT oid FROM pg_database WHERE datname = current_database())")
                           .value(0, 0));
  }
  void runOnBoth(const json& steps) {
    const Transcript folder = runScript(onFolder.path, steps);
    const Transcript onServerRun = runScript(onServer.path, steps);
    ASSERT_EQ(folder.status, 0) << folder.errors;
    ASSERT_EQ(onServerRun.status, 0) << onServerRun.errors;
    EXPECT_TRUE(onServerRun.named("ERRORBOX").empty()) << onServerRun.named("ERRORBOX").front();
  }
};

TEST_F(ServerWorkTest, AnEntryRunOnTheServerLeavesWhatItLeavesOnAFolder) {
  json steps = json::array({{{"run", "VVOD"}, {"arg", 1}}});
  const int after = static_cast<int>(factRecords());
  for (int i = 0; i < 3; ++i) {
    const int row = after + 1 + i;
    for (const json& s : {json{{"browse", "goto"}, {"row", row}}, json{{"browse", "edit"}, {"field", "YEAR"}},
                          json{{"GOD", 2024}}, json{{"browse", "edit"}, {"field", "MONTH"}}, json{{"MES", 3}},
                          json{{"browse", "edit"}, {"field", "ORG"}}, json{{"SMENU", 1}},
                          json{{"browse", "set"}, {"field", "SUMMA"}, {"value", std::to_string(100 + i) + ".25"}}})
      steps.push_back(s);
  }
  steps.push_back({{"browse", "close"}});
  runOnBoth(steps);
  expectSameTables({"FACT.DB"});
  server::PgConnection c(server.conninfo());
  EXPECT_EQ(std::string(c.exec("SELECT count(*) FROM zatrax.fact").value(0, 0)), std::to_string(factRecords()));
  std::size_t added = 0;
  for (const auto& e : journal::readAll(onFolder.path / "DB" / journal::kJournalFile)) added += e.action == '+';
  EXPECT_EQ(std::string(c.exec("SELECT count(*) FROM zatrax.izmen WHERE \"action\" = '+'").value(0, 0)),
            std::to_string(added))
      << "the server's journal has each addition the folder's has";
  EXPECT_EQ(std::string(c.exec("SELECT string_agg(DISTINCT \"username\", ',') FROM zatrax.izmen "
                               "WHERE \"action\" = '+' AND \"date\" = '2024-03-15'").value(0, 0)),
            "zatrax_admin")
      << "on the server the journal names the server's login";
}

TEST_F(ServerWorkTest, AMonthMovedIntoTheArchiveAndBackIsMovedOnTheServer) {
  runOnBoth(json::array({{{"run", "D_IN_ARCHIV"}}, {{"ALERTBOX", 2}}, {{"GOD", 2023}}, {{"MES", 5}}, {{"SMENU", 1}},
                         {{"ifAsked", {{"ALERTBOX", 1}}}}}));
  expectSameTables({"FACT.DB", "AFACT.DB"});
  server::PgConnection c(server.conninfo());
  EXPECT_NE(std::string(c.exec("SELECT count(*) FROM zatrax.afact").value(0, 0)), "0");
  EXPECT_EQ(std::string(c.exec("SELECT count(*) FROM zatrax.fact WHERE \"year\" = 2023 AND \"month\" = 5").value(0, 0)),
            "0");
}

// A copy made on the server is the server's data; restored, it replaces what changed since.
TEST_F(ServerWorkTest, ABackupCopyOfTheServerRestoresTheServer) {
  const Transcript copy = runScript(onServer.path, json::array({{{"run", "MADEZIPHDD"}}, {{"SMENU", 1}},
                                                                {{"ifAsked", {{"ALERTBOX", 1}}}},
                                                                {{"ifAsked", {{"GETFILENAME", nullptr}}}}}));
  ASSERT_EQ(copy.status, 0) << copy.errors;
  server::PgConnection c(server.conninfo());
  const std::string kod = std::string(c.exec("SELECT \"name\" FROM zatrax.kod ORDER BY row_id LIMIT 1").value(0, 0));
  c.exec("UPDATE zatrax.kod SET \"name\" = 'Изменено после копии'");
  const Transcript restore = runScript(
      onServer.path, json::array({{{"run", "REZIP"}}, {{"SMENU", 1}}, {{"ALERTBOX", 2}}, {{"ALERTBOX", 2}},
                                  {{"TESTANDSHOWARCHIVE", true}}, {{"ifAsked", {{"ALERTBOX", 2}}}},
                                  {{"ifAsked", {{"GETFILENAME", nullptr}}}}}));
  ASSERT_EQ(restore.status, 0) << restore.errors;
  EXPECT_TRUE(restore.named("ERRORBOX").empty()) << restore.named("ERRORBOX").front();
  EXPECT_EQ(std::string(c.exec("SELECT \"name\" FROM zatrax.kod ORDER BY row_id LIMIT 1").value(0, 0)), kod);
  EXPECT_EQ(std::string(c.exec("SELECT count(*) FROM zatrax.kod WHERE \"name\" = 'Изменено после копии'").value(0, 0)),
            "0");
}

// A copy of the program killed in the middle of its entry run leaves on the server what it
// saved, whole, and nothing of a row still unfinished; its holds go with its session.
TEST_F(ServerWorkTest, AProgramKilledInTheMiddleOfAnEntryRunKeepsWhatItSavedAndHoldsNothing) {
  server::PgConnection c(server.conninfo());
  const std::string before = std::string(c.exec("SELECT count(*) FROM zatrax.fact").value(0, 0));
  const int after = static_cast<int>(factRecords());
  json steps = json::array({{{"run", "VVOD"}, {"arg", 1}}});
  for (const json& s : {json{{"browse", "goto"}, {"row", after + 1}}, json{{"browse", "edit"}, {"field", "YEAR"}},
                        json{{"GOD", 2024}}, json{{"browse", "edit"}, {"field", "MONTH"}}, json{{"MES", 3}},
                        json{{"browse", "edit"}, {"field", "ORG"}}, json{{"SMENU", 1}},
                        json{{"browse", "set"}, {"field", "SUMMA"}, {"value", "66.00"}},
                        json{{"browse", "goto"}, {"row", after + 2}},
                        json{{"browse", "set"}, {"field", "SUMMA"}, {"value", "77.00"}}, json{{"wait", 600}}})
    steps.push_back(s);
  test::Background run(onServer.path, steps, "killed");
  for (int i = 0; i < 1000 && run.output().find("\"77.00\"") == std::string::npos; ++i) ::usleep(20000);
  ASSERT_NE(run.output().find("\"77.00\""), std::string::npos) << run.output();
  run.kill();
  EXPECT_EQ(std::string(c.exec("SELECT count(*) FROM zatrax.fact").value(0, 0)), std::to_string(std::stoi(before) + 1));
  EXPECT_EQ(std::string(c.exec("SELECT count(*) FROM zatrax.fact WHERE \"summa\" = 66 AND \"year\" = 2024 "
                               "AND \"month\" = 3").value(0, 0)),
            "1");
  EXPECT_EQ(std::string(c.exec("SELECT count(*) FROM zatrax.fact WHERE \"summa\" = 77").value(0, 0)), "0");
  for (int i = 0; i < 100 && holds(c) != "0"; ++i) ::usleep(20000);  // its session ends as it notices
  EXPECT_EQ(holds(c), "0") << "its holds went with its session";
}

}  // namespace

namespace {

// A report reads every table as the server held them when it started: what another
// workstation commits meanwhile (a month moved away) is not half in it.
TEST_F(ServerStoreTest, AReportReadsTheServerAsItWasWhenItStarted) {
  const Transcript before = runScript(onServer.path, period("PRINT_FACTR", 0, 4));
  ASSERT_EQ(before.status, 0) << before.errors;
  json steps = json::array({{{"run", "PRINT_FACTR"}}, {{"XGET", {"2024", "1", "3"}}}, {{"wait", 2}}});
  for (int i = 0; i < 4; ++i) steps.push_back({{"XMENU", "all"}});
  test::Background report(onServer.path, steps, "report");
  for (int i = 0; i < 1000 && report.output().find("\"XGET\"") == std::string::npos; ++i) ::usleep(20000);
  ASSERT_NE(report.output().find("\"XGET\""), std::string::npos) << report.output();
  server.sql("DELETE FROM zatrax.fact WHERE \"year\" = 2024 AND \"month\" = 2");
  ASSERT_EQ(report.wait(), 0);
  std::string text;
  const std::string out = report.output();
  for (std::size_t pos = 0, end; (end = out.find('\n', pos)) != std::string::npos; pos = end + 1) {
    const json call = json::parse(out.substr(pos, end - pos));
    if (call.value("call", "") == "TXTVIEW" || call.value("call", "") == "TEXTEDIT" || call.value("call", "") == "EDITOR")
      text = call.value("text", "");
  }
  EXPECT_EQ(text, before.shownText()) << "the report saw the server of its start";
  const Transcript after = runScript(onServer.path, period("PRINT_FACTR", 0, 4));
  EXPECT_NE(after.shownText(), before.shownText()) << "the next report sees the deletion";
}

// The working copies are kept between starts, but never trusted over the server: a
// table changed there in between, by anyone, is fetched again.
TEST_F(ServerStoreTest, ATableTheServerChangedBetweenTwoStartsIsFetchedAgain) {
  const Transcript first = runScript(onServer.path, period("PRINT_FACTR", 0, 4));
  ASSERT_EQ(first.status, 0) << first.errors;
  bool kept = false;
  for (const auto& e : fs::recursive_directory_iterator(cache.path)) kept = kept || e.path().filename() == "FACT.DB";
  EXPECT_TRUE(kept) << "the copy is kept for the next start";

  server::PgConnection c(server.conninfo());
  c.exec("UPDATE zatrax.fact SET \"summa\" = \"summa\" + 1000 WHERE \"year\" = 2024 AND \"month\" = 2");
  const Transcript second = runScript(onServer.path, period("PRINT_FACTR", 0, 4));
  ASSERT_EQ(second.status, 0) << second.errors;
  EXPECT_NE(second.shownText(), first.shownText());

  c.exec("UPDATE zatrax.fact SET \"summa\" = \"summa\" - 1000 WHERE \"year\" = 2024 AND \"month\" = 2");
  const Transcript third = runScript(onServer.path, period("PRINT_FACTR", 0, 4));
  EXPECT_EQ(third.shownText(), first.shownText());
}

}  // namespace

namespace {

// A new program folder made from a folder on the server takes the books as the server
// holds them and the folder's own news, and keeps its tables as files.
TEST_F(ServerStoreTest, ANewProgramFolderTakesTheServersBooks) {
  server::PgConnection c(server.conninfo());
  c.exec("UPDATE zatrax.uch SET \"uch\" = 'Лицей' WHERE \"nom\" = 1");
  test::TempFolder base("zatrax-newdir");
  const Transcript t = runScript(onServer.path, json::array({{{"run", "NEW_DIR"}}, {{"ALERTBOX", 2}},
                                                             {{"XGET", {base.path.string(), "ZATRAX25", "2025"}}},
                                                             {{"SMENU", 1}}, {{"ifAsked", {{"ALERTBOX", 1}}}}}));
  ASSERT_EQ(t.status, 0) << t.errors;
  const fs::path db = base.path / "ZATRAX25" / "DB";
  ASSERT_TRUE(fs::exists(db / "UCH.DB")) << t.named("ERRORBOX").size();
  EXPECT_EQ(test::readTable(db / "UCH.DB").at(0).at("UCH"), "Лицей");
  EXPECT_EQ(test::readTable(db / "KOD.DB"), test::readTable(onFolder.path / "DB" / "KOD.DB"));
  EXPECT_EQ(test::readFile(db / "WILLDELT.DB"), test::readFile(onServer.path / "DB" / "WILLDELT.DB"));
  EXPECT_FALSE(server::worksOnServer(db));
  EXPECT_EQ(test::readTable(db / "FACT.DB").size(), 0u);
}

}  // namespace

namespace {

// Who is working on the server is the server's own list: a copy editing a record is named
// with what it does and what it holds, another copy reaching for that record is told who
// holds it, and a copy that dies is gone from the list with its holds.
TEST_F(ServerStoreTest, WhoIsWorkingAndWhoHoldsARecordComeFromTheServer) {
  std::ofstream(onServer.path / "holder.json")
      << json({{"today", "2024-03-15 10:30:00"},
               {"steps", {{{"run", "VVOD"}, {"arg", 1}}, {{"browse", "goto"}, {"row", 1}},
                          {{"browse", "set"}, {"field", "SUMMA"}, {"value", "5.00"}}, {{"wait", 600}}}}})
             .dump();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::chdir(onServer.path.c_str());
    ::execl((std::string(ZATRAX_BINARY_DIR) + "/src/zatrax-script").c_str(), "zatrax-script", "holder.json",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  server::PgConnection c(server.conninfo());
  for (int i = 0; i < 500; ++i) {
    if (std::string(c.exec("SELECT count(*) FROM zatrax.sessions WHERE routine <> ''").value(0, 0)) != "0") break;
    ::usleep(20000);
  }
  ::usleep(300000);
  const Transcript who = runScript(onServer.path, json::array({{{"run", "KTO"}}}));
  const Transcript refused = runScript(
      onServer.path, json::array({{{"run", "VVOD"}, {"arg", 1}}, {{"browse", "goto"}, {"row", 1}},
                                  {{"browse", "set"}, {"field", "SUMMA"}, {"value", "6.00"}}, {{"browse", "close"}}}));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ASSERT_EQ(who.status, 0) << who.errors;
  const json rows = who.named("WHOLIST").at(0).at("rows");
  ASSERT_EQ(rows.size(), 2u) << rows.dump();
  // The holder started first; the asking copy's own session is the marked one.
  EXPECT_EQ(rows[0].get<std::string>().rfind("  ", 0), 0u) << rows.dump();
  EXPECT_EQ(rows[1].get<std::string>().rfind("* ", 0), 0u) << rows.dump();
  const std::string list = who.named("WHOLIST").at(0).dump();
  EXPECT_NE(list.find("Ввод фактических расходов"), std::string::npos) << list;
  EXPECT_NE(list.find("FACT.DB (записей: 1)"), std::string::npos) << list;
  EXPECT_NE(list.find("zatrax_admin"), std::string::npos) << list;
  std::string said;
  for (const auto& c : refused.calls)
    if (c.value("call", "") == "ERRORBOX") said += c.dump();
  EXPECT_NE(said.find("Запись сейчас изменяет zatrax_admin ("), std::string::npos) << said;
  server::PgConnection check(server.conninfo());
  EXPECT_EQ(std::string(check.exec("SELECT count(*) FROM zatrax.fact WHERE \"summa\" = 6").value(0, 0)), "0");
  EXPECT_EQ(std::string(check.exec("SELECT count(*) FROM zatrax.fact WHERE \"summa\" = 5").value(0, 0)), "1")
      << "the holder's saved value is the server's";

  for (int i = 0; i < 100 && std::string(c.exec("SELECT count(*) FROM zatrax.sessions s JOIN pg_stat_activity a "
                                                "ON a.pid = s.pid").value(0, 0)) != "0";
       ++i)
    ::usleep(20000);
  const Transcript after = runScript(onServer.path, json::array({{{"run", "KTO"}}}));
  EXPECT_EQ(after.named("WHOLIST").at(0).dump().find("Ввод фактических расходов"), std::string::npos)
      << "the dead copy is gone with its session";
}

}  // namespace
