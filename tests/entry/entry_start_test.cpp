// The entry run opened on a chosen record (how the data check sends the user to one).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "entry/entry.h"
#include "platform/dbf_table.h"
#include "entry_fixture.h"

namespace fs = std::filesystem;
using namespace zatrax::test;

namespace {

// Records are counted from 1, and a start record of 0 means that none was asked for.
struct Start {
  const char* name;
  int records;
  std::uint32_t startRecord;
  int recno;  // the row the browse opens on
};

class EntryStartTest : public EntryTest, public ::testing::WithParamInterface<Start> {};

TEST_P(EntryStartTest, BrowseOpensOnTheChosenRecordWhenItIsOneOfTheTables) {
  const Start& c = GetParam();
  std::vector<Row> rows;
  // The record number doubles as month and amount, so the rows are in order from the start. It
  // also means a case should not ask for more than 12 records.
  for (int i = 1; i <= c.records; ++i) rows.push_back(row(2024, i, 1, 1, "МО-1", "210", "211", 1, std::to_string(i)));
  fill("FACT.DB", rows);
  answer({close()});
  // Called directly in order to pass the start record as a third argument.
  zatrax::entry::VVOD(*ctx, 1, c.startRecord);
  // No scripted step may be left over, which shows that the browse opened and took the close.
  EXPECT_FALSE(lib.hasSteps());
  EXPECT_EQ(lastCall("MBROW").at("recno"), c.recno);
  EXPECT_EQ(read("FACT.DB").size(), static_cast<std::size_t>(c.records)) << "the blank rows are gone again";
}

// With three records, asking for 4 falls back to row 3: the blank rows appended behind them do not
// count as records. In an empty table the browse opens on row 1, which is a blank one.
INSTANTIATE_TEST_SUITE_P(Cases, EntryStartTest,
                         ::testing::Values(Start{"none_asked_last_row", 3, 0, 3},
                                           Start{"first", 3, 1, 1},
                                           Start{"middle", 3, 2, 2},
                                           Start{"last", 3, 3, 3},
                                           Start{"past_the_records_last_row", 3, 4, 3},
                                           Start{"empty_table_first_blank_row", 0, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy stopped in its entry run leaves its blank rows (and a tool may leave one
// between the records): the next run opens on the last record, not two pages below it,
// and a record asked for by its number is still the one opened.
TEST_F(EntryTest, BlankRowsLeftBehindAreGoneWhenTheRunOpens) {
  std::vector<Row> rows = {row(2024, 1, 1, 1, "МО-1", "210", "211", 1, "1"), Row{},
                           row(2024, 2, 1, 1, "МО-1", "210", "211", 1, "2"), row(2024, 3, 1, 1, "МО-1", "210", "211", 1, "3")};
  rows.resize(rows.size() + 50);
  fill("FACT.DB", rows);
  const auto journalBefore = fs::exists(db("IZMEN.DB")) ? readFile(db("IZMEN.DB")) : std::string();
  answer({close()});
  zatrax::entry::VVOD(*ctx, 1, 0);
  EXPECT_EQ(lastCall("MBROW").at("recno"), 3) << "on the last record";
  const auto journalNow = fs::exists(db("IZMEN.DB")) ? readFile(db("IZMEN.DB")) : std::string();
  EXPECT_EQ(journalNow, journalBefore) << "blank rows are no change";

  // The three records again, then a blank row left between them and 50 after.
  zatrax::platform::Table::open(db("FACT.DB"), zatrax::platform::OpenMode::Exclusive)->zap();
  fill("FACT.DB", rows);
  answer({set("SUMMA", "99"), close()});
  zatrax::entry::VVOD(*ctx, 1, 4);
  EXPECT_EQ(lastCall("MBROW").at("recno"), 3) << "the fourth record moved up by the blank row before it";
  std::vector<std::string> sums;
  for (const auto& r : read("FACT.DB")) sums.push_back(r.at("MONTH") + ":" + r.at("SUMMA"));
  EXPECT_EQ(sums, (std::vector<std::string>{"1:1.00", "2:2.00", "3:99.00"}));
}

}  // namespace
