// The report with the closing entry: opening balance, period, year to date, closing
// balance.
#include <gtest/gtest.h>

#include "report_fixture.h"
#include "report_sheet.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

// The journals come first in the parameters because the cases vary them most, but they are still
// the fourth answer, after period, sources and institutions. Pass "all" or an array of menu
// positions counted from 1.
json answers(const json& journals = "all", const std::string& from = "2", const std::string& to = "3") {
  return json::array({{{"XGET", {"2024", from, to}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", journals}},
                      {{"XMENU", "all"}}});
}

// Books without facts, as each test loads its own. FactrerRules derives from this class and so
// shares the setup.
class FactrerTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fillBooks();
  }
};

TEST_F(FactrerTest, FullReportWithAllJournals) {
  usualFacts(*this);
  answer(answers());
  run("PRINT_FACTRER");
  // This report goes to EDITOR, not TXTVIEW, and the check further down makes sure that TXTVIEW
  // stays unused.
  expectReference("factrer_full.txt", viewerText("EDITOR"));
  const auto& sprint = ctx->settings.get("SPRINT").items;
  EXPECT_EQ(sprint.at(4).text, "L");
  EXPECT_EQ(sprint.at(5).number, 8);
  EXPECT_EQ(calls("XGET").at(0)["title"], "ФР (с учетом заключительной записи)");
  EXPECT_TRUE(calls("TXTVIEW").empty());
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(FactrerTest, SpreadsheetWithTheOpeningBalance) {
  usualFacts(*this);
  auto file = dir / "factrer.xlsx";
  answer(answers());
  // The second call adds to the queue; the five dialog answers queued above it must still be there
  // when the report starts.
  answer(xlsxStep(file));
  run("PRINT_FACTRER");
  auto book = expectReportSheet(calls("EDITOR"), file,
                                {"ФАКТИЧЕСКИЕ РАСХОДЫ С УЧЕТОМ ЗАКЛЮЧИТЕЛЬНОЙ ЗАПИСИ", "Остаток на начало года",
                                 "Остаток на конец периода", "ИТОГО"});
  EXPECT_EQ(book["sheets"][0]["orientation"], "landscape");
}

TEST_F(FactrerTest, SpreadsheetWithTheAllJournalLine) {
  usualFacts(*this);
  auto file = dir / "factrer-some.xlsx";
  // A partial journal choice is what brings the all-journal line, so it needs a run of its own;
  // with "all" the line is not printed.
  answer(answers(json::array({1})));
  answer(xlsxStep(file));
  run("PRINT_FACTRER");
  expectReportSheet(calls("EDITOR"), file, {"ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ"});
}

const std::string kOklady = "   1 " + pad("Оклады", 45);

// Names the four-amount form of a total line. The amounts are, in order, opening balance, period,
// year to date and closing balance; an empty string stands for a blank column.
std::string line4(const std::string& text, const std::vector<std::string>& a) { return totalLine(text, a); }

// In these rows the closing balance is the opening balance plus the year to date. For Оклады with
// all journals that is 7777.00 + 1500.00 = 9277.00. The closing entry of the usual facts lies
// inside the period, yet it adds nothing to the 500.00 of the period column.
const std::vector<ReportCase>& cases() {
  static const std::vector<ReportCase> list = {
      {"SomeJournalsLeaveTheOpeningBalanceBlank",
       [](ReportTest& t) {
         usualFacts(t);
         // With journal 1 alone the closing entry stays out of the body: the opening column is
         // blank and the closing balance equals the year to date, 1500.00.
         t.addRows("FACT.DB", {fact(2024, 5, 1, 1, "ЗАК/ЗП", kKbk1, "210", "211", 1, "5.00")});
       },
       answers(json::array({1})),
       {expenseLine(kOklady, {"", "500.00", "1500.00", "1500.00"})},
       {" РАСХОД:      2"}},
      {"SomeJournalsAllJournalLineCarriesTheClosingEntry",
       [](ReportTest& t) {
         // The all-journal line does include the closing entry: 7777.00 + 2170.50 = 9947.50.
         // Counting the extra 5.00 from May as well would give 7782.00 and 9952.50.
         usualFacts(t);
         // After the last month: neither in the extract nor in the line.
         t.addRows("FACT.DB", {fact(2024, 5, 1, 1, "ЗАК/ЗП", kKbk1, "210", "211", 1, "5.00")});
       },
       answers(json::array({1})),
       {std::string(128, '-'), line4("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"7777.00", "1170.50", "2170.50", "9947.50"}),
        std::string(128, '-'), "15.03.2024  10:30:00"},
       {}},
      {"ClosingEntryInsideThePeriodIsOpeningBalanceOnly", usualFacts, answers(),
       {expenseLine(kOklady, {"7777.00", "500.00", "1500.00", "9277.00"})},
       {" ВСЕГО ПО ЖУРНАЛАМ"}},
      {"RowWithOnlyAClosingEntry",
       [](ReportTest& t) {
         // Each expense has just one kind of record. Интернет has a closing entry alone and still
         // gets a line, with period and year to date blank. The subtotal adds both: 40.00 opening,
         // 10.00 for the year, 50.00 closing.
         t.addRows("FACT.DB", {fact(2024, 1, 1, 1, "ЗАК/ЗП", kKbk1, "220", "221", 5, "40.00"),
                               fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "221", 4, "10.00")});
       },
       answers(),
       {expenseLine("   4 " + pad("Телефон", 45), {"", "10.00", "10.00", "10.00"}),
        expenseLine("   5 " + pad("Интернет", 45), {"40.00", "", "", "40.00"}),
        line4("ИТОГО ПОДСТАТЬЯ: " + pad("УСЛУГИ СВЯЗИ", 45), {"40.00", "10.00", "10.00", "50.00"})},
       {}},
      {"ClosingBalanceOfZeroIsBlank",
       [](ReportTest& t) {
         // 100.00 - 100.00 leaves a closing balance of zero, printed as blank. The line itself
         // remains because its other columns are not zero.
         t.addRows("FACT.DB", {fact(2024, 1, 1, 1, "ЗАК/ЗП", kKbk1, "210", "211", 1, "100.00"),
                               fact(2024, 2, 1, 1, "Касса", kKbk1, "210", "211", 1, "-100.00")});
       },
       answers(),
       {expenseLine(kOklady, {"100.00", "-100.00", "-100.00", ""}), std::string(128, '-'),
        line4("ИТОГО", {"100.00", "-100.00", "-100.00", ""})},
       {}},
      {"FurtherSourcesAtColumn17",
       [](ReportTest& t) {
         // Three sources, of which two are chosen, so the heading has to list names. The second
         // name starts at column 17 here, not under the first one at column 30 as in PRINT_FACTR.
         t.replaceRows("SCET.DB", {{{"NUMBER", "1"}, {"NAME", "Бюджет города"}, {"KODVID", "1"}},
                                   {{"NUMBER", "2"}, {"NAME", "Приносящая доход деятельность"}, {"KODVID", "2"}},
                                   {{"NUMBER", "3"}, {"NAME", "Субсидии"}, {"KODVID", "5"}}});
         usualFacts(t);
       },
       json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", {1, 2}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
                    {{"XMENU", "all"}}}),
       {"     ИСТОЧНИК ФИНАНСИРОВАНИЯ: " + pad("БЮДЖЕТ ГОРОДА", 30),
        std::string(17, ' ') + pad("ПРИНОСЯЩАЯ ДОХОД ДЕЯТЕЛЬНОСТЬ", 30)},
       {}},
  };
  return list;
}

class FactrerRules : public FactrerTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(FactrerRules, LinesAppearAsTheRuleSays) {
  const ReportCase& c = GetParam();
  // The setup runs on top of the books filled by FactrerTest, and before the report opens the
  // tables.
  c.setup(*this);
  answer(c.answers);
  run("PRINT_FACTRER");
  expectBlockAndAbsent(viewerLines("EDITOR"), c);
  EXPECT_TRUE(tempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FactrerRules, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(FactrerTest, UnknownArticleIsShownInAWindowWithTheWarningSignal) {
  usualFacts(*this);
  addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "999", "211", 1, "1.00")});
  answer(answers());
  // The window waits for a key, so one more answer is queued after the dialogs.
  answer({{"KEY", true}});
  run("PRINT_FACTRER");
  auto wind = calls("WIND_");
  ASSERT_EQ(wind.size(), 1u);
  EXPECT_EQ(wind[0]["text"], "Статья 999 отсутствует в справочнике \"Статьи\"!");
  EXPECT_EQ(calls("WARNING").size(), 1u);
  // The unknown article is reported through WIND_ with a warning signal, so the list of error
  // boxes stays empty. Unknown sub-articles and expenses do use an error box, as the next test
  // shows.
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(calls("EDITOR").empty());
  EXPECT_EQ(calls("PROCESS").back()["text"], false);
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(FactrerTest, UnknownSubArticleAndExpenseMessages) {
  struct Case {
    Row bad;
    std::string message;
  };
  // The first bad record is a closing entry, so those are checked against the books too. The
  // messages are compared as whole strings.
  const std::vector<Case> table = {
      {fact(2024, 3, 1, 1, "ЗАК/ЗП", kKbk1, "210", "299", 1, "1.00"),
       "Подстатьи 299 отсутствует в справочнике \"Подстатьи\"!"},
      {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 66, "1.00"),
       "Расход 66 отсутствует в справочнике \"Расходы учреждения по подстатьям\"!"},
  };
  for (const auto& c : table) {
    // Replacing the table leaves the bad record alone in it, so the previous round's record cannot
    // trigger the message.
    replaceRows("FACT.DB", {c.bad});
    // Both rounds run in one test and share the transcript. Without clearing it, the second round
    // would also see the first round's error.
    lib.clearTranscript();
    answer(answers());
    run("PRINT_FACTRER");
    EXPECT_EQ(errors(), std::vector<std::string>{c.message});
    EXPECT_TRUE(calls("EDITOR").empty());
    EXPECT_TRUE(tempFiles().empty());
  }
}

}  // namespace
}  // namespace zatrax::test
