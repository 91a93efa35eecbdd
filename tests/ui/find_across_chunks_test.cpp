// The search line on a table longer than the blocks a search reads at once: texts at
// the ends of fields, across two fields, in the records on either side of a block's
// edge and in the last record; F3 from the first record must meet every planted row in
// order and then go round to the first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/record_chunks.h"
#include "ui/browse_rows.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax;
using platform::ru;
using ui::FindDirection;
using ui::FindResult;

namespace {

// What is written into a record over the background every record has.
struct Plant {
  std::uint32_t record;  // 0: the last record of the table
  const char* field;
  const char* text;      // as stored (a number as its value)
};

struct LongSearch {
  const char* name;
  const char* typed;
  std::vector<Plant> plants;
  std::vector<std::uint32_t> found;  // in order from the first record; 0 is the last record
};

// Records named by their place: kEdge is the first record of the second block a search
// from the first record reads, kEdge - 1 the last of the first; 0 is the last record.
constexpr std::uint32_t kEdge = 1'000'000;

class FindAcrossChunksTest : public ::testing::TestWithParam<LongSearch> {
 protected:
  void SetUp() override {
    platform::Table::create(dir / "F.DB", {platform::numField("YEAR", 4), platform::numField("MONTH", 2),
                                           platform::numField("ORG", 3), platform::charField("MO", 6),
                                           platform::charField("RAZDEL", 17), platform::charField("NAME", 20),
                                           platform::numField("SUMMA", 12, 2)});
    table = platform::Table::open(dir / "F.DB", platform::OpenMode::Exclusive);
    perChunk = platform::RecordChunks(*table).perChunk();
    count = perChunk * 2 + 100;
    for (std::uint32_t r = 1; r <= count; ++r) {
      table->appendBlank();
      table->setNum("YEAR", 2024);
      table->setNum("MONTH", r % 12 + 1);
      table->setNum(table->fieldOrThrow("ORG"), r % 50 + 100);
      table->setStr("MO", ru("МО-1"));
      table->setStr("RAZDEL", "01020304050607080");
      table->setStr("NAME", ru("Запись"));
      table->setScaled(table->fieldOrThrow("SUMMA"), r % 997, 2);
    }
    spec.columns = {{ru("Год"), "YEAR", {}, false, 4},       {ru("Месяц"), "MONTH", {}, false, 2},
                    {ru("Учреждение"), "ORG", {}, false, 3},  {ru("Журнал"), "MO", {}, false, 6},
                    {ru("КБК"), "RAZDEL", {}, false, 17},     {ru("Наименование"), "NAME", {}, false, 20},
                    {ru("Сумма"), "SUMMA", {}, false, 12}};
  }
  void TearDown() override {
    table.reset();
  }
  std::uint32_t at(std::uint32_t record) const {
    if (record == 0) return count;
    return record >= kEdge - 1 ? perChunk + (record - (kEdge - 1)) : record;
  }

  test::TempFolder temp{"zatrax-chunks"};
  const fs::path dir = temp.path;
  std::unique_ptr<platform::Table> table;
  ui::BrowseSpec spec;
  std::uint32_t perChunk = 0;
  std::uint32_t count = 0;
};

TEST_P(FindAcrossChunksTest, F3MeetsEveryPlantedRowInOrder) {
  const LongSearch& s = GetParam();
  for (const auto& p : s.plants) {
    table->goTo(at(p.record));
    const int f = table->fieldOrThrow(p.field);
    if (table->layout()[static_cast<std::size_t>(f)].type == 'N')
      table->assignTyped(f, p.text);
    else
      table->setStr(f, ru(p.text));
  }
  std::vector<std::uint32_t> expected;
  for (auto r : s.found) expected.push_back(at(r));
  ui::BrowseRows rows(*table, spec);

  std::vector<std::uint32_t> got;
  FindResult r = rows.find(ru(s.typed), 1, true, FindDirection::Forward);
  while (r.outcome == FindResult::Outcome::Found && got.size() <= expected.size()) {
    got.push_back(r.record);
    r = rows.find(ru(s.typed), r.record, false, FindDirection::Forward);
  }
  EXPECT_EQ(got, expected);
  if (expected.empty()) {
    EXPECT_EQ(r.outcome, FindResult::Outcome::NotFound);
    return;
  }
  EXPECT_EQ(r.outcome, FindResult::Outcome::Wrapped);
  EXPECT_EQ(r.record, expected.front());

  // Shift+F3 from the first match meets them all again the other way round.
  std::vector<std::uint32_t> back;
  r = rows.find(ru(s.typed), expected.front(), false, FindDirection::Backward);
  while (r.outcome != FindResult::Outcome::NotFound && back.size() <= expected.size()) {
    back.push_back(r.record);
    if (r.record == expected.front()) break;
    r = rows.find(ru(s.typed), r.record, false, FindDirection::Backward);
  }
  EXPECT_EQ(back, std::vector<std::uint32_t>(expected.rbegin(), expected.rend()));
}

INSTANTIATE_TEST_SUITE_P(
    Plants, FindAcrossChunksTest,
    ::testing::Values(
        LongSearch{"LettersAtTheEndsOfFieldsAndBlocks",
                   "ябл",
                   {{1, "NAME", "Яблоко"},
                    {kEdge - 1, "NAME", "                 ЯБЛ"},
                    {kEdge, "MO", "ябл"},
                    {kEdge + 7, "RAZDEL", "00000000000000ЯбЛ"},
                    {0, "NAME", "зеленое яблоко"}},
                   {1, kEdge - 1, kEdge, kEdge + 7, 0}},
        LongSearch{"NotAcrossTwoFields",
                   "-100",
                   {{50, "MO", "   -10"}, {51, "MO", "    -1"}, {60, "NAME", "x-100"}},
                   {60}},
        LongSearch{"YoAndYeAlike",
                   "ЁЖ",
                   {{3, "NAME", "ежик"}, {kEdge - 1, "MO", "ЕЖ"}, {kEdge + 2, "NAME", "Ёжик"}, {0, "NAME", "ёж"}},
                   {3, kEdge - 1, kEdge + 2, 0}},
        LongSearch{"ADigitAndAMinus",
                   "-9",
                   {{2, "ORG", "-9"},
                    {kEdge - 1, "SUMMA", "-95.10"},
                    {kEdge, "RAZDEL", "-9"},
                    {kEdge + 1, "MONTH", "-9"},
                    {0, "NAME", "№-9"}},
                   {2, kEdge - 1, kEdge, kEdge + 1, 0}},
        LongSearch{"AnAmountTypedWithAComma",
                   "7 777,70",
                   {{10, "SUMMA", "7777.70"}, {kEdge, "SUMMA", "7777.7"}, {0, "SUMMA", "7777.70"}, {20, "SUMMA", "77777.70"}},
                   {10, kEdge, 0}},
        LongSearch{"AYearAsANumber", "2023", {{5, "YEAR", "2023"}, {kEdge + 3, "YEAR", "2023"}}, {5, kEdge + 3}},
        LongSearch{"NowhereInALongTable", "ЯЯЯ", {}, {}}),
    [](const ::testing::TestParamInfo<LongSearch>& i) { return std::string(i.param.name); });

}  // namespace
