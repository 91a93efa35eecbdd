// The journal of the routines a user changes data in: the entry run and the books.
// Each sequence of edits is checked against the entries it leaves, and replaying the
// entries backwards from the final table gives the table it started from.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "entry/entry_fixture.h"
#include "journal/journal_table.h"
#include "journal/replay.h"
#include "platform/dbf_table.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::test {
namespace {

struct EditCase {
  const char* what;
  const char* routine;
  int arg;
  const char* table;
  json steps;
  std::string actions;  // the entries' actions, in order
};

class JournalOfEditsTest : public EntryTest, public ::testing::WithParamInterface<EditCase> {
};

TEST_P(JournalOfEditsTest, RecordsEveryChangeAndReplaysBackToTheStart) {
  const EditCase& c = GetParam();
  // The first record has no journal yet: it can become the closing entry.
  fill("FACT.DB", {row(2024, 1, 1, 1, "", "210", "211", 1, "10.00"), row(2024, 1, 1, 2, "МО-1", "210", "211", 2, "20.00"),
                   row(2024, 2, 2, 1, "МО-2", "220", "221", 10, "30.00")});
  const Images start = tableImages(db(c.table));
  answer(c.steps);
  run(c.routine, c.arg);
  EXPECT_TRUE(calls("ERRORBOX").empty()) << calls("ERRORBOX").front().dump();

  const auto all = journal::readAll(db(journal::kJournalFile));
  std::string actions;
  for (const auto& e : all) {
    actions += e.action;
    EXPECT_EQ(e.table, c.table);
    EXPECT_EQ(e.routine, c.routine);
    EXPECT_EQ(e.time, "10:30:00");
  }
  EXPECT_EQ(actions, c.actions);

  const std::size_t width = Table::open(db(c.table), OpenMode::Shared)->recordLength() - 1;
  std::uint32_t missing = 0;
  const Images state = replayBackwards(tableImages(db(c.table)), all, width, missing);
  EXPECT_EQ(missing, 0u) << "the table does not hold the record of this entry";
  EXPECT_EQ(state, start);
}

json set(const std::string& field, const std::string& value) {
  return {{"browse", "set"}, {"field", field}, {"value", value}};
}
json go(int row) { return {{"browse", "goto"}, {"row", row}}; }
const json closeBrowse = {{"browse", "close"}};

INSTANTIATE_TEST_SUITE_P(
    Sequences, JournalOfEditsTest,
    ::testing::Values(
        EditCase{"change", "VVOD", 1, "FACT.DB", json::array({go(2), set("SUMMA", "25.50"), closeBrowse}), "="},
        EditCase{"unchanged", "VVOD", 1, "FACT.DB", json::array({go(2), set("SUMMA", "20.00"), closeBrowse}), ""},
        EditCase{"delete", "VVOD", 1, "FACT.DB",
                 json::array({go(2), {{"browse", "delete"}}, {{"ALERTBOX", 2}}, closeBrowse}), "-"},
        EditCase{"new_row", "VVOD", 1, "FACT.DB",
                 // No institution typed: the closing deletes the row once agreed.
                 json::array({go(4), {{"browse", "edit"}, {"field", "YEAR"}}, {{"GOD", 2024}},
                              {{"browse", "edit"}, {"field", "MONTH"}}, {{"MES", 3}},
                              set("SUMMA", "7"), closeBrowse,
                              {{"ALERTBOX", 2}}}),
                 "+==-"},
        EditCase{"closing_deletion", "VVOD", 1, "FACT.DB",
                 json::array({go(4), set("SUMMA", "42"), closeBrowse, {{"ALERTBOX", 2}}}), "+-"},
        EditCase{"closing_mark", "VVOD", 1, "FACT.DB",
                 json::array({go(1), {{"browse", "command"}, {"name", "AaddEndRec"}}, closeBrowse}), "="},
        EditCase{"book_edits", "S__UCH", 0, "UCH.DB",
                 json::array({go(1), set("UCH", "Школа №2"), {{"browse", "append"}}, set("NOM", "3"),
                              set("UCH", "Гимназия"), go(2), {{"browse", "delete"}}, {{"ALERTBOX", 2}}, closeBrowse}),
                 "=+=-"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace zatrax::test
