// Find and filter of the browse, without Qt: what a typed text finds, what a filter
// keeps and totals, and how the rows shown follow the routines that change the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/money.h"
#include "support/program_folder.h"
#include "ui/browse_rows.h"
#include "ui/browse_rules.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax;
using platform::ru;
using ui::FindDirection;
using ui::FindResult;

namespace {

// Expected results name these rows by record number, counted from 1 in this order: "Школа №1" is
// record 1 and "Еловая" record 6. Moving or inserting a row shifts the numbers in every case
// below. Several values are near misses on purpose: 12345.67, 12345.00 and 123456.78 share their
// first digits, and ё and е both occur.
const std::vector<test::Row> kRows = {
    {{"YEAR", "2024"}, {"MONTH", "1"}, {"ORG", "1"}, {"MO", "МО-1"}, {"KOD", "211"}, {"NAME", "Школа №1"}, {"SUMMA", "12345.67"}},
    {{"YEAR", "2024"}, {"MONTH", "3"}, {"ORG", "2"}, {"MO", "ЗАК/ЗП"}, {"KOD", "226"}, {"NAME", "Детский сад ёлочка"}, {"SUMMA", "12345.00"}},
    {{"YEAR", "2023"}, {"MONTH", "3"}, {"ORG", "12"}, {"MO", "МО-2"}, {"KOD", "221"}, {"NAME", "СТОЛОВАЯ"}, {"SUMMA", "123456.78"}},
    {{"YEAR", "2024"}, {"MONTH", "12"}, {"ORG", "3"}, {"MO", "МО-1"}, {"KOD", "226"}, {"NAME", "Школа №2"}, {"SUMMA", "-500.00"}},
    {{"YEAR", "2024"}, {"MONTH", "3"}, {"ORG", "2"}, {"MO", "МО-1"}, {"KOD", "226"}, {"NAME", "Гимназия"}, {"SUMMA", "0.50"}},
    {{"YEAR", "2023"}, {"MONTH", "11"}, {"ORG", "1"}, {"MO", ""}, {"KOD", "310"}, {"NAME", "Еловая"}, {"SUMMA", "999.99"}},
};

// Each test gets its own table of the six rows, a browse description over it and the rows object
// under test. The helpers work through the members `table`, `spec` and `rows`, so a test that puts
// another table into them can go on using the same helpers.
class BrowseRowsTest : public ::testing::Test {
 protected:
  // The order matters: the table is filled through its path before this fixture holds it open
  // exclusively, and `rows` is built last, once the columns with their choices and code width are
  // complete.
  void SetUp() override {
    platform::Table::create(dir / "T.DB", {platform::numField("YEAR", 4), platform::numField("MONTH", 2),
                                           platform::numField("ORG", 3), platform::charField("MO", 10),
                                           platform::charField("KOD", 3), platform::charField("NAME", 20),
                                           platform::numField("SUMMA", 12, 2)});
    test::fillTable(dir / "T.DB", kRows);
    table = platform::Table::open(dir / "T.DB", platform::OpenMode::Exclusive);
    // Filters keep or move the current record, so the tests start from a known one.
    table->goTo(1);
    spec.columns = {{ru("Год"), "YEAR", {}, false, 4},      {ru("Месяц"), "MONTH", {}, false, 2},
                    {ru("Учреждение"), "ORG", {}, false, 3}, {ru("Журнал операций"), "MO", {}, false, 10},
                    {ru("Статья"), "KOD", {}, false, 3},      {ru("Наименование"), "NAME", {}, true, 20},
                    {ru("Сумма"), "SUMMA", {}, true, 12}};
    // A choice is the code followed by its name; codeWidth 3 says that the first three characters,
    // as in " 12 Столовая", are the code.
    spec.columns[2].choices = {ru("  1 Школа"), ru("  2 Сад"), ru(" 12 Столовая")};
    spec.columns[2].codeWidth = 3;
    // The journals are padded to the 10 characters of MO; the last choice, all blanks, stands for
    // a row without a journal.
    spec.columns[3].choices = {ru("МО-1      "), ru("ЗАК/ЗП    "), ru("          ")};
    rows = std::make_unique<ui::BrowseRows>(*table, spec);
  }
  // `rows` was built over the table and goes first; the table is closed before the folder member
  // `temp` is destroyed.
  void TearDown() override {
    rows.reset();
    table.reset();
  }
  // make() gives either a filter or a message. On a message the failure is recorded with its text,
  // and std::get then throws bad_variant_access, which ends the test instead of letting it go on
  // without a filter.
  ui::RowFilter filter(const std::vector<ui::ConditionInput>& lines) {
    auto made = ui::RowFilter::make(*table, spec, lines);
    if (auto* bad = std::get_if<platform::Text>(&made)) ADD_FAILURE() << platform::fromCp866(*bad);
    return std::move(std::get<ui::RowFilter>(made));
  }
  // select() has to read the filter before show() takes it over, hence the moves only in the last
  // line. A failed ASSERT leaves just this helper, not the test that called it.
  void applyFilter(const std::vector<ui::ConditionInput>& lines) {
    ui::RowFilter f = filter(lines);
    auto s = rows->select(f);
    ASSERT_TRUE(s.has_value());
    rows->show(std::move(f), std::move(*s));
  }
  // Turns row positions, counted from 0, into record numbers, counted from 1, in the order the
  // browse shows them.
  std::vector<std::uint32_t> shown() const {
    std::vector<std::uint32_t> out;
    for (std::size_t r = 0; r < rows->rowCount(); ++r) out.push_back(rows->recordOf(r));
    return out;
  }
  // The status line the test expects: the sum of SUMMA over the records, made here.
  std::string expectedStatus(const std::vector<std::uint32_t>& records) const {
    // Summing walks the table itself, so the current record is remembered here and put back after
    // the loop; otherwise asking for the expected text would move the table under the test.
    const std::uint32_t keep = table->recNo();
    // Whole kopecks keep the sum exact: records 2 and 5 give 1234500 + 50 = 1234550, shown as 12
    // 345,50. The two counts are written ungrouped and blank rows would be counted in, so this
    // text fits only tables under a thousand records with no blank rows.
    std::int64_t kop = 0;
    for (auto r : records) {
      table->goTo(r);
      kop += table->money("SUMMA").kop;
    }
    table->goTo(keep);
    return "Отобрано: " + std::to_string(records.size()) + " из " + std::to_string(table->recCount()) +
           ", сумма: " + platform::fromCp866(ui::groupThousands(platform::formatDecimal(kop, 2)));
  }
  // Sets the exact value only; the other parts of the line stay as constructed.
  ui::ConditionInput value(const char* field, const char* v) {
    ui::ConditionInput c;
    c.field = field;
    c.value = ru(v);
    return c;
  }
  // Both ends belong to the range, so equal ends pick a single value.
  ui::ConditionInput range(const char* field, const char* from, const char* to) {
    ui::ConditionInput c;
    c.field = field;
    c.from = ru(from);
    c.to = ru(to);
    return c;
  }
  ui::ConditionInput contains(const char* field, const char* text) {
    ui::ConditionInput c;
    c.field = field;
    c.contains = ru(text);
    return c;
  }

  // `dir` is initialised from `temp`, and members are initialised in the order they are declared,
  // so `temp` has to stay above it. Being first, it is also destroyed last, after the table in its
  // folder.
  test::TempFolder temp{"zatrax-rows"};
  const fs::path dir = temp.path;
  std::unique_ptr<platform::Table> table;
  ui::BrowseSpec spec;
  std::unique_ptr<ui::BrowseRows> rows;
};

// One search and its expected end. `from` and `found` are record numbers, not row positions, and
// `name` becomes part of the test's name, so it must be unique and made of letters and digits.
struct Search {
  const char* name;
  const char* typed;
  std::uint32_t from;
  bool next;  // F3 / Shift+F3: the rows after (before) `from`; else from `from` on
  FindDirection direction;
  std::uint32_t found;  // 0: nothing
  FindResult::Outcome outcome;
};

class FindTest : public BrowseRowsTest, public ::testing::WithParamInterface<Search> {};

TEST_P(FindTest, FindsTheRowThatHoldsTheText) {
  const Search& s = GetParam();
  // The third argument says whether the row `from` may itself match, the opposite of `next`:
  // "школ" from record 1 finds 1 when it may, and 4 when it may not.
  FindResult r = rows->find(ru(s.typed), s.from, !s.next, s.direction);
  EXPECT_EQ(r.record, s.found);
  EXPECT_EQ(r.outcome, s.outcome);
}

using O = FindResult::Outcome;
constexpr auto F = FindDirection::Forward;
constexpr auto B = FindDirection::Backward;

// Amounts match by value or from their first digit on, never in the middle: "3" passes over record
// 1 (12345.67) and finds month 3 in record 2. "12345" after record 1 finds 12345.00, and after
// record 2 finds 123456.78. With kopecks typed the match is exact, so "12345,00" after record 2
// goes all the way round and ends on record 2 again, as Wrapped. "011" equals month 11, yet does
// not match the article 211.
INSTANTIATE_TEST_SUITE_P(
    Searches, FindTest,
    ::testing::Values(
        Search{"PartOfANameAnyCase", "школ", 1, false, F, 1, O::Found},
        Search{"NextMatchAfterTheCurrentRow", "ШКОЛ", 1, true, F, 4, O::Found},
        Search{"WrapsOnceToTheFirstRow", "школ", 4, true, F, 1, O::Wrapped},
        Search{"BackwardWrapsToTheLastRow", "школ", 1, true, B, 4, O::Wrapped},
        Search{"BackwardFindsTheRowBefore", "школ", 4, true, B, 1, O::Found},
        Search{"YoFindsYe", "елочк", 1, false, F, 2, O::Found},
        Search{"YeFindsYo", "ЁЛОВ", 1, false, F, 6, O::Found},
        Search{"JournalCode", "зак/", 1, false, F, 2, O::Found},
        Search{"ArticleCode", "226", 1, false, F, 2, O::Found},
        Search{"PartOfANumericCode", "2", 3, false, F, 3, O::Found},
        Search{"AmountWithComma", "12345,67", 2, false, F, 1, O::Wrapped},
        Search{"AmountWithBlanks", "12 345,67", 1, false, F, 1, O::Found},
        Search{"AmountWithPoint", "12345.67", 1, false, F, 1, O::Found},
        Search{"AmountWithTrailingZero", "12345,670", 1, false, F, 1, O::Found},
        Search{"WholeAmountFindsItsOwnValue", "12345", 1, true, F, 2, O::Found},
        Search{"WholeAmountFindsAmountsThatStartSo", "12345", 2, true, F, 3, O::Found},
        Search{"ExactAmountIsNotAPrefix", "12345,00", 2, true, F, 2, O::Wrapped},
        Search{"NegativeAmount", "-500", 1, false, F, 4, O::Found},
        Search{"SignCounts", "500", 1, false, F, 0, O::NotFound},
        Search{"KopecksOnly", "0,5", 1, false, F, 5, O::Found},
        Search{"Year", "2023", 1, false, F, 3, O::Found},
        Search{"MonthAsANumber", "3", 1, false, F, 2, O::Found},
        Search{"MonthWithLeadingZero", "011", 1, false, F, 6, O::Found},
        Search{"NoMatch", "xyz", 3, false, F, 0, O::NotFound},
        Search{"BlankText", "   ", 1, false, F, 0, O::NotFound},
        Search{"LettersInAnAmountFindNoAmount", "12а", 1, false, F, 0, O::NotFound}),
    [](const ::testing::TestParamInfo<Search>& i) { return std::string(i.param.name); });

// The filter leaves records 1, 2, 4 and 5. Searching for 226 after record 4 gives 5; after 5 it
// wraps, passes record 1 with its 211 and stops at 2.
TEST_F(BrowseRowsTest, FindLooksOnlyAtTheFilteredRows) {
  applyFilter({range("YEAR", "2024", "2024")});
  EXPECT_EQ(rows->find(ru("МО-2"), 1, true, F).outcome, O::NotFound) << "МО-2 is only in 2023";
  FindResult r = rows->find(ru("226"), 4, false, F);
  EXPECT_EQ(r.record, 5u);
  r = rows->find(ru("226"), 5, false, F);
  EXPECT_EQ(r.record, 2u);
  EXPECT_EQ(r.outcome, O::Wrapped);
}

// The progress callback returns false, which stops the search. No row holds the text, so a search
// that ignored the callback would end as NotFound and fail the test.
TEST_F(BrowseRowsTest, AStoppedSearchFindsNothingAndSaysSo) {
  FindResult r = rows->find(ru("нигде нет"), 1, true, F, [](std::uint64_t, std::uint64_t) { return false; });
  EXPECT_EQ(r.outcome, O::Stopped);
  EXPECT_EQ(platform::fromCp866(ui::findNote(r, F)), "Поиск прерван");
  EXPECT_EQ(platform::fromCp866(ui::findNote({O::Wrapped, 1}, F)), "Поиск продолжен с начала");
  EXPECT_EQ(platform::fromCp866(ui::findNote({}, F)), "Не найдено");
}

// `kept` lists record numbers in table order; it serves both as the rows expected and as the
// records summed for the status line.
struct FilterCase {
  const char* name;
  std::vector<ui::ConditionInput> lines;
  std::vector<std::uint32_t> kept;
};

// An absent value and an empty one differ: nullopt sets no condition, while "" asks for rows where
// the field is blank. Empty `contains`, `from` and `to` set nothing.
ui::ConditionInput line(const char* field, std::optional<const char*> v, const char* contains = "",
                        const char* from = "", const char* to = "") {
  ui::ConditionInput c;
  c.field = field;
  if (v) c.value = ru(*v);
  c.contains = ru(contains);
  c.from = ru(from);
  c.to = ru(to);
  return c;
}

class FilterTest : public BrowseRowsTest, public ::testing::WithParamInterface<FilterCase> {};

// The status line is compared with a sum made independently from the table, so a row wrongly kept
// and a wrong total each show up.
TEST_P(FilterTest, KeepsTheRowsThatMeetEveryConditionAndTotalsThem) {
  applyFilter(GetParam().lines);
  EXPECT_EQ(shown(), GetParam().kept);
  EXPECT_EQ(platform::fromCp866(rows->status()), expectedStatus(GetParam().kept));
}

// Conditions on several lines must all hold. A code is compared as a number (" 2" finds
// institution 2), an amount may be typed with blanks ("1 000"), and an empty end leaves the range
// open. Lines that set nothing keep all six records.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterTest,
    ::testing::Values(
        FilterCase{"InstitutionFromItsList", {line("ORG", " 2")}, {2, 5}},
        FilterCase{"InstitutionArticleAndMonth",
                   {line("ORG", "2"), line("KOD", std::nullopt, "226"), line("MONTH", std::nullopt, "", "3", "3")},
                   {2, 5}},
        FilterCase{"JournalCode", {line("MO", "ЗАК/ЗП")}, {2}},
        FilterCase{"BlankJournal", {line("MO", "")}, {6}},
        FilterCase{"NameContainsAnyCase", {line("NAME", std::nullopt, "ШКОЛА")}, {1, 4}},
        FilterCase{"AmountRange", {line("SUMMA", std::nullopt, "", "0", "1 000")}, {5, 6}},
        FilterCase{"OpenRange", {line("YEAR", std::nullopt, "", "2024", "")}, {1, 2, 4, 5}},
        FilterCase{"NothingKept", {line("ORG", "99")}, {}},
        FilterCase{"EmptyLinesSetNothing", {line("NAME", std::nullopt), line("SUMMA", std::nullopt)}, {1, 2, 3, 4, 5, 6}}),
    [](const ::testing::TestParamInfo<FilterCase>& i) { return std::string(i.param.name); });

struct BadInput {
  const char* name;
  ui::ConditionInput line;
  const char* message;
};

class BadFilterTest : public BrowseRowsTest, public ::testing::WithParamInterface<BadInput> {};

// The first line is valid, so the case also shows that one bad line refuses the whole filter
// instead of being dropped.
TEST_P(BadFilterTest, IsToldAndMakesNoFilter) {
  auto made = ui::RowFilter::make(*table, spec, {line("ORG", "2"), GetParam().line});
  ASSERT_TRUE(std::holds_alternative<platform::Text>(made));
  EXPECT_EQ(platform::fromCp866(std::get<platform::Text>(made)), GetParam().message);
}

// Messages name the column by its title in the browse; only for an unknown field, which has no
// title, is the field name given.
INSTANTIATE_TEST_SUITE_P(
    BadInputs, BadFilterTest,
    ::testing::Values(
        BadInput{"FromAboveTo", line("SUMMA", std::nullopt, "", "100", "50"),
                 "В колонке \"Сумма\" значение \"от\" больше значения \"до\"!"},
        BadInput{"LettersInAnAmount", line("SUMMA", std::nullopt, "", "12а"), "В колонке \"Сумма\" не число: \"12а\"!"},
        BadInput{"LettersInACode", line("ORG", "два"), "В колонке \"Учреждение\" не число: \"два\"!"},
        BadInput{"RangeOnAText", line("NAME", std::nullopt, "", "1", "2"),
                 "В колонке \"Наименование\" не числа: отбор \"от\" и \"до\" невозможен!"},
        BadInput{"UnknownColumn", line("NOPE", "1"), "Нет такой колонки: NOPE!"}),
    [](const ::testing::TestParamInfo<BadInput>& i) { return std::string(i.param.name); });

// Only conditions that leave a single possible value are written into a new row: an exact value,
// or a range with equal ends such as month 3 to 3. With the year left at 0 and the name blank,
// record 7 does not meet the filter, yet it stays shown.
TEST_F(BrowseRowsTest, ANewRowGetsTheValuesTheFilterFixes) {
  applyFilter({value("ORG", "2"), range("MONTH", "3", "3"), range("YEAR", "2023", "2024"), contains("NAME", "сад"),
               value("MO", "ЗАК/ЗП")});
  // The change is enclosed by beforeChange() and afterChange(). fillNewRow() comes after
  // appendBlank(), because it writes into the record just appended.
  rows->beforeChange();
  table->appendBlank();
  rows->fillNewRow();
  rows->afterChange();
  EXPECT_EQ(table->num("ORG"), 2);
  EXPECT_EQ(table->num("MONTH"), 3);
  EXPECT_EQ(table->num("YEAR"), 0) << "a range of two years fixes none";
  EXPECT_EQ(platform::trim(table->str("NAME")), "");
  EXPECT_EQ(platform::fromCp866(platform::trim(table->str("MO"))), "ЗАК/ЗП");
  EXPECT_EQ(shown(), (std::vector<std::uint32_t>{2, 7})) << "the new row is shown under the filter";
}

TEST_F(BrowseRowsTest, DeletingUnderAFilterKeepsTheOtherRowsShown) {
  applyFilter({value("KOD", "226")});
  ASSERT_EQ(shown(), (std::vector<std::uint32_t>{2, 4, 5}));
  table->goTo(4);
  rows->beforeChange();
  table->deleteRecord();
  // Packing renumbers the records behind the deleted one, so the old record 5 is now 4 and the
  // shown numbers have to follow.
  table->pack();
  table->goTo(3);  // where the deletion routine leaves the table: the record before
  rows->afterChange();
  // Record 3 has article 221 and is hidden by the filter, so the current record moves on to 2.
  rows->keepCurrentShown();
  EXPECT_EQ(shown(), (std::vector<std::uint32_t>{2, 4})) << "record 5 moved up to 4";
  EXPECT_EQ(table->recNo(), 2u) << "the shown row before the deleted one";
  EXPECT_EQ(platform::fromCp866(rows->status()), expectedStatus({2, 4}));
}

// Money counts kopecks, so record 6 drops from 999.99 to 1.00 and the total becomes 12345.67 +
// 1.00.
TEST_F(BrowseRowsTest, ATypedAmountChangesTheTotal) {
  applyFilter({value("ORG", "1")});
  table->goTo(6);
  table->setMoney("SUMMA", platform::Money(100));
  rows->afterChange();
  EXPECT_EQ(platform::fromCp866(rows->status()), "Отобрано: 2 из 6, сумма: 12 346,67");
}

// Rows that hold nothing (an entry run's blank rows) are no records: neither counted in
// the table nor among those shown, until something is typed into one. Counts are
// grouped as the amounts are.
TEST_F(BrowseRowsTest, BlankRowsAreNotCountedUntilTypedInto) {
  // These become records 7 to 9. They are shown, but the status counts only 4, 5 and 6: -500.00 +
  // 0.50 + 999.99 = 500.49.
  for (int i = 0; i < 3; ++i) table->appendBlank();
  applyFilter({range("SUMMA", "-1000", "1000")});
  EXPECT_EQ(shown(), (std::vector<std::uint32_t>{4, 5, 6, 7, 8, 9})) << "the blank rows' 0 is in the range";
  EXPECT_EQ(platform::fromCp866(rows->status()), "Отобрано: 3 из 6, сумма: 500,49");
  rows->beforeChange();
  // With 1.00 typed into record 8, both counts rise by one and the sum by 1.00; records 7 and 9
  // stay uncounted.
  table->goTo(8);
  table->setMoney("SUMMA", platform::Money(100));
  rows->afterChange();
  EXPECT_EQ(platform::fromCp866(rows->status()), "Отобрано: 4 из 7, сумма: 501,49");

  // A thousand rows of one kopeck make 10.00. The table then counts 6 + 1 + 1000 = 1007 records,
  // the two rows still blank left out.
  for (int i = 0; i < 1000; ++i) {
    table->appendBlank();
    table->setMoney("SUMMA", platform::Money(1));
  }
  applyFilter({range("SUMMA", "0.01", "0.01")});
  EXPECT_EQ(platform::fromCp866(rows->status()), "Отобрано: 1 000 из 1 007, сумма: 10,00");
}

// Each filter is applied from where the one before left the table: record 5 meets institution 2
// and stays current, is hidden by 12, which shows only record 3, and 99 shows nothing at all.
TEST_F(BrowseRowsTest, TheCurrentRowStaysWhenShownAndShowAllKeepsIt) {
  table->goTo(5);
  applyFilter({value("ORG", "2")});
  EXPECT_EQ(table->recNo(), 5u);
  applyFilter({value("ORG", "12")});
  EXPECT_EQ(table->recNo(), 3u) << "the record 5 is hidden: the shown one before it";
  applyFilter({value("ORG", "99")});
  EXPECT_TRUE(table->eof()) << "no row shown: no current record";
  EXPECT_EQ(platform::fromCp866(rows->status()), "Отобрано: 0 из 6, сумма: 0,00");
  rows->showAll();
  EXPECT_EQ(rows->rowCount(), 6u);
  EXPECT_EQ(rows->status(), "");
}

// With more than one amount column each sum carries its column's title. Institution 1 has records
// 1 and 3: 1000.50 + 2000000 = 2001000.50 and -3 + 0.25 = -2.75, so a negative total keeps its
// sign. ORG, a number without decimals, is not totalled.
TEST_F(BrowseRowsTest, SeveralAmountColumnsAreTotalledEachByName) {
  table.reset();
  rows.reset();
  platform::Table::create(dir / "L.DB", {platform::numField("ORG", 3), platform::numField("SUMMA2", 15, 2),
                                         platform::numField("SUMMA", 14, 2)});
  test::fillTable(dir / "L.DB", {{{"ORG", "1"}, {"SUMMA2", "1000.50"}, {"SUMMA", "-3"}},
                                 {{"ORG", "2"}, {"SUMMA2", "7"}, {"SUMMA", "9"}},
                                 {{"ORG", "1"}, {"SUMMA2", "2000000"}, {"SUMMA", "0.25"}}});
  table = platform::Table::open(dir / "L.DB", platform::OpenMode::Exclusive);
  spec.columns = {{ru("Учреждение"), "ORG", {}, false, 3},
                  {ru("Утверждено по смете"), "SUMMA2", {}, true, 15},
                  {ru("Ассигнования (ЛБО)"), "SUMMA", {}, true, 14}};
  // Built anew because both the table and the columns were replaced; applyFilter() below then
  // works on this table.
  rows = std::make_unique<ui::BrowseRows>(*table, spec);
  applyFilter({range("ORG", "1", "1")});
  EXPECT_EQ(platform::fromCp866(rows->status()),
            "Отобрано: 2 из 3, сумма: Утверждено по смете 2 001 000,50; Ассигнования (ЛБО) -2,75");
}

}  // namespace
