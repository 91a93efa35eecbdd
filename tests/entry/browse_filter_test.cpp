// Find and filter inside the entry run: editing, deleting, the closing-entry mark and
// new rows under a filter, and the closing of the run, which always takes the whole table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_fixture.h"
#include "journal/journal_table.h"

using namespace zatrax::test;

namespace {

// Each test queues its steps with answer(), then run() plays them in an entry run or a book, and
// the results are read from the recorded browse steps and from the tables on disk. Steps must be
// queued before run(), and they act on whatever row the previous step left current. SetUp gives
// FACT.DB five known records, so that counts, sums and record numbers in the checks can be worked
// out by hand.
class EntryFilterTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    // The amounts differ, so a sum shows which rows passed a filter. The February record stands
    // last on purpose of order: the closing sort moves it to second place.
    fill("FACT.DB", {row(2024, 1, 1, 1, "МО-1", "210", "211", 1, "100"),
                     row(2024, 3, 1, 2, "МО-1", "220", "221", 10, "200"),
                     row(2024, 3, 2, 2, "МО-2", "210", "211", 2, "300"),
                     row(2024, 3, 1, 1, "МО-1", "210", "212", 1, "400"),
                     row(2024, 2, 1, 2, "", "220", "221", 10, "500")});
  }
  // A row must meet all conditions: institution 2 with month 3 leaves records 2 and 3, 200 + 300 =
  // 500. A condition holds either one value or a range of from and to.
  static json filter(json conditions) { return {{"browse", "filter"}, {"conditions", std::move(conditions)}}; }
  static json step(const char* action) { return {{"browse", action}}; }
  static json find(const std::string& text) { return {{"browse", "find"}, {"text", text}}; }
};

TEST_F(EntryFilterTest, EditingDeletingAndNewRowsWorkOnTheFilteredRows) {
  // The filter lands on record 3, so the amount and the code are edited there. The find goes round
  // to record 2, which the delete then removes; the appended row becomes current and takes the
  // year and the amount.
  answer({filter(json::parse(R"([{"field": "ORG", "value": "2"}, {"field": "MONTH", "from": "3", "to": "3"}])")),
          set("SUMMA", "350"), step("status"),
          edit("KOD"), {{"SMENU", 2}},
          find("МО-1"),
          step("delete"), {{"ALERTBOX", 2}}, step("status"),
          step("append"), edit("YEAR"), {{"GOD", 2024}}, set("SUMMA", "1"), step("status"),
          step("unfilter"), close()});
  run("VVOD", 1);

  const auto filtered = browseSteps("filter").at(0);
  EXPECT_EQ(filtered.at("status"), "Отобрано: 2 из 5, сумма: 500,00");
  EXPECT_EQ(filtered.at("recno"), 3) << "the last row was hidden: the shown row before it";
  const auto status = browseSteps("status");
  ASSERT_EQ(status.size(), 3u);
  // Record 3 went from 300 to 350, so 200 + 350.
  EXPECT_EQ(status[0].at("text"), "Отобрано: 2 из 5, сумма: 550,00") << "a typed amount counts at once";
  const auto found = browseSteps("find").at(0);
  EXPECT_EQ(found.at("recno"), 2);
  EXPECT_EQ(found.at("note"), "Поиск продолжен с начала");
  EXPECT_EQ(status[1].at("text"), "Отобрано: 1 из 4, сумма: 350,00");
  EXPECT_EQ(status[1].at("recno"), 2) << "the former record 3 moved up and stays shown";
  EXPECT_EQ(status[2].at("text"), "Отобрано: 2 из 5, сумма: 351,00");
  // Five records and the run's 50 blank rows make 55, the delete leaves 54, and the appended row
  // is 55 again. The blank rows are not in the "из 5" of the status.
  EXPECT_EQ(status[2].at("recno"), 55) << "the new row is shown under the filter";
  EXPECT_EQ(browseSteps("unfilter").at(0).at("recno"), 55);

  auto rows = read("FACT.DB");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], row(2024, 1, 1, 1, "МО-1", "210", "211", 1, "100.00"));
  EXPECT_EQ(rows[1], row(2024, 2, 1, 2, "", "220", "221", 10, "500.00"));
  // Year and amount were typed, month 3 and institution 2 came from the filter. The empty BILL
  // sorts the row before the other March records.
  Row added{{"YEAR", "2024"}, {"MONTH", "3"}, {"BILL", ""}, {"ORG", "2"}, {"MO", ""}, {"RAZDEL", ""},
            {"KOD", ""}, {"PODKOD", ""}, {"STATN", ""}, {"SUMMA", "1.00"}};
  EXPECT_EQ(rows[2], added) << "the filter's institution and month were in the new row";
  EXPECT_EQ(rows[3], row(2024, 3, 1, 1, "МО-1", "210", "212", 1, "400.00"));
  EXPECT_EQ(rows[4], row(2024, 3, 2, 2, "МО-2", "220", "211", 2, "350.00")) << "edited under the filter";
}

TEST_F(EntryFilterTest, TheClosingTakesTheWholeTableWhateverIsShown) {
  // Row 6 is the first blank row below the five records. Answer 2 to the question lets the closing
  // go on without the unfinished row, hence five records afterwards and not six.
  answer({go(6), set("SUMMA", "7"),  // a blank row with an amount, hidden by the filter below
          filter(json::parse(R"([{"field": "ORG", "value": "1"}])")), close(), {{"ALERTBOX", 2}}});
  run("VVOD", 1);
  const auto question = lastCall("ALERTBOX");
  EXPECT_EQ(question.at("title"), "Незаполненные строки") << "the hidden unfinished row is asked about";
  auto rows = read("FACT.DB");
  ASSERT_EQ(rows.size(), 5u) << "every record kept, the blank rows gone";
  // After the closing, FACT.DBK is byte for byte the same as the table.
  EXPECT_EQ(readFile(db("FACT.DB")), readFile(db("FACT.DBK")));
  // Comparing months is enough, since the records are all of 2024.
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_LE(std::stoi(rows[i - 1].at("MONTH")), std::stoi(rows[i].at("MONTH"))) << "sorted";
}

TEST_F(EntryFilterTest, TheClosingEntryMarkWorksOnAFilteredRow) {
  // An empty value asks for an empty field, which among the records only number 5 has; a from
  // without a to leaves the range open above.
  answer({filter(json::parse(R"([{"field": "MO", "value": ""}, {"field": "YEAR", "from": "2024"}])")),
          {{"browse", "command"}, {"name", "AaddEndRec"}}, step("status"), close()});
  run("VVOD", 1);
  EXPECT_EQ(browseSteps("filter").at(0).at("recno"), 5);
  EXPECT_EQ(browseSteps("status").at(0).at("text"), "Отобрано: 1 из 5, сумма: 500,00")
      << "the marked row stays shown although its journal no longer fits the filter";
  // Record 5 is the February one, so after the closing sort it is read at index 1.
  EXPECT_EQ(read("FACT.DB").at(1).at("MO"), "ЗАК/ЗП");
}

TEST_F(EntryFilterTest, BadInputIsRefusedAndChangesNothing) {
  // The second filter has its bounds reversed; the third has Cyrillic letters in place of the
  // zeros, so it looks like 100 but is no number.
  answer({filter(json::parse(R"([{"field": "ORG", "value": "1"}])")),
          filter(json::parse(R"([{"field": "SUMMA", "from": "500", "to": "100"}])")),
          filter(json::parse(R"([{"field": "SUMMA", "from": "1ОО"}])")), step("status"), close()});
  run("VVOD", 1);
  const auto f = browseSteps("filter");
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[1].at("refused"), "В колонке \"Сумма\" значение \"от\" больше значения \"до\"!");
  EXPECT_EQ(f[2].at("refused"), "В колонке \"Сумма\" не число: \"1ОО\"!");
  // Records 1 and 4 are of institution 1: 100 + 400.
  EXPECT_EQ(browseSteps("status").at(0).at("text"), "Отобрано: 2 из 5, сумма: 500,00") << "the first filter stays";
}

TEST_F(EntryFilterTest, FindGoesRoundOnceAndSaysWhenNothingIsFound) {
  // From record 1 the text is found further down, in record 5, without going round. Both repeats
  // then start at the only match and have to pass an end of the table to reach it again.
  answer({go(1), find("500"), {{"browse", "findnext"}}, {{"browse", "findprev"}}, find("нет такого"), close()});
  run("VVOD", 1);
  const auto f = browseSteps("find");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].at("recno"), 5);
  EXPECT_EQ(f[0].at("note"), "");
  EXPECT_EQ(browseSteps("findnext").at(0).at("recno"), 5);
  EXPECT_EQ(browseSteps("findnext").at(0).at("note"), "Поиск продолжен с начала") << "the only match is the row itself";
  EXPECT_EQ(browseSteps("findprev").at(0).at("note"), "Поиск продолжен с конца");
  EXPECT_EQ(f[1].at("recno"), 5) << "nothing found: the row stays";
  EXPECT_EQ(f[1].at("note"), "Не найдено");
}

}  // namespace

namespace {

// A row added under a filter and never typed into holds nothing of the user's: the
// closing takes it as a blank row, without its question.
TEST_F(EntryFilterTest, ARowAddedUnderAFilterAndLeftIsNoRecord) {
  // The filter fills year, month and institution into both new rows, so they are not empty when
  // the run closes. No answer is queued for a question, as none may come.
  answer({filter(json::parse(
              R"([{"field": "YEAR", "from": "2024", "to": "2024"}, {"field": "MONTH", "from": "3", "to": "3"},)"
              R"( {"field": "ORG", "value": "1"}])")),
          step("append"), step("append"), close()});
  run("VVOD", 1);
  EXPECT_TRUE(calls("ALERTBOX").empty()) << "asked about rows the user never typed into";
  EXPECT_EQ(read("FACT.DB").size(), 5u) << "a record of amount 0 was kept";
}

// The filter's values in a new row are no change of the user's: a row left as filled is
// in no journal entry, one typed into is one addition of what it holds.
TEST_F(EntryFilterTest, ARowAddedUnderAFilterIsJournaledOnlyOnceTypedInto) {
  // Two rows are added but the amount goes into the second only, so one entry is expected and not
  // two.
  answer({filter(json::parse(
              R"([{"field": "YEAR", "from": "2024", "to": "2024"}, {"field": "MONTH", "from": "3", "to": "3"},)"
              R"( {"field": "ORG", "value": "1"}])")),
          step("append"), step("append"), set("SUMMA", "5"), close()});
  // Counted before the run, so that entries already in the journal do not matter.
  const auto before = zatrax::journal::readAll(db(zatrax::journal::kJournalFile)).size();
  run("VVOD", 1);
  const auto entries = zatrax::journal::readAll(db(zatrax::journal::kJournalFile));
  ASSERT_EQ(entries.size(), before + 1) << "entries for the filled rows";
  const auto& added = entries.back();
  EXPECT_EQ(added.action, '+');
  EXPECT_EQ(added.before, "");
  // The fields stand in table order: the year, the month 3 set to the right, an empty BILL, then
  // institution 1.
  EXPECT_EQ(added.after.substr(0, 11), "2024 3    1") << added.after;
  EXPECT_NE(added.after.find("5.00"), std::string::npos) << added.after;
}

// In a book a filter's value passes the column's check as a typed one would: the number
// of an institution that exists is not given to a second one.
TEST_F(EntryFilterTest, AFiltersValueInABookPassesTheColumnsCheck) {
  // Without the check the appended row would take 2 from the filter, a number the book already
  // holds.
  answer({filter(json::parse(R"([{"field": "NOM", "from": "2", "to": "2"}])")), step("append"), close()});
  run("S__UCH");
  // The count runs over the whole saved table: 2 would be a duplicate, 0 a lost institution.
  int twos = 0;
  for (const auto& r : read("UCH.DB")) twos += r.at("NOM") == "2";
  EXPECT_EQ(twos, 1) << "a second institution 2";
}

}  // namespace
