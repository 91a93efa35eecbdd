// Several accountants in the same entry run on the server at once, each a copy of the
// program of its own: records held while edited, saves checked against what is stored,
// a move refused while a record of its month is held.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "sample_on_server.h"
#include "script_run.h"
#include "server/pg_connection.h"
#include "server/row_holds.h"
#include "server/server_tables.h"
#include "support/server_database.h"
#include "support/temp_folder.h"

using namespace zatrax;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// Rows count from 1 in the list's own order, so go(1) stands on the record whose id firstRowId()
// gives.
json go(int row) { return {{"browse", "goto"}, {"row", row}}; }
json set(const std::string& field, const std::string& value) {
  return {{"browse", "set"}, {"field", field}, {"value", value}};
}
// Opens the field's own dialog, so the step after it in a script has to be the answer to that
// dialog.
json edit(const std::string& field) { return {{"browse", "edit"}, {"field", field}}; }
const json closeBrowse = {{"browse", "close"}};

// A new record in blank row `row`: 2024, March, the first institution, `amount`.
std::vector<json> newRecord(int row, const std::string& amount) {
  // Each edit is followed at once by the answer to the dialog it opens; the amount is typed
  // directly. The caller must pass the first row after the stored records, counting those that
  // others have added by then.
  return {go(row), edit("YEAR"), {{"GOD", 2024}}, edit("MONTH"), {{"MES", 3}}, edit("ORG"), {{"SMENU", 1}},
          set("SUMMA", amount)};
}

class EntryAtOnceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeSampleFolder(folder.path);
    test::moveSampleOntoServer(folder.path, server, server.conninfo(), cache.path);
  }
  // Every query gets a connection of its own, so it sees only what the program's copies have
  // committed and keeps no transaction open between steps. A query without rows gives an empty
  // string, which is how the tests recognise a record that is gone.
  std::string sql(const std::string& query) {
    server::PgConnection c(server.conninfo());
    server::PgResult r = c.exec(query);
    return r.rows() ? std::string(r.value(0, 0)) : std::string();
  }
  int factCount() { return std::stoi(sql("SELECT count(*) FROM zatrax.fact")); }
  // The first record of the entry run: the first in the key's order.
  std::string firstRowId() {
    // The order comes from the table's key terms, since row_id alone need not follow the order in
    // which the run lists its records.
    return sql("SELECT row_id FROM zatrax.fact ORDER BY " + server::orderTerms(*server::serverTableOf("FACT.DB")) +
               " LIMIT 1");
  }
  // Waits until `query` gives `want` (about 20 s at most); what it last gave.
  std::string waitFor(const std::string& query, const std::string& want) {
    // Gives back the last value instead of failing, so the caller's own assertion shows what the
    // server really held when the time ran out.
    std::string got;
    for (int i = 0; i < 1000 && (got = sql(query)) != want; ++i) ::usleep(20000);
    return got;
  }
  // Returns nothing because ASSERT_NE can be used only in a void function; the output read so far
  // is printed if the text never comes.
  void waitForOutput(const test::Background& b, const std::string& text) {
    for (int i = 0; i < 1000 && b.output().find(text) == std::string::npos; ++i) ::usleep(20000);
    ASSERT_NE(b.output().find(text), std::string::npos) << b.output();
  }
  // Members are destroyed in reverse order: the database first, then the program's folder, then
  // the cache. The copies started inside a test body are gone before any of them.
  test::TempFolder cache{"zatrax-cache"};
  test::TempFolder folder{"zatrax-server"};
  test::TestDatabase server;
};

// Puts the opening of the entry run first and then joins the parts, in their order, into one flat
// list, so a test can mix newRecord() with single steps.
json steps(std::initializer_list<std::vector<json>> parts) {
  json out = json::array({{{"run", "VVOD"}, {"arg", 1}}});
  for (const auto& p : parts)
    for (const auto& s : p) out.push_back(s);
  return out;
}

TEST_F(EntryAtOnceTest, TwoAccountantsEnterInTheSameTableAtOnceAndBothAreSaved) {
  const int before = factCount();
  // The first copy takes the first blank row and then waits without closing, so its run and its
  // session are still open while the second one works.
  std::vector<json> first = newRecord(before + 1, "111.11");
  first.push_back({{"wait", 600}});
  test::Background a(folder.path, steps({first}), "first");
  // The first copy's record is on the server while its run stays open.
  ASSERT_EQ(waitFor("SELECT count(*) FROM zatrax.fact WHERE \"summa\" = 111.11", "1"), "1") << a.output();
  // This copy starts only after the other's record is stored, so its first blank row is before +
  // 2.
  const test::Transcript b =
      test::runScript(folder.path, steps({newRecord(before + 2, "222.22"), {closeBrowse}}), "second");
  // The script is still in its long wait, so the copy is ended by force. Its record counts below
  // all the same, because it was stored before the kill.
  a.kill();
  ASSERT_EQ(b.status, 0) << b.errors;
  EXPECT_EQ(b.boxes(), "") << "the second copy was not kept out";
  EXPECT_EQ(factCount(), before + 2);
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.fact WHERE \"summa\" IN (111.11, 222.22) AND \"year\" = 2024 "
                "AND \"month\" = 3"),
            "2");
  // Distinct contents are counted, so one addition written twice could not pass for two.
  EXPECT_EQ(sql("SELECT count(DISTINCT \"after\") FROM zatrax.izmen WHERE \"action\" = '+'"), "2")
      << "each addition is in the journal, written with it";
  // In pg_locks an objsubid of 2 marks advisory locks taken with two integer keys. The view covers
  // the whole server, hence the filter on the current database. The server may notice a killed
  // client only after a moment, so the count is awaited and not read once.
  EXPECT_EQ(waitFor("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2 AND database = "
                    "(SELECT oid FROM pg_database WHERE datname = current_database())",
                    "0"),
            "0")
      << "the killed copy's hold went with its session";
}

struct RaceCase {
  const char* name;
  // The capital letters ID stand for the record's row_id, which is known only once the sample is
  // on the server; the test puts it in.
  const char* meanwhile;  // done by another, between the run's opening and its save
  const char* told;
  const char* stored;     // the record's amount afterwards ("": gone)
};

class LostUpdateTest : public EntryAtOnceTest, public ::testing::WithParamInterface<RaceCase> {};

// What another saved after the run read the record is never overwritten unseen: the save
// is refused with what is stored now, and the next try, with that in view, is saved.
TEST_P(LostUpdateTest, ASaveOverAnotherOnesChangeIsRefusedAndSaidWhy) {
  const RaceCase& c = GetParam();
  const std::string id = firstRowId();
  // The wait leaves time for the other's change between the reading of the record and the first
  // save. Two different amounts are then saved, so the stored value tells which of the tries went
  // through.
  test::Background a(folder.path, steps({{{{"wait", 2}}, go(1), set("SUMMA", "7.00"), set("SUMMA", "8.00"), closeBrowse}}),
                     "run");
  // The list's call in the output shows that the run has opened it. A change made earlier would
  // simply be read with the record, and there would be no conflict to refuse.
  waitForOutput(a, "\"call\":\"MBROW\"");
  std::string statement = c.meanwhile;
  // The search respects case, so row_id does not match and the first capital ID is the
  // placeholder. A case without one would make replace() throw, as the position would be npos.
  statement.replace(statement.find("ID"), 2, id);
  server.sql(statement);
  ASSERT_EQ(a.wait(), 0) << a.output();
  const std::string out = a.output();
  EXPECT_NE(out.find(c.told), std::string::npos) << out;
  EXPECT_EQ(sql("SELECT \"summa\" FROM zatrax.fact WHERE row_id = " + id), c.stored);
}

// In "changed" the stored amount becomes 4242 behind the run's back: saving 7.00 is refused with a
// message quoting 4242.00, and saving 8.00 then succeeds. In "deleted" neither amount is stored,
// and the query finds no row, which sql() gives as an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, LostUpdateTest,
    ::testing::Values(RaceCase{"changed", "UPDATE zatrax.fact SET \"summa\" = 4242, row_version = row_version + 1 WHERE row_id = ID",
                               "Запись изменена другим пользователем: сейчас в ней Сумма 4242.00", "8.00"},
                      RaceCase{"deleted", "DELETE FROM zatrax.fact WHERE row_id = ID",
                               "Запись удалена или перенесена в архив другим пользователем", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryAtOnceTest, AnArchiveMoveIsRefusedWhileARecordOfItsMonthIsHeldAndGoesOnForAnother) {
  const std::string id = firstRowId();
  const int year = std::stoi(sql("SELECT \"year\" FROM zatrax.fact WHERE row_id = " + id));
  const int month = std::stoi(sql("SELECT \"month\" FROM zatrax.fact WHERE row_id = " + id));
  // The row comparison is true when the year or the month differs, so this finds some other period
  // that has records. Both numbers come back in one text, split at the blank further down.
  const std::string other =
      sql("SELECT \"year\" || ' ' || \"month\" FROM zatrax.fact WHERE (\"year\", \"month\") <> (" + std::to_string(year) +
          ", " + std::to_string(month) + ") LIMIT 1");
  // The run stays on the record after saving it, which keeps it held; 5.00 appearing on the server
  // tells that this point is reached.
  test::Background a(folder.path, steps({{go(1), set("SUMMA", "5.00"), {{"wait", 600}}}}), "holder");
  ASSERT_EQ(waitFor("SELECT \"summa\" FROM zatrax.fact WHERE row_id = " + id, "5.00"), "5.00") << a.output();
  // The last answer is conditional, so the same script serves a move that is refused and one that
  // goes through.
  auto move = [&](int y, int m) {
    return test::runScript(folder.path,
                           json::array({{{"run", "D_IN_ARCHIV"}}, {{"ALERTBOX", 2}}, {{"GOD", y}}, {{"MES", m}},
                                        {{"SMENU", 1}}, {{"ifAsked", {{"ALERTBOX", 1}}}}}),
                           "move");
  };
  const std::string period = " WHERE \"year\" = " + std::to_string(year) + " AND \"month\" = " + std::to_string(month);
  const std::string inMonth = sql("SELECT count(*) FROM zatrax.fact" + period);
  const test::Transcript refused = move(year, month);
  ASSERT_EQ(refused.status, 0) << refused.errors;
  EXPECT_NE(refused.boxes().find("сейчас изменяются записи этого месяца"), std::string::npos) << refused.boxes();
  EXPECT_NE(refused.boxes().find("Их держит: zatrax_admin"), std::string::npos) << refused.boxes();
  // Both tables are looked at: rows copied to the archive but not yet taken out of the entry table
  // would leave this count as it was.
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.fact" + period), inMonth) << "nothing of the month moved";
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.afact" + period), "0");

  const int otherYear = std::stoi(other.substr(0, other.find(' '))), otherMonth = std::stoi(other.substr(other.find(' ') + 1));
  const test::Transcript moved = move(otherYear, otherMonth);
  ASSERT_EQ(moved.status, 0) << moved.errors;
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.fact WHERE \"year\" = " + std::to_string(otherYear) +
                " AND \"month\" = " + std::to_string(otherMonth)),
            "0")
      << "another month moves while the record is held";
  a.kill();
}

// F5 brings the others' saved records in; the closing removes this run's own unfinished
// row, asking about it alone, and leaves another's alone.
TEST_F(EntryAtOnceTest, RefreshShowsOthersRecordsAndTheClosingTakesOnlyOwnUnfinishedRows) {
  const int before = factCount();
  // Two rows are added from outside during the wait, so after the refresh the first blank row is
  // before + 3. Only an amount is typed there, which leaves the row unfinished and brings up the
  // question at closing that ALERTBOX answers.
  test::Background a(
      folder.path,
      steps({{{{"wait", 2}}, {{"browse", "find"}, {"text", "98765.43"}}, {{"browse", "command"}, {"name", "Refresh"}},
              {{"browse", "find"}, {"text", "98765.43"}}, go(before + 3), set("SUMMA", "3.00"), closeBrowse,
              {{"ALERTBOX", 2}}}}),
      "run");
  // The rows must come after the list is opened, otherwise the first search would already find
  // them and prove nothing about the refresh.
  waitForOutput(a, "\"call\":\"MBROW\"");
  // Another's record, and another's unfinished one (no institution), saved meanwhile.
  server.sql("INSERT INTO zatrax.fact (\"year\", \"month\", \"bill\", \"org\", \"summa\") VALUES (2024, 3, 1, 1, 98765.43)");
  server.sql("INSERT INTO zatrax.fact (\"year\", \"month\", \"summa\") VALUES (2024, 3, 55.55)");
  ASSERT_EQ(a.wait(), 0) << a.output();
  std::vector<json> finds;
  // The output holds one JSON object to a line. The loop takes complete lines only, and lines
  // without an "action" count as an empty one.
  for (std::size_t pos = 0, end; (end = a.output().find('\n', pos)) != std::string::npos; pos = end + 1) {
    const json call = json::parse(a.output().substr(pos, end - pos));
    if (call.value("action", "") == "find") finds.push_back(call);
  }
  ASSERT_EQ(finds.size(), 2u) << a.output();
  EXPECT_EQ(finds[0]["note"], "Не найдено") << "not there before F5";
  EXPECT_NE(finds[1]["note"], "Не найдено") << "found after F5";
  EXPECT_NE(a.output().find("с введенными данными: 1."), std::string::npos) << "only this run's unfinished row is counted";
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.fact WHERE \"summa\" = 55.55"), "1") << "another's row stays";
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.fact WHERE \"summa\" = 3"), "0");
  // The two rows added from outside remain; the run's own unfinished row does not count.
  EXPECT_EQ(factCount(), before + 2);
}

// The copy an entry run keeps, brought up to date at the next start by what others
// changed since, reports what a copy fetched whole reports.
TEST_F(EntryAtOnceTest, ACopyKeptFromAnEntryRunReportsAsOneFetchedWhole) {
  const int before = factCount();
  // This run leaves its copy of the tables in the cache folder, and the first report below starts
  // from it.
  const test::Transcript entered =
      test::runScript(folder.path, steps({newRecord(before + 1, "123.45"), {go(1), set("SUMMA", "7.00"), closeBrowse}}),
                      "entered");
  ASSERT_EQ(entered.status, 0) << entered.errors;
  // One change of each kind follows, made behind the kept copy: an insertion, a deletion and a new
  // amount. They fall in months 2, 1 and 3 of 2024, and the report is asked for 2024 with 1 and 3,
  // so a missed one would show in the figures.
  server.sql("INSERT INTO zatrax.fact (\"year\", \"month\", \"bill\", \"org\", \"summa\") VALUES (2024, 2, 1, 1, 4242)");
  // A record with an amount other than zero is chosen, because deleting an empty one would not
  // change the totals.
  server.sql("DELETE FROM zatrax.fact WHERE row_id = (SELECT min(row_id) FROM zatrax.fact WHERE \"year\" = 2024 AND "
             "\"month\" = 1 AND \"summa\" <> 0)");
  // This is the record the run entered itself, so even a row that the kept copy wrote must be
  // brought up to date.
  server.sql("UPDATE zatrax.fact SET \"summa\" = 1.01 WHERE \"summa\" = 123.45");
  json report = json::array({{{"run", "PRINT_FACTR"}}, {{"XGET", {"2024", "1", "3"}}}});
  for (int i = 0; i < 4; ++i) report.push_back({{"XMENU", "all"}});
  const test::Transcript kept = test::runScript(folder.path, report, "kept");
  // An empty cache folder leaves the second report nothing to start from, so it has to fetch
  // everything. The kept report must run before the switch, and the variable is set back
  // afterwards because it belongs to the whole test process.
  test::TempFolder fresh{"zatrax-cache"};
  ::setenv("XDG_CACHE_HOME", fresh.path.c_str(), 1);
  const test::Transcript whole = test::runScript(folder.path, report, "whole");
  ::setenv("XDG_CACHE_HOME", cache.path.c_str(), 1);
  ASSERT_EQ(kept.status, 0) << kept.errors;
  ASSERT_EQ(whole.status, 0) << whole.errors;
  // Two empty reports would be equal too, so the comparison below means something only if there is
  // text.
  ASSERT_FALSE(whole.shownText().empty());
  EXPECT_EQ(kept.shownText(), whole.shownText());
}

// "Вернуть" holds the record alone, as the entry run does: refused while another edits it,
// and made, with its journal entry, once it is free.
TEST_F(EntryAtOnceTest, AReturnIsRefusedWhileAnotherEditsTheRecordAndMadeWhenFree) {
  const std::string id = firstRowId();
  const std::string original = sql("SELECT \"summa\" FROM zatrax.fact WHERE row_id = " + id);
  // Gives the journal an entry that can be returned; the original amount has to be read before
  // this.
  const test::Transcript changed = test::runScript(folder.path, steps({{go(1), set("SUMMA", "9.99"), closeBrowse}}), "change");
  ASSERT_EQ(changed.status, 0) << changed.errors;
  ASSERT_EQ(sql("SELECT \"summa\" FROM zatrax.fact WHERE row_id = " + id), "9.99");
  // Takes the journal's first row, which is the change just made, and asks for its return. The
  // question is answered only if it comes, since a refused return may not get that far.
  const json giveBack = json::array({{{"run", "JURNAL"}}, {{"list", "goto"}, {"row", 1}},
                                     {{"list", "command"}, {"name", "Ctrl+Z"}}, {{"ifAsked", {{"ALERTBOX", 2}}}},
                                     {{"list", "close"}}});
  // Counts the holds on single records. For locks with two keys, classid is the first key, so
  // leaving out kTableHoldClass drops the holds on whole tables; "granted" drops requests still
  // waiting.
  const std::string holds = "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2 AND granted AND "
                            "database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND classid <> " +
                            std::to_string(server::kTableHoldClass);
  {
    // Another accountant on the record, its list of institutions open.
    test::Background other(folder.path, steps({{go(1), edit("ORG"), {{"wait", 600}}}}), "other");
    // The return must not be tried before the other copy really holds the record, or it would go
    // through.
    ASSERT_EQ(waitFor(holds, "1"), "1") << other.output();
    const test::Transcript refused = test::runScript(folder.path, giveBack, "refused");
    ASSERT_EQ(refused.status, 0) << refused.errors;
    EXPECT_NE(refused.boxes().find("Запись сейчас изменяет zatrax_admin"), std::string::npos) << refused.boxes();
    EXPECT_EQ(sql("SELECT \"summa\" FROM zatrax.fact WHERE row_id = " + id), "9.99");
  }
  // The other copy ends with the block above, but its hold goes only when the server has closed
  // the session, so this is awaited before the second try.
  ASSERT_EQ(waitFor(holds, "0"), "0");
  const test::Transcript made = test::runScript(folder.path, giveBack, "made");
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_EQ(made.named("ERRORBOX").size(), 0u) << made.boxes();
  EXPECT_EQ(sql("SELECT \"summa\" FROM zatrax.fact WHERE row_id = " + id), original);
  // One entry in all, so the refused try wrote none.
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.izmen WHERE \"action\" = 'V'"), "1") << "the return is in the journal";
}

// A restore replaces every table: it is refused while anyone edits a record, naming them.
TEST_F(EntryAtOnceTest, ARestoreIsRefusedWhileARecordIsHeld) {
  // The restore needs a copy to choose from, so one is made first, while no record is held.
  const test::Transcript copy = test::runScript(
      folder.path, json::array({{{"run", "MADEZIPHDD"}}, {{"SMENU", 1}}, {{"ifAsked", {{"ALERTBOX", 1}}}},
                                {{"ifAsked", {{"GETFILENAME", nullptr}}}}}),
      "copy");
  ASSERT_EQ(copy.status, 0) << copy.errors;
  // Count and sum in one text, compared again after the refusal to show that the table's records
  // were not touched.
  const std::string before = sql("SELECT count(*) || ' ' || sum(\"summa\") FROM zatrax.fact");
  test::Background other(folder.path, steps({{go(1), edit("ORG"), {{"wait", 600}}}}), "other");
  // The record has to be held before the restore starts; table holds are left out of the count, so
  // 1 means this one record.
  ASSERT_EQ(waitFor("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2 AND granted AND "
                    "database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND classid <> " +
                        std::to_string(server::kTableHoldClass),
                    "1"),
            "1")
      << other.output();
  // The answers after the menu choice are conditional, so the script runs to its end at whichever
  // question the refusal cuts the restore short.
  const test::Transcript restore = test::runScript(
      folder.path, json::array({{{"run", "REZIP"}}, {{"SMENU", 1}}, {{"ifAsked", {{"ALERTBOX", 2}}}},
                                {{"ifAsked", {{"ALERTBOX", 2}}}}, {{"ifAsked", {{"TESTANDSHOWARCHIVE", true}}}},
                                {{"ifAsked", {{"ALERTBOX", 1}}}}, {{"ifAsked", {{"GETFILENAME", nullptr}}}}}),
      "restore");
  ASSERT_EQ(restore.status, 0) << restore.errors;
  EXPECT_NE(restore.boxes().find("Восстановление невозможно"), std::string::npos) << restore.boxes();
  EXPECT_NE(restore.boxes().find("Записи таблицы FACT.DB изменяет: zatrax_admin"), std::string::npos) << restore.boxes();
  EXPECT_EQ(sql("SELECT count(*) || ' ' || sum(\"summa\") FROM zatrax.fact"), before);
}

// A record deleted in the run goes from the server at once, with its journal entry.
TEST_F(EntryAtOnceTest, ARecordDeletedInTheRunGoesFromTheServerWithItsEntry) {
  const std::string id = firstRowId();
  const int before = factCount();
  // ALERTBOX 2 confirms the deletion; the list is closed only after it, and the row must already
  // be gone from the server without any error shown.
  const test::Transcript t = test::runScript(
      folder.path, steps({{go(1), {{"browse", "delete"}}, {{"ALERTBOX", 2}}, closeBrowse}}), "delete");
  ASSERT_EQ(t.status, 0) << t.errors;
  EXPECT_EQ(t.named("ERRORBOX").size(), 0u) << t.boxes();
  EXPECT_EQ(factCount(), before - 1);
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.fact WHERE row_id = " + id), "0");
  // The date is a literal, so the check counts on the run writing 2024-03-15 whatever the day on
  // which the test is run.
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.izmen WHERE \"action\" = '-' AND \"tablename\" = 'FACT.DB' "
                "AND \"date\" = '2024-03-15'"),
            "1");
}

// A session the administrator ends: the copy says the link broke, connects again and
// saves on; what it saved before stays.
TEST_F(EntryAtOnceTest, ASessionEndedByTheAdministratorIsSaidAndTheWorkGoesOn) {
  const std::string id = firstRowId();
  // The wait between the two saves is the time in which the session is ended, so the second save
  // is the one that meets the broken link.
  test::Background run(folder.path, steps({{go(1), set("SUMMA", "1.11"), {{"wait", 3}}, go(2), set("SUMMA", "2.22"),
                                            closeBrowse}}),
                       "run");
  // The first amount must be stored before the session is ended, otherwise the test could not tell
  // that earlier work stays.
  ASSERT_EQ(waitFor("SELECT \"summa\" FROM zatrax.fact WHERE row_id = " + id, "1.11"), "1.11") << run.output();
  // Only sessions with a routine entered are ended, which picks out the running copy.
  server.sql("SELECT pg_terminate_backend(pid) FROM zatrax.sessions WHERE routine <> ''");
  ASSERT_EQ(run.wait(), 0) << run.errors();
  const std::string out = run.output();
  EXPECT_NE(out.find("прерывалась и восстановлена"), std::string::npos) << out;
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.fact WHERE \"summa\" IN (1.11, 2.22)"), "2") << out;
}

// The books too: two chief accountants in the institutions at once, each record held by
// the one editing it.
TEST_F(EntryAtOnceTest, TwoChiefsEditOneBookAtOnceAndTheSameRecordIsRefused) {
  const json book = {{"run", "S__UCH"}};
  // The first copy saves row 1 and stays on it, so the record is still held while the second copy
  // runs.
  test::Background a(folder.path, json::array({book, go(1), set("UCH", "Первое имя"), {{"wait", 600}}}), "first");
  ASSERT_EQ(waitFor("SELECT count(*) FROM zatrax.uch WHERE \"uch\" = 'Первое имя'", "1"), "1") << a.output();
  // Row 2 is free and is saved; row 1 is held, so its new name is refused. The refusal does not
  // end the run, which goes on to close with status 0.
  const test::Transcript b = test::runScript(
      folder.path, json::array({book, go(2), set("UCH", "Второе имя"), go(1), set("UCH", "Третье имя"), closeBrowse}),
      "second");
  a.kill();
  ASSERT_EQ(b.status, 0) << b.errors;
  EXPECT_NE(b.boxes().find("Запись сейчас изменяет zatrax_admin"), std::string::npos) << b.boxes();
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.uch WHERE \"uch\" IN ('Первое имя', 'Второе имя')"), "2");
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.uch WHERE \"uch\" = 'Третье имя'"), "0");
}

// A number another chief accountant saved after this copy read the book is refused by
// the server's check, as the copy's own check refuses one it sees.
TEST_F(EntryAtOnceTest, ANumberAnotherAddedMeanwhileIsRefusedAndSavedOnce) {
  // The book is read before the wait, so the copy's own check cannot know of a number added during
  // it, and only the server's check is left to refuse 77. The question at closing is answered if
  // it comes.
  test::Background a(folder.path,
                     json::array({{{"run", "S__UCH"}}, {{"wait", 2}}, {{"browse", "append"}}, set("NOM", "77"),
                                  set("UCH", "Второе"), closeBrowse, {{"ifAsked", {{"ALERTBOX", 2}}}}}),
                     "second");
  waitForOutput(a, "\"call\":\"MBROW\"");
  server.sql("INSERT INTO zatrax.uch (\"nom\", \"uch\") VALUES (77, 'Первое')");
  ASSERT_EQ(a.wait(), 0) << a.output();
  // The output is JSON, where quotation marks inside a message are written with a backslash; the
  // extra backslashes here spell exactly that.
  EXPECT_NE(a.output().find("Номер 77 уже есть у учреждения \\\"Первое\\\"!"), std::string::npos) << a.output();
  EXPECT_EQ(sql("SELECT count(*) FROM zatrax.uch WHERE \"nom\" = 77"), "1");
}

}  // namespace
