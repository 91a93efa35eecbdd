#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry.h"
#include "entry_fixture.h"
#include "platform/dbf_table.h"

using namespace zatrax::test;
using zatrax::platform::OpenMode;
using zatrax::platform::Table;

namespace {

// The browse as the routines see it, over a table the test opened.
class TableBrowse : public zatrax::ui::Browse {
 public:
  // Only a reference is kept, so the table has to stay open for as long as the browse is used.
  explicit TableBrowse(Table& t) : table_(t) {}
  Table& table() override { return table_; }
  // There is no screen to redraw; the count lets a test see whether the routine asked for it.
  void refreshAll() override { ++refreshed; }
  bool hasRecords() override { return table_.recCount() > 0; }
  int refreshed = 0;

 private:
  Table& table_;
};

// The changes are laid over a row that is complete except for its journal, so each case shows the
// effect of just those fields.
struct Qualification {
  const char* what;
  Row changes;
  bool marked;
};

class ClosingEntryTest : public EntryTest, public ::testing::WithParamInterface<Qualification> {};

TEST_P(ClosingEntryTest, OnlyACompleteRowWithoutJournalBecomesTheClosingEntry) {
  Row r = row(2024, 12, 1, 1, "", "210", "211", 1, "5");
  for (const auto& [f, v] : GetParam().changes) r[f] = v;
  fill("FACT.DB", {r});
  // The expected row is read back from the file because the table stores values in its own form:
  // an amount given as "5" comes back as "5.00". It has to be read before the table is taken
  // exclusively.
  Row before = read("FACT.DB")[0];
  Table& t = ctx->db.use(db("FACT.DB"), OpenMode::Exclusive);
  t.goTo(1);
  TableBrowse browse(t);
  zatrax::entry::AADDENDREC(*ctx, browse);
  // The exclusive hold must end before the file is read again.
  ctx->db.closeAll();
  Row after = read("FACT.DB")[0];
  EXPECT_EQ(after["MO"], GetParam().marked ? "ЗАК/ЗП" : before["MO"]);
  // A row that does not qualify is left without a redraw and, as checked below, without an error
  // box.
  EXPECT_EQ(browse.refreshed, GetParam().marked ? 1 : 0);
  // The journal has been checked already; with it taken out, the comparison covers all the other
  // fields.
  after.erase("MO");
  before.erase("MO");
  EXPECT_EQ(after, before) << "only the journal changes";
  EXPECT_TRUE(calls("ERRORBOX").empty());
}

// Year, month, source and institution must be filled and the journal empty. Codes and amount do
// not count: with all of them blank the row is still marked. A row already marked has a journal,
// so it is refused like one with an ordinary journal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClosingEntryTest,
    ::testing::Values(Qualification{"complete", {}, true},
                      Qualification{"no_codes_or_amount",
                                    {{"KOD", ""}, {"PODKOD", ""}, {"STATN", "0"}, {"RAZDEL", ""}, {"SUMMA", "0"}},
                                    true},
                      Qualification{"no_year", {{"YEAR", "0"}}, false},
                      Qualification{"no_month", {{"MONTH", "0"}}, false},
                      Qualification{"no_source", {{"BILL", "0"}}, false},
                      Qualification{"no_institution", {{"ORG", "0"}}, false},
                      Qualification{"journal_chosen", {{"MO", "МО-1"}}, false},
                      Qualification{"already_closing", {{"MO", "ЗАК/ЗП"}}, false},
                      Qualification{"blank_row",
                                    {{"YEAR", "0"}, {"MONTH", "0"}, {"BILL", "0"}, {"ORG", "0"}, {"KOD", ""},
                                     {"PODKOD", ""}, {"STATN", "0"}, {"RAZDEL", ""}, {"SUMMA", "0"}},
                                    false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(EntryTest, ClosingEntryMarkedInTheRunCannotBeMarkedTwiceNorReChosen) {
  fill("FACT.DB", {row(2024, 12, 1, 1, "", "210", "211", 1, "5")});
  // No answer is queued for a journal menu, because editing the journal of a closing entry must
  // not open one. The second attempt gives the command by its Russian name.
  answer({go(1), {{"browse", "command"}, {"name", "AaddEndRec"}}, edit("MO"),
          {{"browse", "command"}, {"name", "Внесение заключительной записи"}}, close()});
  run("VVOD", 1);
  EXPECT_TRUE(calls("SMENU").empty()) << "the journal of a closing entry is not chosen again";
  auto rows = read("FACT.DB");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["MO"], "ЗАК/ЗП");
}

// Deletion: table of ten numbered rows (SUMMA 1..10), the cursor on `row`.
class DeletionTest : public EntryTest {
 protected:
  // The rows differ only in the amount, so the amount tells which record is which, and a sort on
  // the other fields has no reason to move them.
  void fillNumbered(int n) {
    std::vector<Row> rows;
    for (int i = 1; i <= n; ++i) rows.push_back(row(2024, 1, 1, 1, "МО-1", "210", "211", 1, std::to_string(i)));
    fill("FACT.DB", rows);
  }
  // Reads the file, so a test that opened the table itself has to close it first.
  std::vector<std::string> amounts() {
    std::vector<std::string> out;
    for (auto& r : read("FACT.DB")) out.push_back(r["SUMMA"]);
    return out;
  }
};

// Rows are counted from 1. The answer is 2 to delete, 1 to keep, and 0 when the question is closed
// without a choice.
struct DeleteCase {
  const char* what;
  int rows;
  int at;
  int answer;
  bool expectedResult;
  std::uint32_t expectedRecNo;
  std::vector<std::string> left;
};

class DeletionCursorTest : public DeletionTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeletionCursorTest, CursorStandsOnThePrecedingRecordAfterDeletion) {
  const DeleteCase& c = GetParam();
  fillNumbered(c.rows);
  answer({{"ALERTBOX", c.answer}});
  Table& t = ctx->db.use(db("FACT.DB"), OpenMode::Exclusive);
  t.goTo(static_cast<std::uint32_t>(c.at));
  TableBrowse browse(t);
  bool result = zatrax::entry::DELRECNOFROMFACT(*ctx, browse);
  EXPECT_EQ(result, c.expectedResult);
  EXPECT_EQ(t.recNo(), c.expectedRecNo);
  // The count is taken while the table is still open, so it shows the record is physically gone
  // and not just flagged as deleted.
  EXPECT_EQ(t.recCount(), c.left.size()) << "packed at once";
  ctx->db.closeAll();
  EXPECT_EQ(amounts(), c.left);
  // The warning is given once whatever the answer, also when the record is kept.
  EXPECT_EQ(calls("WARNING").size(), 1u);
  auto box = lastCall("ALERTBOX");
  EXPECT_EQ(box.at("title"), "Удаление записи");
  EXPECT_EQ(box.at("lines"), json::array({"Подтвердите удаление записи"}));
  EXPECT_EQ(box.at("buttons"), json::array({"Не удалять запись", "Удалить запись"}));
}

// Deleting record 5 of 10 puts the cursor on 4. Record 1 has none before it, so the cursor stays
// at 1, where the former second record now stands. The result is false only when the table ends up
// empty; it is true for a kept record too, so it does not tell whether anything was deleted.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeletionCursorTest,
    ::testing::Values(
        DeleteCase{"middle", 10, 5, 2, true, 4,
                   {"1.00", "2.00", "3.00", "4.00", "6.00", "7.00", "8.00", "9.00", "10.00"}},
        DeleteCase{"first", 3, 1, 2, true, 1, {"2.00", "3.00"}},
        DeleteCase{"last", 3, 3, 2, true, 2, {"1.00", "2.00"}},
        DeleteCase{"only_record", 1, 1, 2, false, 1, {}},
        DeleteCase{"kept", 3, 2, 1, true, 2, {"1.00", "2.00", "3.00"}},
        DeleteCase{"question_closed", 3, 2, 0, true, 2, {"1.00", "2.00", "3.00"}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DeletionTest, DeletingTheOnlyFilledRowLeavesTheCursorOnTheFirstBlankRow) {
  fillNumbered(1);
  // The first ALERTBOX answer confirms the deletion, the second agrees to drop the unfinished row
  // at the closing. The order of the answers has to follow the order of the questions.
  answer({go(1), {{"browse", "delete"}}, {{"ALERTBOX", 2}}, panel(), set("SUMMA", "42"), close(), {{"ALERTBOX", 2}}});
  run("VVOD", 1);
  // The empty panel text shows that the cursor is on a blank row.
  EXPECT_EQ(panels(), std::vector<std::string>{""});
  EXPECT_TRUE(read("FACT.DB").empty()) << "the amount went into a blank row, dropped at the end once agreed";
}

TEST_F(DeletionTest, DeletingInTheRunMovesTheCursorBackAndTheRestStays) {
  fillNumbered(10);
  // Deleting record 5 moves the cursor to 4, so the amount typed next replaces 4.00 and 44.00
  // appears in fourth place, with 6.00 right after it.
  answer({go(5), {{"browse", "delete"}}, {{"ALERTBOX", 2}}, set("SUMMA", "44"), close()});
  run("VVOD", 1);
  EXPECT_EQ(amounts(), (std::vector<std::string>{"1.00", "2.00", "3.00", "44.00", "6.00", "7.00", "8.00", "9.00",
                                                 "10.00"}));
}

}  // namespace
