// An office's day in a minute: ten accountants enter and change records in the same
// table, two pairs of them on the same institution and two on the same record, while the
// chief accountant moves a month into the archive and back and prints it, and the server
// is restarted in the middle. Nothing committed is lost or doubled: the tables are what
// the journal says from the start; no report sees half of a move; every refusal of a
// held record names its holder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "journal/journal_table.h"
#include "platform/cp866.h"
#include "platform/dbf_table.h"
#include "sample_on_server.h"
#include "script_run.h"
#include "server/pg_connection.h"
#include "store/catalogue.h"
#include "support/server_database.h"
#include "support/temp_folder.h"

using namespace zatrax;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

constexpr int kAccountants = 10;
constexpr double kSeconds = 60;

// Its own server, so that its restart ends no other test's sessions.
class OwnServer {
 public:
  explicit OwnServer(const fs::path& dir) : dir_(dir) {
    run("start");
    ::setenv("ZATRAX_TEST_PG", dir_.c_str(), 1);
  }
  ~OwnServer() { run("stop"); }
  void restart() { run("restart"); }

 private:
  void run(const char* action) {
    const std::string cmd = std::string("sh '") + ZATRAX_PG_SCRIPT + "' " + action + " '" + dir_.string() + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  fs::path dir_;
};

json ifAsked(const char* call, json answer) { return {{"ifAsked", {{call, std::move(answer)}}}}; }
json browse(const char* action) { return {{"browse", action}}; }
json set(const std::string& value) { return {{"browse", "set"}, {"field", "SUMMA"}, {"value", value}}; }

// Adds records of its institution for about a minute, changing each once; `contested`
// also keeps going back to the first record, which another accountant does too.
json accountantSteps(int who, bool contested, int year, int month) {
  json s = json::array({{{"run", "VVOD"}, {"arg", 1}}});
  const int institution = who % 5 + 1;
  const int rounds = static_cast<int>(kSeconds / 0.6);
  for (int i = 0; i < rounds; ++i) {
    for (const json& step : {browse("append"), json{{"browse", "edit"}, {"field", "YEAR"}}, ifAsked("GOD", year),
                             json{{"browse", "edit"}, {"field", "MONTH"}}, ifAsked("MES", month),
                             json{{"browse", "edit"}, {"field", "ORG"}}, ifAsked("SMENU", institution),
                             set(std::to_string(who * 1000 + i) + ".25"), set(std::to_string(who * 1000 + i) + ".50"),
                             json{{"wait", 0.5}}})
      s.push_back(step);
    if (contested && i % 3 == 0)
      for (const json& step : {json{{"browse", "goto"}, {"row", 1}}, set(std::to_string(who) + "0" + std::to_string(i)),
                               json{{"wait", 0.3}}})
        s.push_back(step);
  }
  s.push_back(browse("close"));
  s.push_back(ifAsked("ALERTBOX", 2));  // this run's unfinished rows, if a refusal left some
  return s;
}

json reportSteps(int year, int month) {
  json s = json::array({{{"run", "PRINT_FACTR"}}, ifAsked("XGET", {std::to_string(year), std::to_string(month),
                                                                  std::to_string(month)})});
  for (int i = 0; i < 4; ++i) s.push_back(ifAsked("XMENU", "all"));
  return s;
}

json chiefSteps(int year, int month) {
  json s = json::array();
  const int rounds = static_cast<int>(kSeconds / 4);
  for (int i = 0; i < rounds; ++i)
    for (const char* routine : {"D_IN_ARCHIV", "D_FROM_ARCHIV"}) {
      for (const json& step : {json{{"run", routine}}, ifAsked("ALERTBOX", 2), ifAsked("GOD", year),
                               ifAsked("MES", month), ifAsked("SMENU", 1), ifAsked("ALERTBOX", 1)})
        s.push_back(step);
      for (const json& step : reportSteps(year, month)) s.push_back(step);
      s.push_back({{"wait", 1}});
    }
  return s;
}

std::vector<json> callsOf(const std::string& out) {
  std::vector<json> calls;
  for (std::size_t pos = 0, end; (end = out.find('\n', pos)) != std::string::npos; pos = end + 1)
    if (end > pos) calls.push_back(json::parse(out.substr(pos, end - pos)));
  return calls;
}

// The text the report begun at calls[from - 1] (its period form) shows, if any.
std::string reportText(const std::vector<json>& calls, std::size_t from) {
  for (std::size_t i = from; i < calls.size() && calls[i].value("call", "") != "XGET" && calls[i].value("call", "") != "GOD";
       ++i)
    if (calls[i].value("call", "") == "TXTVIEW" || calls[i].value("call", "") == "TEXTEDIT" ||
        calls[i].value("call", "") == "EDITOR")
      return calls[i].value("text", "");
  return {};
}

// A record of FACT.DB as the server gives it and as a journal image holds it, the same.
const char* kRecordSql =
    "coalesce(\"year\"::text, '') || '|' || coalesce(\"month\"::text, '') || '|' || coalesce(\"bill\"::text, '') || '|' "
    "|| coalesce(\"org\"::text, '') || '|' || coalesce(\"mo\", '') || '|' || coalesce(\"razdel\", '') || '|' || "
    "coalesce(\"kod\", '') || '|' || coalesce(\"podkod\", '') || '|' || coalesce(\"statn\"::text, '') || '|' || "
    "coalesce(to_char(\"summa\", 'FM999999990.00'), '')";

std::string recordOfImage(const std::string& utf8) {
  static const platform::Layout layout = platform::normalizeLayout(store::layoutOf("FACT.DB"));
  std::string bytes = " " + platform::toCp866(utf8);
  std::size_t width = 1;
  for (const auto& f : layout) width += static_cast<std::size_t>(f.length);
  bytes.resize(width, ' ');
  const platform::RecordView r(layout, bytes.data());
  std::string out;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const bool number = layout[i].type == 'N';
    std::string v = platform::fromCp866(number ? platform::trim(r.raw(static_cast<int>(i)))
                                               : platform::trimRight(r.raw(static_cast<int>(i))));
    if (number && layout[i].decimals == 0 && !v.empty()) v = std::to_string(std::stoll(v));
    if (number && layout[i].decimals == 2 && !v.empty()) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.2f", std::stod(v));
      v = buf;
    }
    out += (i ? "|" : "") + v;
  }
  return out;
}

class SoakTest : public ::testing::Test {
 protected:
  std::vector<std::string> rows(server::PgConnection& c, const std::string& sql) {
    server::PgResult r = c.exec(sql);
    std::vector<std::string> out;
    for (int i = 0; i < r.rows(); ++i) out.emplace_back(r.value(i, 0));
    return out;
  }
  std::vector<std::string> bothTables(server::PgConnection& c) {
    auto all = rows(c, std::string("SELECT ") + kRecordSql + " FROM zatrax.fact");
    for (auto& r : rows(c, std::string("SELECT ") + kRecordSql + " FROM zatrax.afact")) all.push_back(r);
    std::sort(all.begin(), all.end());
    return all;
  }
  test::TempFolder scratch{"zatrax-soak"};
};

TEST_F(SoakTest, TenAccountantsAndAChiefThroughAServerRestartLoseNothing) {
  OwnServer pg(scratch.path / "pg");
  test::TestDatabase db;
  const fs::path folder = scratch.path / "folder";
  fs::create_directories(folder);
  test::writeSampleFolder(folder);
  test::moveSampleOntoServer(folder, db, db.conninfoWithoutUser(), scratch.path / "cache");
  for (int i = 0; i < kAccountants; ++i) {
    db.sql("CREATE ROLE acc" + std::to_string(i) + " LOGIN");
    db.sql("GRANT zatrax_buhgalter TO acc" + std::to_string(i));
  }

  server::PgConnection admin(db.conninfo());
  const std::vector<std::string> start = bothTables(admin);
  // The journal the sample folder came with is history: the day's entries follow it.
  const std::string journalStart = rows(admin, "SELECT coalesce(max(row_id), 0) FROM zatrax.izmen").at(0);
  // Two accountants fight over the first record; all of them add records in December of
  // its year, after it in the key's order. The chief moves a month of another year, whose
  // report (with its totals from the year's start) none of them changes.
  const std::string first = rows(admin, "SELECT \"year\" || ' ' || \"month\" FROM zatrax.fact ORDER BY " +
                                            server::orderTerms(*server::serverTableOf("FACT.DB")) + " LIMIT 1")
                                .at(0);
  const int enteredYear = std::stoi(first.substr(0, first.find(' ')));
  ASSERT_LT(std::stoi(first.substr(first.find(' ') + 1)), 12) << first;
  const std::string moved = rows(admin, "SELECT \"year\" || ' ' || \"month\" FROM zatrax.fact WHERE \"year\" <> " +
                                            std::to_string(enteredYear) + " GROUP BY 1 ORDER BY count(*) DESC LIMIT 1")
                                .at(0);
  const int year = std::stoi(moved.substr(0, moved.find(' '))), month = std::stoi(moved.substr(moved.find(' ') + 1));
  const test::Transcript whole = [&] {
    ::setenv("PGUSER", "zatrax_admin", 1);
    return test::runScript(folder, reportSteps(year, month), "whole");
  }();
  ASSERT_EQ(whole.status, 0) << whole.errors;
  const std::string wholeText = whole.shownText();
  ASSERT_FALSE(wholeText.empty());
  // The same report with the month in the archive: its totals from the year's start stay.
  json away = json::array({{{"run", "D_IN_ARCHIV"}}, {{"ALERTBOX", 2}}, {{"GOD", year}}, {{"MES", month}}, {{"SMENU", 1}}});
  for (const json& step : reportSteps(year, month)) away.push_back(step);
  for (const json& step : {json{{"run", "D_FROM_ARCHIV"}}, json{{"ALERTBOX", 2}}, json{{"GOD", year}},
                           json{{"MES", month}}, json{{"SMENU", 1}}})
    away.push_back(step);
  const test::Transcript without = test::runScript(folder, away, "without");
  ASSERT_EQ(without.status, 0) << without.errors;
  const std::string withoutText = without.shownText();
  ASSERT_NE(withoutText, wholeText);
  ASSERT_EQ(bothTables(admin), start);

  std::vector<std::unique_ptr<test::Background>> workers;
  for (int i = 0; i < kAccountants; ++i)
    workers.push_back(std::make_unique<test::Background>(folder, accountantSteps(i, i < 2, enteredYear, 12), "acc" + std::to_string(i),
                                                         "acc" + std::to_string(i)));
  // The chief begins once everyone is in the entry run: a move holds the table while it
  // moves, and the entry run cannot open meanwhile.
  for (auto& w : workers) {
    for (int i = 0; i < 12000 && w->output().find("\"call\":\"MBROW\"") == std::string::npos; ++i) ::usleep(10000);
    ASSERT_NE(w->output().find("\"call\":\"MBROW\""), std::string::npos) << w->output() << w->errors();
  }
  workers.push_back(std::make_unique<test::Background>(folder, chiefSteps(year, month), "chief", "zatrax_admin"));
  std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds / 2));
  pg.restart();
  for (auto& w : workers) EXPECT_EQ(w->wait(), 0) << w->errors();

  // Nothing lost or doubled: both tables are the start with the journal's changes made.
  server::PgConnection after(db.conninfo());
  std::multiset<std::string> replay(start.begin(), start.end());
  server::PgResult journal = after.exec(
      "SELECT \"action\", coalesce(rpad(\"before\", 254) || coalesce(\"beforex\", ''), ''), "
      "coalesce(rpad(\"after\", 254) || coalesce(\"afterx\", ''), ''), \"username\" || ' ' || \"routine\" || ' ' || "
      "\"time\" || ' ' || row_id FROM zatrax.izmen "
      "WHERE \"tablename\" = 'FACT.DB' AND row_id > " + journalStart + " ORDER BY row_id");
  std::size_t missing = 0;
  std::string missed;
  for (int i = 0; i < journal.rows(); ++i) {
    const char action = journal.value(i, 0).at(0);
    if (action == '-' || action == '=') {
      const std::string before = recordOfImage(std::string(journal.value(i, 1)));
      auto it = replay.find(before);
      if (it == replay.end()) {
        ++missing;
        missed += std::string(1, action) + " " + before + "\n";
        const std::string key = before.substr(0, before.rfind('|'));
        for (int k = 0; k < journal.rows(); ++k) {
          const std::string b = recordOfImage(std::string(journal.value(k, 1))), a = recordOfImage(std::string(journal.value(k, 2)));
          if (b.rfind(key, 0) == 0 || a.rfind(key, 0) == 0)
            missed += "   " + std::string(journal.value(k, 3)) + " " + std::string(journal.value(k, 0)) + " " + b + " -> " + a + "\n";
        }
      } else {
        replay.erase(it);
      }
    }
    if (action == '+' || action == '=') replay.insert(recordOfImage(std::string(journal.value(i, 2))));
  }
  EXPECT_EQ(missing, 0u) << "the journal changed records the tables never held:\n" << missed;
  const std::vector<std::string> now = bothTables(after);
  const std::vector<std::string> replayed(replay.begin(), replay.end());
  std::vector<std::string> onlyReplayed, onlyStored;
  std::set_difference(replayed.begin(), replayed.end(), now.begin(), now.end(), std::back_inserter(onlyReplayed));
  std::set_difference(now.begin(), now.end(), replayed.begin(), replayed.end(), std::back_inserter(onlyStored));
  auto some = [](const std::vector<std::string>& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size() && i < 10; ++i) out += "  " + v[i] + "\n";
    return out;
  };
  EXPECT_TRUE(onlyReplayed.empty() && onlyStored.empty())
      << onlyReplayed.size() << " only in the journal's replay:\n" << some(onlyReplayed) << onlyStored.size()
      << " only in the tables:\n" << some(onlyStored);
  EXPECT_GT(now.size(), start.size() + kAccountants) << "the accountants' records are there";

  std::size_t reports = 0, refusals = 0, told = 0;
  for (int i = 0; i <= kAccountants; ++i) {
    const std::string name = i < kAccountants ? "acc" + std::to_string(i) : "chief";
    const std::vector<json> calls = callsOf(workers[static_cast<std::size_t>(i)]->output());
    for (std::size_t k = 0; k < calls.size(); ++k) {
      const json& c = calls[k];
      // No report sees half of a move: its month is there whole or not at all.
      if (c.value("call", "") == "XGET") {
        const std::string text = reportText(calls, k + 1);
        if (!text.empty()) {
          ++reports;
          EXPECT_TRUE(text == wholeText || text == withoutText) << name << ":\n" << text;
        }
      }
      const std::string said = c.dump();
      // The restart is said: the link came back, or it is lost.
      if (said.find("Связь с сервером") != std::string::npos) {
        ++told;
        break;
      }
      if (c.value("call", "") != "ERRORBOX" && !(c.value("call", "") == "ALERTBOX" && c.contains("icon"))) continue;
      if (said.find("Запись сейчас изменяет") != std::string::npos) {
        ++refusals;
        EXPECT_EQ(said.find("другой пользователь"), std::string::npos) << name << ": " << said;
        EXPECT_NE(said.find("изменяет acc"), std::string::npos) << name << ": " << said;
      }
    }
  }
  EXPECT_GT(reports, 0u) << "the chief printed the month";
  EXPECT_EQ(told, static_cast<std::size_t>(kAccountants + 1)) << "every copy said the link broke";
  EXPECT_GT(refusals, 0u) << "the two on the first record met";
}

}  // namespace
