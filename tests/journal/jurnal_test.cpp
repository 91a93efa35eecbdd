// The window "Журнал изменений": the entries newest first, the filter, an entry in full,
// a change returned (and its refusals), the entries shown saved for Excel.
#include <gtest/gtest.h>

#include <string>

#include "entry/entry_fixture.h"
#include "journal/journal_table.h"
#include "journalview/journal_rows.h"
#include "platform/dbf_table.h"
#include "platform/peer_process.h"

namespace fs = std::filesystem;

namespace zatrax::test {
namespace {

json set(const std::string& field, const std::string& value) {
  return {{"browse", "set"}, {"field", field}, {"value", value}};
}
json go(int row) { return {{"browse", "goto"}, {"row", row}}; }
const json closeBrowse = {{"browse", "close"}};
// Rows of the journal window count from 1 with the newest entry on top, so after makeSixEntries()
// row 6 is the oldest entry. The recorded "rows" arrays count from 0.
json listGo(int row) { return {{"list", "goto"}, {"row", row}}; }
json command(const std::string& name) { return {{"list", "command"}, {"name", name}}; }
const json listRows = {{"list", "rows"}};
const json listClose = {{"list", "close"}};

// Each test first makes journal entries by real edits through VVOD, then scripts the window JURNAL
// and compares the table, the journal and the recorded dialogs. makeSixEntries() leaves the sums
// 10.00, 25.50 and 7.00, and most expected values below start from these.
class JurnalTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    fill("FACT.DB", {row(2024, 1, 1, 1, "МО-1", "210", "211", 1, "10.00"), row(2024, 1, 1, 2, "МО-1", "210", "211", 2, "20.00"),
                     row(2024, 2, 2, 1, "МО-2", "220", "221", 10, "30.00")});
  }
  /// Six entries, oldest first: "=" (record 2: 20.00 -> 25.50), "-" (30.00), then a new
  /// row: "+" (its year), "=" (month), "=" (institution), "=" (7.00).
  void makeSixEntries() {
    // The answer 2 to ALERTBOX agrees to the deletion. It leaves two records, so row 3 of the next
    // run is the new, empty one.
    answer({go(2), set("SUMMA", "25.50"), go(3), {{"browse", "delete"}}, {{"ALERTBOX", 2}}, closeBrowse});
    run("VVOD", 1);
    answer({go(3), edit("YEAR"), {{"GOD", 2024}}, edit("MONTH"), {{"MES", 3}}, edit("ORG"), {{"SMENU", 1}}, set("SUMMA", "7"),
            closeBrowse});
    run("VVOD", 1);
    // The dialogs of the two entry runs are forgotten, so that calls() in the tests sees only what
    // the journal window did.
    lib.clearTranscript();
  }
  // Sorted as text, because a returned record need not come back at its old place. "7.00"
  // therefore comes after "30.00" in the expected lists.
  std::vector<std::string> sums() {
    std::vector<std::string> out;
    for (const auto& r : read("FACT.DB")) out.push_back(r.at("SUMMA"));
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<journal::Entry> entries() { return journal::readAll(db(journal::kJournalFile)); }
  /// The last "rows" step recorded.
  json lastRows() const {
    json found;
    for (const auto& c : calls("list"))
      if (c["action"] == "rows") found = c;
    return found;
  }
};

TEST_F(JurnalTest, ShowsTheEntriesNewestFirstAndFiltersThem) {
  makeSixEntries();
  ASSERT_EQ(entries().size(), 6u);
  // The filled lines of the form apply together: the date and the table alone would let all six
  // entries through, and "-" leaves just the deletion.
  answer({listRows, command("Ctrl+F"), {{"XGET", {"15.03.2024", "", "", "Факт", "-", ""}}}, listRows, listClose});
  run("JURNAL");
  const auto shown = calls("LONGLIST").at(0);
  EXPECT_EQ(shown["title"], "Журнал изменений");
  EXPECT_EQ(shown["count"], 6);
  const std::string newest = shown["rows"][0], oldest = shown["rows"][5];
  // rfind with position 0 matches only at the very start, so this checks what the line begins
  // with.
  EXPECT_EQ(newest.rfind("15.03.2024 10:30:00 ", 0), 0u) << newest;
  EXPECT_NE(oldest.find("Изменена    Фактические расходы  2024/01 1 2 МО-1"), std::string::npos) << oldest;
  EXPECT_NE(oldest.find("25.50"), std::string::npos) << oldest;
  EXPECT_NE(std::string(shown["rows"][4]).find("Удалена"), std::string::npos);

  const auto filtered = lastRows();
  EXPECT_EQ(filtered["count"], 1);
  EXPECT_EQ(std::string(filtered["status"]).rfind("Показано: 1 из 6", 0), 0u) << filtered["status"];
  EXPECT_NE(std::string(filtered["rows"][0]).find("30.00"), std::string::npos);
}

TEST_F(JurnalTest, AFilterWithAnImpossibleDateIsRefusedInTheForm) {
  makeSixEntries();
  // The second XGET answers the same form, which stays open after refusing the 32nd of January.
  // "25.50" then finds the one entry whose change led to that sum.
  answer({command("filter"), {{"XGET", {"32.01.2024", "", "", "", "", ""}}}, {{"XGET", {"", "", "", "", "", "25.50"}}},
          listRows, listClose});
  run("JURNAL");
  EXPECT_EQ(calls("XGET").size(), 2u) << "the impossible date kept the form open";
  EXPECT_EQ(lastRows()["count"], 1);
}

TEST_F(JurnalTest, AnEntryOpensInFullWithTheChangedFieldsMarked) {
  makeSixEntries();
  answer({listGo(6), {{"list", "open"}}, listClose});
  run("JURNAL");
  const auto shown = calls("MADEINFORM").at(0)["lines"];
  std::string all;
  for (const auto& l : shown) all += std::string(l) + "\n";
  EXPECT_NE(all.find("Изменена: Фактические расходы (FACT.DB)"), std::string::npos) << all;
  // A changed field is marked with "*" and shows both values; an unchanged one is indented and
  // shows its value once.
  EXPECT_NE(all.find("\n* SUMMA: 20.00 -> 25.50\n"), std::string::npos) << all;
  EXPECT_NE(all.find("\n  ORG: 2\n"), std::string::npos) << all;
  // The table holds the record as this change left it, so the note about a change not made must be
  // absent.
  EXPECT_EQ(all.find("Не выполнено"), std::string::npos) << all;
}

struct ReturnCase {
  const char* what;
  int row;  // in the list, newest first
  std::vector<std::string> sums;
};

class ReturnTest : public JurnalTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnTest, PutsTheRecordBackAndRecordsTheReturn) {
  makeSixEntries();
  // Read before the return, because returning adds to the journal and removes nothing: exactly one
  // entry more, with the action "V", is expected afterwards.
  const auto before = entries();
  answer({listGo(GetParam().row), command("Ctrl+Z"), listClose});
  run("JURNAL");
  EXPECT_TRUE(calls("ERRORBOX").empty()) << calls("ERRORBOX").at(0).dump();
  EXPECT_EQ(sums(), GetParam().sums);
  const auto after = entries();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back().action, 'V');
  EXPECT_EQ(after.back().routine, "JURNAL");
  EXPECT_NE(platform::fromCp866(after.back().note).find("Возвращена запись журнала"), std::string::npos);
}

// Row 6 is the change from 20.00 to 25.50, so its return brings 20.00 back. Row 5 is the deletion,
// so 30.00 appears again beside the untouched 25.50.
INSTANTIATE_TEST_SUITE_P(Actions, ReturnTest,
                         ::testing::Values(ReturnCase{"changed", 6, {"10.00", "20.00", "7.00"}},
                                           ReturnCase{"deleted", 5, {"10.00", "25.50", "30.00", "7.00"}}),
                         [](const auto& info) { return std::string(info.param.what); });

// The new row's changes returned newest first, down to its "+": the row is gone. Each
// return puts its own entry on top of the list.
TEST_F(JurnalTest, ReturningAnAddedRecordDeletesIt) {
  makeSixEntries();
  // The rows go up by two each time: the next older entry is one row further down, and the new "V"
  // entry on top pushes it down once more. Rows 1, 3, 5 and 7 are the sum, the institution, the
  // month and the "+" of the new row.
  answer({listGo(1), command("return"), listGo(3), command("return"), listGo(5), command("return"), listGo(7),
          command("return"), listClose});
  run("JURNAL");
  EXPECT_TRUE(calls("ERRORBOX").empty()) << calls("ERRORBOX").at(0).dump();
  EXPECT_EQ(sums(), (std::vector<std::string>{"10.00", "25.50"}));
  // The six entries of the edits and one for each of the four returns.
  EXPECT_EQ(entries().size(), 10u);
}

// The return's entry comes in on top; the cursor stays on the entry returned, so Ctrl+Z
// pressed again is refused instead of returning the deletion that moved up under it.
TEST_F(JurnalTest, CtrlZPressedTwiceReturnsOnlyTheEntryChosen) {
  makeSixEntries();
  const auto before = entries();
  // After the first return the entry chosen has moved to row 7 and the deletion to row 6. The
  // second Ctrl+Z still means the chosen entry, whose record now holds 20.00 and no longer the
  // 25.50 it left.
  answer({listGo(6), command("Ctrl+Z"), command("Ctrl+Z"), listClose});
  run("JURNAL");
  EXPECT_EQ(sums(), (std::vector<std::string>{"10.00", "20.00", "7.00"})) << "the deleted record stays deleted";
  EXPECT_EQ(entries().size(), before.size() + 1);
  const auto errors = calls("ERRORBOX");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].dump().find("в каком её оставило это изменение"), std::string::npos) << errors[0].dump();
}

// Under a filter the rows are the entries let through, newest first.
TEST_F(JurnalTest, EachShownEntryIsFoundAtItsRow) {
  makeSixEntries();
  // Uses the rows behind the window directly, without running JURNAL.
  journalview::JournalRows rows(ctx->pathDb());
  for (const bool filtered : {false, true}) {
    if (filtered) {
      journalview::JournalFilter f;
      f.action = "=";
      rows.setFilter(f);
    }
    ASSERT_EQ(rows.count(), filtered ? 4u : 6u);
    // rowOf() undoes at(): it turns an entry's record number into its row, counted from 0. With
    // the "=" filter the entries 6, 5, 4 and 1 stand at rows 0 to 3.
    for (std::size_t i = 0; i < rows.count(); ++i) EXPECT_EQ(rows.rowOf(rows.at(i).recNo), i);
    // Record numbers run from 1 to 6 here, so 7 and 0 lie just outside on either side and give no
    // row.
    EXPECT_FALSE(rows.rowOf(7).has_value());
    EXPECT_FALSE(rows.rowOf(0).has_value());
  }
  // The filter of the second pass is still set. Entry 2 exists, but it has no row while only "="
  // entries are shown.
  EXPECT_FALSE(rows.rowOf(2).has_value()) << "the deletion is not let through";
}

TEST_F(JurnalTest, AReturnedReturnPutsTheChangeBackAgain) {
  makeSixEntries();
  // The first return puts its own entry at row 1. Returning that one goes from 20.00 to 25.50
  // again, so a "V" entry can be returned like any other change.
  answer({listGo(6), command("return"), listGo(1), command("return"), listClose});
  run("JURNAL");
  EXPECT_EQ(sums(), (std::vector<std::string>{"10.00", "25.50", "7.00"}));
}

TEST_F(JurnalTest, AReturnIsRefusedWhenTheRecordChangedSinceOrTheMonthIsArchivedOrTheTableHeld) {
  makeSixEntries();
  // Kept for the comparison at the end, which covers all three refusals at once.
  const std::string fact = readFile(db("FACT.DB"));
  // The first "=" of the new row: later changes made it something else.
  answer({listGo(3), command("return"), listClose});
  run("JURNAL");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(calls("ERRORBOX")[0]["lines"][1], "в каком её оставило это изменение: её изменили или удалили позже.");

  lib.clearTranscript();
  // One archived row of January 2024 is enough to close that month, the month of the record whose
  // change is returned here.
  fill("AFACT.DB", {row(2024, 1, 1, 5, "МО-1", "210", "211", 1, "1.00")});
  answer({listGo(6), command("return"), listClose});
  run("JURNAL");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(calls("ERRORBOX")[0]["lines"][0], "Месяц 01.2024 перенесён в архив.");
  // Removed so that the next refusal can only come from the table being held and not from the
  // archive.
  fs::remove(db("AFACT.DB"));

  lib.clearTranscript();
  // A second process keeps the table open, though only shared, and that already blocks the return.
  // Waiting for "ready" makes sure it holds the table before the window runs.
  PeerProcess holder({"hold", db("FACT.DB").string(), "shared"});
  ASSERT_EQ(holder.readLine(), "ready");
  answer({listGo(6), command("return"), listClose});
  run("JURNAL");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(calls("ERRORBOX")[0]["lines"][0], "Таблица FACT.DB занята другим пользователем!");
  EXPECT_EQ(readFile(db("FACT.DB")), fact) << "nothing was changed";
  EXPECT_EQ(entries().size(), 6u) << "nothing was recorded";
}

TEST_F(JurnalTest, TheEntriesShownAreSavedForExcel) {
  makeSixEntries();
  const fs::path target = dir / "journal.xlsx";
  // The chosen file name is scripted, so the export goes to the temporary folder. No filter is
  // set, so all six entries are saved.
  answer({command("excel"), {{"GETFILENAME", target.string()}}, listClose});
  run("JURNAL");
  EXPECT_TRUE(fs::exists(target));
  EXPECT_GT(fs::file_size(target), 1000u);
  EXPECT_EQ(calls("MADEINFORM").at(0)["lines"][0], "Записей журнала сохранено: 6");
}

// An entry written just before the program stopped: the table still holds the record
// as it was before, and the entry in full says the change was not made.
TEST_F(JurnalTest, AnEntryWhoseChangeNeverReachedTheTableIsShownAsNotMade) {
  std::string stored;
  {
    // Opened in a block of its own, so the table is closed again before JURNAL needs it. The first
    // byte of the record is the deletion flag, which images leave out.
    auto t = platform::Table::open(db("FACT.DB"), platform::OpenMode::Shared);
    t->goTo(2);
    stored.assign(t->record().data() + 1, t->recordLength() - 1);
  }
  journal::Entry e;
  e.action = '=';
  e.table = "FACT.DB";
  e.before = stored;
  e.after = stored;
  // Same length, other last five bytes: the table still matches the image before the change and
  // not the one after it.
  e.after.replace(e.after.size() - 5, 5, "99.99");
  // Writes to the journal alone. The table is left as it was, as after a stop between the two
  // writes.
  ctx->journal->record(e);
  answer({listGo(1), {{"list", "open"}}, listClose});
  run("JURNAL");
  const auto lines = calls("MADEINFORM").at(0)["lines"];
  EXPECT_EQ(lines[3], "Не выполнено: таблица держит запись в прежнем виде.") << lines.dump();
}

// A record image longer than the table's records now are (its layout changed since).
TEST_F(JurnalTest, AnEntryThatNoLongerFitsItsTableIsNotReturned) {
  journal::Entry e;
  e.action = '-';
  e.table = "UCH.DB";
  e.before = std::string(40, 'x');
  ctx->journal->record(e);
  const std::string uch = readFile(db("UCH.DB"));
  answer({listGo(1), command("return"), listClose});
  run("JURNAL");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(calls("ERRORBOX")[0]["lines"][0], "Запись журнала не подходит к таблице UCH.DB: изменилось её устройство.");
  // The refusal has to come before the first write: not a byte of the table may differ.
  EXPECT_EQ(readFile(db("UCH.DB")), uch);
}

// The stream is closed at the end of its block, so the bytes are on disk before the window opens.
// No answers are scripted: the error box is expected in place of the list, and the file must not
// be repaired or created anew.
TEST_F(JurnalTest, ADamagedJournalIsSaidAndLeftAsItIs) {
  { std::ofstream(db(journal::kJournalFile), std::ios::binary | std::ios::trunc) << "not a table"; }
  run("JURNAL");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(readFile(db(journal::kJournalFile)), "not a table");
}

}  // namespace
}  // namespace zatrax::test
