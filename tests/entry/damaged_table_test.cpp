// The entry run on a table that cannot take it, and a closing whose sort fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "entry_fixture.h"
#include "platform/dbf_table.h"
#include "store/catalogue.h"

namespace fs = std::filesystem;
using namespace zatrax::test;
using namespace zatrax::platform;

namespace {

// One way of spoiling a table. Mode 2 works on LIMIT.DB and any other value on FACT.DB, so the
// field named here has to exist in that table's layout.
struct Damage {
  const char* name;
  int mode;
  const char* field;  // the field that is missing, or changed to the other kind
  bool missing;
  const char* message;
};

class DamagedTableTest : public EntryTest, public ::testing::WithParamInterface<Damage> {};

// Builds the table from the real layout with one field spoiled, runs the entry and compares the
// file's bytes with those from before the run. No browse answers are queued, because the refusal
// has to come before the browse opens.
TEST_P(DamagedTableTest, IsRefusedBeforeAnyBlankRowIsAppended) {
  const Damage& d = GetParam();
  const std::string file = d.mode == 2 ? "LIMIT.DB" : "FACT.DB";
  Layout layout = d.mode == 2 ? zatrax::store::limitLayout() : zatrax::store::factLayout();
  auto it = std::find_if(layout.begin(), layout.end(), [&](const FieldDef& f) { return f.name == d.field; });
  // Has to stop the test here: erasing or dereferencing the end iterator below would be undefined
  // behaviour.
  ASSERT_NE(it, layout.end());
  if (d.missing) {
    // A field is either dropped or switched to the other kind: MO, a character field, becomes a
    // number of width 3, while MONTH becomes text of width 4.
    layout.erase(it);
  } else {
    *it = it->type == 'C' ? numField(d.field, 3) : charField(d.field, 4);
  }
  Table::create(db(file), layout);
  // BILL is the one field filled because no case damages it, so the row is valid in each of the
  // spoiled layouts.
  fill(file, {{{"BILL", "1"}}});
  const std::string before = readFile(db(file));

  run("VVOD", d.mode);
  auto boxes = calls("ERRORBOX");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["lines"], json::array({d.message, "Ввод данных невозможен. Таблица не изменена."}));
  EXPECT_TRUE(calls("MBROW").empty());
  // The last PROCESS call carries false instead of a text, which means the wait message was taken
  // off again after the refusal.
  EXPECT_EQ(calls("PROCESS").back()["text"], false);
  EXPECT_EQ(readFile(db(file)), before) << "no blank row was appended";
  EXPECT_FALSE(fs::exists(db(file + "K")));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedTableTest,
    ::testing::Values(Damage{"FactWithoutOrg", 1, "ORG", true, "Таблица FACT.DB повреждена: нет поля ORG!"},
                      Damage{"FactWithoutYear", 1, "YEAR", true, "Таблица FACT.DB повреждена: нет поля YEAR!"},
                      Damage{"FactWithoutAmount", 1, "SUMMA", true, "Таблица FACT.DB повреждена: нет поля SUMMA!"},
                      Damage{"FactWithoutKbk", 1, "RAZDEL", true, "Таблица FACT.DB повреждена: нет поля RAZDEL!"},
                      Damage{"FactMonthAsText", 1, "MONTH", false,
                             "Таблица FACT.DB повреждена: поле MONTH неверного типа!"},
                      Damage{"FactJournalAsNumber", 1, "MO", false,
                             "Таблица FACT.DB повреждена: поле MO неверного типа!"},
                      Damage{"LimitWithoutCash", 2, "SUMMA1", true, "Таблица LIMIT.DB повреждена: нет поля SUMMA1!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryTest, FailedClosingSortStillRemovesTheBlankRows) {
  // The later year comes first on purpose. A sort would put the 2023 row with amount 2 on top, so
  // finding 1.00 in the first row afterwards shows that the order was left alone.
  fill("FACT.DB", {row(2024, 2, 1, 1, "МО-1", "210", "211", 1, "1"), row(2023, 12, 1, 1, "МО-1", "210", "211", 1, "2")});
  // A directory that already holds the name of the copy keeps a file of that name from being
  // created.
  fs::create_directory(db("FACT.DBK"));  // the sorted copy cannot be written
  answer({close()});
  run("VVOD", 1);
  EXPECT_EQ(calls("ERRORBOX").size(), 1u) << "the failure is told";
  auto rows = read("FACT.DB");
  ASSERT_EQ(rows.size(), 2u) << "the 50 blank rows are gone";
  for (const auto& r : rows) EXPECT_EQ(r.count("_DELETED"), 0u);
  EXPECT_EQ(rows[0].at("SUMMA"), "1.00") << "packed, left unsorted";
  EXPECT_EQ(calls("PROCESS").back()["text"], false);
}

}  // namespace
