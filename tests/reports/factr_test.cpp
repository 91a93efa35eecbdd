// The actual-expenditure report: one full text, then its rules as a table of cases,
// then the error paths.
#include <gtest/gtest.h>

#include <fstream>

#include "report_fixture.h"
#include "report_sheet.h"

namespace zatrax::test {
namespace {

// The books are filled for each test but the facts are not. A test calls fillFacts itself, so one
// that needs an empty fact table just leaves the call out.
class FactrTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fillBooks();
  }
  void fillFacts() { usualFacts(*this); }
};

TEST_F(FactrTest, FullReportWithEverythingChosen) {
  fillFacts();
  // Answers are used up in the order the routine asks: the period as year, first month and last
  // month, then the menus of sources, institutions, journals and КБК. A step added to the dialog
  // needs an answer at the same place here.
  answer({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
          {{"XMENU", "all"}}});
  run("PRINT_FACTR");
  // The whole text is compared, so any change of layout, wording or amounts shows up here first;
  // the rule cases further down look only at chosen lines.
  expectReference("factr_full.txt", viewerText("TXTVIEW"));
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(FactrTest, SpreadsheetFromTheSameFigures) {
  fillFacts();
  auto file = dir / "factr.xlsx";
  // The same five answers as for the full text, followed by one for the viewer, which saves the
  // spreadsheet to the given file.
  answer({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
          {{"XMENU", "all"}}, xlsxStep(file)});
  run("PRINT_FACTR");
  auto book = expectReportSheet(calls("TXTVIEW"), file,
                                {"ФАКТИЧЕСКИЕ РАСХОДЫ", "ВСЕ УЧРЕЖДЕНИЯ", "ФЕВРАЛЬ - МАРТ 2024 г.", "Статья",
                                 "Сумма с начала года", "210", "Оплата труда и начисления на выплаты", "Оклады",
                                 "ИТОГО ПОДСТАТЬЯ: ЗАРАБОТНАЯ ПЛАТА", "ИТОГО"});
  // The book's title carries the period in figures, year and first month, then the last month:
  // February to March 2024 gives 2024-02..03.
  EXPECT_EQ(book["title"], "Фактические расходы 2024-02..03");
  EXPECT_EQ(book["sheets"][0]["orientation"], "portrait");
  EXPECT_TRUE(tempFiles().empty());
}

// The facts are not filled, so the selection is complete but finds no record. The error box for
// this is checked by the NoData case; here it matters that no spreadsheet is left registered.
TEST_F(FactrTest, NothingToShowMakesNoSpreadsheet) {
  answer({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
          {{"XMENU", "all"}}});
  run("PRINT_FACTR");
  EXPECT_TRUE(calls("TXTVIEW").empty());
  EXPECT_TRUE(lib.sheets().empty());
  // The next viewer, another routine's, gets none either.
  std::ofstream(dir / "other.txt") << "x\n";
  // Opening a viewer directly shows whether anything was left over from the report: a sheet kept
  // after the failed run would be attached to this unrelated text.
  lib.TXTVIEW(dir / "other.txt");
  EXPECT_TRUE(lib.sheets().empty());
}

// ---------------------------------------------------------------- rules

using json = nlohmann::ordered_json;

// The start of an expense line: the number right-aligned in four columns, a space, then the name
// padded to 45. The cases hand these to expenseLine together with the amounts, so the widths must
// match the report's.
const std::string kOklady = "   1 " + pad("Оклады", 45);
const std::string kPremii = "   2 " + pad("Премии", 45);
const std::string kTelefon = "   4 " + pad("Телефон", 45);

// Months are strings because they stand for text typed into the dialog. The four menu answers suit
// books where every menu is asked. A case with a single source and a single institution, or with
// an empty КБК book, gets fewer menus and must list its own answers.
json allChosen(const std::string& from = "2", const std::string& to = "3") {
  return json::array({{{"XGET", {"2024", from, to}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
                      {{"XMENU", "all"}}});
}

// March to February is refused; the user then types the period given.
json correctedAfterRefusal(const std::string& from, const std::string& to) {
  json a = allChosen(from, to);
  // The refused attempt has to stand in front, since answers are taken in order: the first XGET is
  // turned down, the second is accepted, and only then do the menus follow.
  a.insert(a.begin(), json{{"XGET", {"2024", "3", "2"}}});
  return a;
}

// Adding the row makes ЗАК/ЗП the third journal, so the menu answer {1, 3} picks it with КАССА and
// {1} leaves it out. For the period, {1} totals 620.00 and {1, 3} totals 8397.00; the difference,
// 7777.00, is the closing entry. The line over all journals stays at 1170.50 both times, because
// the closing entry is not counted there even when its journal is chosen.
void withClosingJournal(ReportTest& t) {
  t.addRows("MO.DB", {{{"MO", "ЗАК/ЗП"}}});
  usualFacts(t);
}

// Replaces what fillBooks wrote instead of adding to it; an empty list leaves the book without
// rows, which the empty-book cases use.
void refill(ReportTest& t, const std::string& table, const std::vector<Row>& rows) { t.replaceRows(table, rows); }

// The list is built on the first call and kept, so the reference stays valid and the line prefixes
// above are already initialized when it is made.
const std::vector<ReportCase>& ruleCases() {
  // A case gives its name, setup, answers, the lines that must appear and the line beginnings that
  // must not. Where two places of one report matter, the same setup and answers come back under a
  // second name. Amounts are pairs: the chosen period, then the year to date. With February alone,
  // the sub-article total is 500.00 + 250.50 = 750.50 for the period and 1500.00 + 250.50 =
  // 1750.50 from January.
  static const std::vector<ReportCase> cases = {
      {"ClosingEntryLeftOutWithAllJournals", usualFacts, allChosen(),
       {expenseLine(kOklady, {"500.00", "1500.00"})},
       {" ВСЕГО ПО ЖУРНАЛАМ"}},
      {"SomeJournalsLeaveTheClosingEntryOut", withClosingJournal,
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", {1}}},
                    {{"XMENU", "all"}}}),
       {"     ЖУРНАЛ ОПЕРАЦИЙ: " + pad("КАССА", 10), "     ВСЕ КБК"},
       {" РАСХОД:      2", " РАСХОД:      3"}},
      {"SomeJournalsAllJournalLine", withClosingJournal,
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", {1}}},
                    {{"XMENU", "all"}}}),
       {totalLine("ИТОГО", {"620.00", "1620.00"}), std::string(96, '-'),
        totalLine("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"1170.50", "2170.50"}), std::string(96, '-'), "15.03.2024  10:30:00"},
       {}},
      {"ChosenClosingJournalCounts", withClosingJournal,
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", {1, 3}}},
                    {{"XMENU", "all"}}}),
       {"     ЖУРНАЛ ОПЕРАЦИЙ: " + pad("КАССА", 10), std::string(22, ' ') + pad("ЗАК/ЗП", 10)},
       {}},
      {"ChosenClosingJournalInBodyNotInAllJournalLine", withClosingJournal,
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", {1, 3}}},
                    {{"XMENU", "all"}}}),
       {totalLine("ИТОГО", {"8397.00", "9397.00"}), std::string(96, '-'),
        totalLine("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"1170.50", "2170.50"}), std::string(96, '-'), "15.03.2024  10:30:00"},
       {}},
      // A first month after the last is refused in the form; the corrected period heads
      // the report and bounds the year to date.
      {"FirstMonthAfterLastIsCorrectedInTheForm", usualFacts, correctedAfterRefusal("2", "2"),
       {"     ФЕВРАЛЬ 2024 г.", "", std::string(96, '-')},
       {"     МАРТ - ФЕВРАЛЬ 2024 г.", " РАСХОД:      3"}},
      {"CorrectedPeriodKeepsYearToDate", usualFacts, correctedAfterRefusal("2", "2"),
       {expenseLine(kOklady, {"500.00", "1500.00"}), expenseLine(kPremii, {"250.50", "250.50"}),
        totalLine("ИТОГО ПОДСТАТЬЯ: " + pad("ЗАРАБОТНАЯ ПЛАТА", 45), {"750.50", "1750.50"})},
       {" СТАТЬЯ:    220"}},
      {"OneMonth", usualFacts, allChosen("3", "3"), {"     МАРТ 2024 г."}, {}},
      {"OneSourceAndOneInstitutionInTheirBooks",
       [](ReportTest& t) {
         // With one row in each of these two books their menus are not asked, so the answers hold
         // only two XMENU steps, for journals and КБК. The heading still names the one source and
         // the one institution instead of saying that all were taken.
         refill(t, "SCET.DB", {{{"NUMBER", "1"}, {"NAME", "Бюджет города"}, {"KODVID", "1"}}});
         refill(t, "UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа № 5"}}});
         usualFacts(t);
       },
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}}),
       {"     ИСТОЧНИК ФИНАНСИРОВАНИЯ: " + pad("БЮДЖЕТ ГОРОДА", 30), "     УЧРЕЖДЕНИЕ: " + pad("ШКОЛА № 5", 15),
        "     ВСЕ ЖУРНАЛЫ ОПЕРАЦИЙ"},
       {"     ВСЕ ИСТОЧНИКИ", "     ВСЕ УЧРЕЖДЕНИЯ"}},
      {"SourcesMatchedByTheirNumber",
       [](ReportTest& t) {
         // The source numbers have a gap on purpose of the check: the third row is number 5, not
         // 3. Menu answers are row positions, so {1, 3} must be turned into the numbers 1 and 5
         // before records are compared.
         refill(t, "SCET.DB", {{{"NUMBER", "1"}, {"NAME", "Бюджет города"}, {"KODVID", "1"}},
                               {{"NUMBER", "2"}, {"NAME", "Приносящая доход деятельность"}, {"KODVID", "2"}},
                               {{"NUMBER", "5"}, {"NAME", "Субсидии"}, {"KODVID", "5"}}});
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 1, "100.00"),
                            fact(2024, 3, 2, 1, "Касса", kKbk1, "210", "211", 1, "200.00"),
                            fact(2024, 3, 3, 1, "Касса", kKbk1, "210", "211", 1, "800.00"),
                            fact(2024, 3, 5, 1, "Касса", kKbk1, "210", "211", 1, "400.00")});
       },
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", {1, 3}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
                    {{"XMENU", "all"}}}),
       {"     ИСТОЧНИК ФИНАНСИРОВАНИЯ: " + pad("БЮДЖЕТ ГОРОДА", 30), std::string(30, ' ') + pad("СУБСИДИИ", 30),
        "     ВСЕ УЧРЕЖДЕНИЯ"},
       {" ВСЕГО"}},
      {"SourcesMatchedByTheirNumberInTheBody",
       [](ReportTest& t) {
         refill(t, "SCET.DB", {{{"NUMBER", "1"}, {"NAME", "Бюджет города"}, {"KODVID", "1"}},
                               {{"NUMBER", "2"}, {"NAME", "Приносящая доход деятельность"}, {"KODVID", "2"}},
                               {{"NUMBER", "5"}, {"NAME", "Субсидии"}, {"KODVID", "5"}}});
         // Position 3 stands for source 5, so the expense is 100.00 + 400.00 = 500.00. Using the
         // position as the number would take the 800.00 of source 3 and give 900.00; ignoring the
         // choice would also add the 200.00 of source 2.
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 1, "100.00"),
                            fact(2024, 3, 2, 1, "Касса", kKbk1, "210", "211", 1, "200.00"),
                            fact(2024, 3, 3, 1, "Касса", kKbk1, "210", "211", 1, "800.00"),
                            fact(2024, 3, 5, 1, "Касса", kKbk1, "210", "211", 1, "400.00")});
       },
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", {1, 3}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
                    {{"XMENU", "all"}}}),
       {expenseLine(kOklady, {"500.00", "500.00"})},
       {}},
      {"InstitutionSubset", usualFacts,
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", {2}}}, {{"XMENU", "all"}},
                    {{"XMENU", "all"}}}),
       {"     УЧРЕЖДЕНИЕ: " + pad("ДЕТСКИЙ САД 12", 15), "     ВСЕ ЖУРНАЛЫ ОПЕРАЦИЙ"},
       {" РАСХОД:      1", " РАСХОД:      4"}},
      {"SingleJournalStillAsked",
       [](ReportTest& t) {
         // Unlike sources and institutions, a journal book with one row still brings up its menu,
         // so the full set of four menu answers is needed. Choosing that one row counts as
         // choosing particular journals: the heading names it, and no line over all journals is
         // printed.
         refill(t, "MO.DB", {{{"MO", "Касса"}}});
         usualFacts(t);
       },
       allChosen(), {"     ЖУРНАЛ ОПЕРАЦИЙ: " + pad("КАССА", 10), "     ВСЕ КБК"}, {" ВСЕГО ПО ЖУРНАЛАМ"}},
      {"SingleJournalLeavesClosingEntryOut",
       [](ReportTest& t) {
         // The facts still include a closing entry although its journal is missing from the book;
         // the amounts must stay those of the ordinary records.
         refill(t, "MO.DB", {{{"MO", "Касса"}}});
         usualFacts(t);
       },
       allChosen(), {expenseLine(kOklady, {"500.00", "1500.00"}), expenseLine(kPremii, {"250.50", "250.50"})}, {}},
      {"EmptyKbkBook",
       [](ReportTest& t) {
         // Without КБК rows there is no fourth menu, hence three XMENU answers, and the heading
         // goes from the journals straight to the blank line and the period.
         refill(t, "RAZDEL.DB", {});
         usualFacts(t);
       },
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}}),
       {"     ВСЕ ЖУРНАЛЫ ОПЕРАЦИЙ", "", "     ФЕВРАЛЬ - МАРТ 2024 г."},
       {"     ВСЕ КБК", "     КБК"}},
      {"EmptyKbkBookNoCondition",
       [](ReportTest& t) {
         // An empty КБК book must mean no condition on the code, not a condition nothing meets:
         // the total is still the full 1170.50 and 2170.50.
         refill(t, "RAZDEL.DB", {});
         usualFacts(t);
       },
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}}),
       {totalLine("ИТОГО", {"1170.50", "2170.50"})},
       {}},
      {"KbkSubset", usualFacts,
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
                    {{"XMENU", {2}}}}),
       {"     КБК: 07011234567001211 " + pad("ДОШКОЛЬНОЕ ОБРАЗОВАНИЕ", 45), "",
        "     ФЕВРАЛЬ - МАРТ 2024 г."},
       {" РАСХОД:      1"}},
      {"BlankSubArticleAlone",
       [](ReportTest& t) {
         // When a blank sub-article is the only one in its article, its heading is dropped and the
         // expenses follow the article directly. The sub-article total still appears, 50.00 +
         // 70.00 = 120.00, under the wording for a missing sub-article, and the article total is
         // left out as it would only repeat it.
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "", 4, "50.00"),
                            fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "", 5, "70.00")});
       },
       allChosen(),
       {" СТАТЬЯ:    220 " + pad("Приобретение работ, услуг", 45), expenseLine(kTelefon, {"50.00", "50.00"}),
        expenseLine("   5 " + pad("Интернет", 45), {"70.00", "70.00"}),
        totalLine("ИТОГО ПОДСТАТЬЯ: " + pad("ПОДСТАТЬЯ ОТСУТСТВУЕТ", 45), {"120.00", "120.00"}), std::string(96, '-')},
       {" ПОДСТАТЬЯ:", " ИТОГО СТАТЬЯ"}},
      {"BlankSubArticleBesideOthersAndExpenseZero",
       [](ReportTest& t) {
         // Beside another sub-article the blank one does get a heading, with spaces for number and
         // name, and comes first. Expense 0 is likewise printed with an empty name and needs no
         // entry in the expense book. Both sub-articles have a single expense, so only the article
         // is totalled: 30.00 + 100.00 = 130.00.
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 1, "100.00"),
                            fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "", 0, "30.00")});
       },
       allChosen(),
       {" СТАТЬЯ:    210 " + pad("Оплата труда и начисления на выплаты", 45), "",
        " ПОДСТАТЬЯ: " + std::string(50, ' '), expenseLine("", {"30.00", "30.00"}), "",
        " ПОДСТАТЬЯ: 211 " + pad("Заработная плата", 45), expenseLine(kOklady, {"100.00", "100.00"}), "",
        totalLine("ИТОГО СТАТЬЯ: " + pad("ОПЛАТА ТРУДА И НАЧИСЛЕНИЯ НА ВЫПЛАТЫ", 45), {"130.00", "130.00"})},
       {" ИТОГО ПОДСТАТЬЯ"}},
      {"CancellingAmountsHideLinesSubArticlesAndArticles",
       [](ReportTest& t) {
         // Expense 2 cancels across months, 250.50 in March against -250.50 in February, so it is
         // zero for the period and for the year. Sub-article 213 and article 220 cancel within
         // March. What is left is one expense in one sub-article in one article, so neither kind
         // of subtotal is printed and only the grand total of 100.00 follows.
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 1, "100.00"),
                            fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 2, "250.50"),
                            fact(2024, 2, 1, 1, "Касса", kKbk1, "210", "211", 2, "-250.50"),
                            fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "213", 3, "300.00"),
                            fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "213", 3, "-300.00"),
                            fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "221", 4, "120.00"),
                            fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "221", 4, "-120.00")});
       },
       allChosen(),
       {"", " ПОДСТАТЬЯ: 211 " + pad("Заработная плата", 45), expenseLine(kOklady, {"100.00", "100.00"}),
        std::string(96, '-'), totalLine("ИТОГО", {"100.00", "100.00"})},
       {" РАСХОД:      2", " ПОДСТАТЬЯ: 213", " ИТОГО ПОДСТАТЬЯ", " ИТОГО СТАТЬЯ", " СТАТЬЯ:    220"}},
  };
  return cases;
}

// The parameter comes through WithParamInterface because ReportTest is already the test fixture;
// TestWithParam would bring in a second ::testing::Test base.
class FactrRules : public ReportTest, public ::testing::WithParamInterface<ReportCase> {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fillBooks();
  }
};

TEST_P(FactrRules, LinesAppearAsTheRuleSays) {
  const ReportCase& c = GetParam();
  // The case's setup runs after SetUp has filled the books, so a case can replace or extend them.
  // Both setup and answers must be in place before the routine runs.
  c.setup(*this);
  answer(c.answers);
  run("PRINT_FACTR");
  expectBlockAndAbsent(viewerLines("TXTVIEW"), c);
  EXPECT_TRUE(tempFiles().empty());
}

// The case name becomes part of the test name, so it must be unique in its list and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, FactrRules, ::testing::ValuesIn(ruleCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- error paths

struct ErrorCase {
  std::string name;
  std::function<void(ReportTest&)> setup;
  json answers;
  std::string message;  // the one error box, or "" for a silent end
  // Set when the report is expected to come out in spite of the odd record. The message is not
  // looked at then.
  bool prints = false;
  // Lets GoogleTest show the case by name in its output; it finds this function by
  // argument-dependent lookup.
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

const std::vector<ErrorCase>& errorCases() {
  // Makes a setup that empties one book and leaves the rest filled. The inner lambda takes the
  // table name by value, because it is run long after this call has returned.
  auto emptied = [](const std::string& table) {
    return [table](ReportTest& t) {
      refill(t, table, {});
      usualFacts(t);
    };
  };
  const std::string books = "Не все справочники заполнены!";
  // The empty-book cases have no answers at all, since the refusal comes before the first dialog.
  // For a dialog, null is a cancelled XGET and an empty array a cancelled XMENU; the first and the
  // last menu are both tried.
  static const std::vector<ErrorCase> cases = {
      {"NoArticles", emptied("KOD.DB"), json::array(), books},
      {"NoSubArticles", emptied("PODKOD.DB"), json::array(), books},
      {"NoExpenses", emptied("STAT.DB"), json::array(), books},
      {"NoSources", emptied("SCET.DB"), json::array(), books},
      {"NoInstitutions", emptied("UCH.DB"), json::array(), books},
      {"NoJournals", emptied("MO.DB"), json::array(), books},
      {"NoData", usualFacts,
       json::array({{{"XGET", {"2022", "5", "6"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
                    {{"XMENU", "all"}}}),
       "Данные отсутствуют!"},
      {"UnknownArticle",
       [](ReportTest& t) {
         usualFacts(t);
         // The usual facts are in order, so the added record alone has to stop the report: one
         // unknown article is enough, and no partial text is shown.
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "99", "211", 1, "1.00")});
       },
       allChosen(), "Статья 99 отсутствует в справочнике \"Статьи\"!"},
      {"UnknownSubArticle",
       [](ReportTest& t) {
         usualFacts(t);
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "299", 1, "1.00")});
       },
       allChosen(), "Подстатья 299 отсутствует в справочнике \"Подстатьи\"!"},
      {"UnknownExpense",
       [](ReportTest& t) {
         usualFacts(t);
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 77, "1.00")});
       },
       allChosen(), "Расход 77 отсутствует в справочнике \"Расходы учреждения по подстатьям\"!"},
      {"FirstFailingRecordDecides",
       [](ReportTest& t) {
         // The first record is good, the second has an unknown expense, the third an unknown
         // article and sub-article. The message is about expense 77, so checking goes record by
         // record and stops at the first failure, rather than going through the articles of all
         // records first.
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 1, "1.00"),
                            fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 77, "1.00"),
                            fact(2024, 3, 1, 1, "Касса", kKbk1, "999", "299", 1, "1.00")});
       },
       allChosen(), "Расход 77 отсутствует в справочнике \"Расходы учреждения по подстатьям\"!"},
      {"BadRecordOutsideTheSelectionIsNotChecked",
       [](ReportTest& t) {
         usualFacts(t);
         // Article 999 is in no book, but the record belongs to 2023 and the period asked for is
         // in 2024, so it must be passed over before its codes are looked up.
         t.addRows("FACT.DB", {fact(2023, 3, 1, 1, "Касса", kKbk1, "999", "211", 1, "1.00")});
       },
       allChosen(), "", true},
      {"PeriodDialogCancelled", usualFacts, json::array({{{"XGET", nullptr}}}), ""},
      {"SourceMenuCancelled", usualFacts, json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", json::array()}}}), ""},
      {"KbkMenuCancelled", usualFacts,
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
                    {{"XMENU", json::array()}}}),
       ""},
  };
  return cases;
}

class FactrErrors : public ReportTest, public ::testing::WithParamInterface<ErrorCase> {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fillBooks();
  }
};

TEST_P(FactrErrors, EndWithTheMessageAndLeaveNothingBehind) {
  const ErrorCase& c = GetParam();
  c.setup(*this);
  answer(c.answers);
  run("PRINT_FACTR");
  auto errs = errors();
  bool printed = !calls("TXTVIEW").empty();
  // This must be tested before the empty message: a case that prints has no message either and
  // would otherwise be taken for a cancelled dialog.
  if (c.prints) {
    EXPECT_TRUE(errs.empty());
    EXPECT_TRUE(printed);
  } else if (c.message.empty()) {
    EXPECT_TRUE(errs.empty());
    EXPECT_FALSE(printed);
    EXPECT_TRUE(calls("PROCESS").empty()) << "a cancelled dialog ends before the wait message";
  } else {
    // Stops the test if the count is wrong, since the next line reads the first element.
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0], c.message);
    EXPECT_FALSE(printed);
  }
  // The wait message, once shown, is removed.
  auto process = calls("PROCESS");
  // A PROCESS call with text false takes the message down, so it has to be the last one recorded.
  // Refusals that come before the wait message have no such call, and then there is nothing to
  // compare.
  if (!process.empty()) EXPECT_EQ(process.back()["text"], false);
  EXPECT_TRUE(tempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FactrErrors, ::testing::ValuesIn(errorCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(FactrTest, NoDialogWhenABookIsEmpty) {
  // Empties the book on disk before the run. No answers are prepared either, as the check of the
  // books has to come before the period dialog.
  platform::Table::open(db("KOD.DB"), platform::OpenMode::Exclusive)->zap();
  run("PRINT_FACTR");
  EXPECT_TRUE(calls("XGET").empty());
  EXPECT_EQ(errors(), std::vector<std::string>{"Не все справочники заполнены!"});
}

TEST_F(FactrTest, LockedFactTableEndsTheReportAndRemovesTheWaitMessage) {
  fillFacts();
  // The variable must live until the run is over: holding the table open exclusively is what makes
  // the report fail to open it.
  auto holder = platform::Table::open(db("FACT.DB"), platform::OpenMode::Exclusive);
  answer(allChosen());
  run("PRINT_FACTR");
  // Only the number of error boxes is checked, not the wording. The dialogs were answered in full,
  // so the wait message is already up when the failure comes and has to be taken down.
  EXPECT_EQ(errors().size(), 1u);
  EXPECT_TRUE(calls("TXTVIEW").empty());
  ASSERT_FALSE(calls("PROCESS").empty());
  EXPECT_EQ(calls("PROCESS").back()["text"], false);
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(FactrTest, PrintSettingsAndDialogTexts) {
  fillFacts();
  answer(allChosen());
  run("PRINT_FACTR");
  const auto& sprint = ctx->settings.get("SPRINT").items;
  // Guards the two indexed reads below, the highest of which is element 5.
  ASSERT_GE(sprint.size(), 6u);
  EXPECT_EQ(sprint[4].text, "P");
  EXPECT_EQ(sprint[5].number, 8);
  // The recorded fields hold what the dialog offered, not what was answered: the answer was
  // February to March, yet both months read 3. The month is padded to two characters, hence the
  // leading space.
  auto xget = calls("XGET").at(0);
  EXPECT_EQ(xget["title"], "Фактические расходы");
  EXPECT_EQ(xget["subtitle"], "Выбор периода");
  EXPECT_EQ(xget["fields"][0]["label"], "Год");
  EXPECT_EQ(xget["fields"][0]["value"], "2024");
  EXPECT_EQ(xget["fields"][1]["label"], "от месяца");
  EXPECT_EQ(xget["fields"][1]["value"], " 3");
  EXPECT_EQ(xget["fields"][2]["label"], "до месяца");
  EXPECT_EQ(xget["fields"][2]["value"], " 3");
  // The title is the report's; each list says which book it lists.
  std::vector<std::string> subjects;
  // The menus are gathered in the order they were shown, so the comparison below also fixes that
  // order, on which the answer lists in these tests depend.
  for (const auto& m : calls("XMENU")) {
    EXPECT_EQ(m["title"], "Фактические расходы");
    subjects.push_back(m.value("subject", ""));
  }
  EXPECT_EQ(subjects, (std::vector<std::string>{"Выбор источников финансирования", "Выбор учреждений",
                                                "Выбор журналов операций", "Выбор КБК"}));
  EXPECT_EQ(calls("PROCESS").at(0)["text"], "Подождите, пожалуйста...");
}

}  // namespace
}  // namespace zatrax::test
