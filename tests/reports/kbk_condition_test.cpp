// The КБК condition of every report: with a non-empty КБК book a record counts only when
// its RAZDEL is among the chosen codes, also when every code is chosen. Records with a
// blank КБК or one missing from RAZDEL.DB are then in no body line and not in the
// all-journal line.
#include <gtest/gtest.h>

#include "report_fixture.h"
#include "reports/report_frame.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

const std::string kUnknownKbk = "99999999999999999";

// Builds a LIMIT.DB record from a fact row by adding the two further amounts. The arguments run
// estimate, appropriations, cash, which is SUMMA2, SUMMA, SUMMA1.
Row plan(const std::string& mo, const std::string& razdel, const std::string& summa2, const std::string& summa,
         const std::string& summa1) {
  Row r = fact(2024, 3, 1, 1, mo, razdel, "210", "211", 1, summa);
  r["SUMMA1"] = summa1;
  r["SUMMA2"] = summa2;
  return r;
}

// Every code chosen, the journal "Касса" alone (so the all-journal line is written).
// One record of each journal has a known code; the others have a blank or unknown one.
void strayCodes(ReportTest& t) {
  // The amounts are chosen so that a leak can be recognised from the total. The known codes give
  // 100.00 + 5.00 = 105.00; the blank "Касса" record would make it 125.00, the unknown one 108.00,
  // and all the strays together 168.00.
  t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 1, "100.00"),
                        fact(2024, 3, 1, 1, "Касса", "", "210", "211", 1, "20.00"),
                        fact(2024, 3, 1, 1, "Касса", kUnknownKbk, "210", "211", 1, "3.00"),
                        fact(2024, 3, 1, 1, "Банк", kKbk2, "210", "211", 1, "5.00"),
                        fact(2024, 3, 1, 1, "Банк", "", "210", "211", 1, "40.00")});
  // The same scheme for the plan: the known codes give 1111.00, 1010.00 and 909.00, and each stray
  // record would disturb all three.
  t.addRows("LIMIT.DB", {plan("Касса", kKbk1, "1100.00", "1000.00", "900.00"),
                         plan("Касса", "", "80.00", "70.00", "60.00"),
                         plan("Касса", kUnknownKbk, "8.00", "7.00", "6.00"),
                         plan("Банк", kKbk2, "11.00", "10.00", "9.00"),
                         plan("Банк", "", "440.00", "400.00", "300.00")});
  t.addRows("VEDOMOST.DB", {{{"NAME1", "Образование"}, {"KODNAME1", "0702"}}});
}

struct KbkCase {
  std::string name;
  std::string routine;
  // Handed to the routine by run. PRINT_VEDAN produces two different statements for 1 and 2, each
  // with its own columns and width.
  int argument;
  std::string viewer;
  json answers;
  std::vector<std::string> block;
  friend void PrintTo(const KbkCase& c, std::ostream* os) { *os << c.name; }
};

// The answers follow the order of the questions: period, sources, institutions, journals, КБК.
// Position 1 in the journal menu is "Касса". A report without that menu must not get its answer,
// or the answers after it would no longer match their questions.
json allCodesOneJournal(bool journalMenu = true) {
  json a = json::array({{{"XGET", {"2024", "3", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}});
  if (journalMenu) a.push_back({{"XMENU", {1}}});
  a.push_back({{"XMENU", "all"}});
  return a;
}

std::string dash(int n) { return std::string(static_cast<std::size_t>(n), '-'); }

const std::vector<KbkCase>& cases() {
  // Every record is dated March and the period is March alone, so amounts for the period and since
  // January coincide and the figures repeat. ByJournals expects 5.00 in its "ИТОГО" because the
  // section just before the all-journal line is that of "Банк"; the others print "Касса" alone,
  // 100.00. In Statement the last pair is what remains: 1000.00 - 100.00 = 900.00, and 1010.00 -
  // 105.00 = 905.00.
  static const std::vector<KbkCase> list = {
      {"ActualExpenditures", "PRINT_FACTR", 0, "TXTVIEW", allCodesOneJournal(),
       {totalLine("ИТОГО", {"100.00", "100.00"}), dash(96),
        totalLine("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"105.00", "105.00"}), dash(96)}},
      {"ByJournals", "PRINT_FACTRMO", 0, "TXTVIEW", allCodesOneJournal(false),
       {totalLine("ИТОГО", {"5.00", "5.00"}), dash(96), totalLine("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"105.00", "105.00"}),
        dash(96)}},
      {"ByGroups", "PRINT_FACTG", 0, "TXTVIEW", allCodesOneJournal(),
       {totalLine("ИТОГО", {"100.00", "100.00"}), dash(96),
        totalLine("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"105.00", "105.00"}), dash(96)}},
      {"WithTheClosingEntry", "PRINT_FACTRER", 0, "EDITOR", allCodesOneJournal(),
       {totalLine("ИТОГО", {"", "100.00", "100.00", "100.00"}), dash(128),
        totalLine("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"", "105.00", "105.00", "105.00"}), dash(128)}},
      {"Statement", "PRINT_VEDAN", 1, "TXTVIEW", allCodesOneJournal(),
       {totalLine("ИТОГО", {"1000.00", "1000.00", "100.00", "100.00", "900.00", "900.00"}), dash(160),
        totalLine("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"1010.00", "1010.00", "105.00", "105.00", "905.00", "905.00"}),
        dash(160)}},
      {"StatementWithCash", "PRINT_VEDAN", 2, "TXTVIEW", allCodesOneJournal(),
       {totalLine("ИТОГО", {"1100.00", "1100.00", "1000.00", "1000.00", "900.00", "900.00", "100.00", "100.00",
                            "100.00", "100.00"}),
        dash(224),
        totalLine("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"1111.00", "1111.00", "1010.00", "1010.00", "909.00", "909.00",
                                                "101.00", "101.00", "105.00", "105.00"}),
        dash(224)}},
  };
  return list;
}

class KbkConditionTest : public ReportTest, public ::testing::WithParamInterface<KbkCase> {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fillBooks();
    // All the reports run over the same records, so only the routine, its argument and the answers
    // vary from case to case.
    strayCodes(*this);
  }
};

TEST_P(KbkConditionTest, BlankAndUnknownCodesAreLeftOutWithEveryCodeChosen) {
  const KbkCase& c = GetParam();
  answer(c.answers);
  run(c.routine, c.argument);
  auto lines = viewerLines(c.viewer);
  // The check takes a ReportCase, so one is put together with no setup, answers or absent lines.
  // Naming absent lines is not needed, as a stray record would change the totals in the block.
  expectBlockAndAbsent(lines, {c.name, {}, {}, c.block, {}});
  // The heading still speaks of all codes, although choosing every code is not the same as having
  // no condition.
  EXPECT_TRUE(hasLine(lines, "     ВСЕ КБК"));
  EXPECT_TRUE(tempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Reports, KbkConditionTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// The report with additional totals already counted only the chosen codes.
TEST_F(ReportTest, AdditionalTotalsLeaveBlankAndUnknownCodesOut) {
  fillBooks();
  strayCodes(*this);
  // All journals are chosen here, unlike in the cases above, so the grand total itself has to
  // combine both journals.
  answer(json::array({{{"XGET", {"2024", "3", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
                      {{"XMENU", "all"}}}));
  run("PRINT_FACTRI");
  auto lines = viewerLines("TEXTEDIT");
  std::string total = lineStarting(lines, " ВСЕГО");
  // 100.00 from "Касса" and 5.00 from "Банк"; with the blank and unknown codes counted it would be
  // 168.00.
  EXPECT_NE(total.find("105.00"), std::string::npos) << total;
}

// The condition asked again and again of the same RAZDEL bytes (the verdicts are kept)
// gives the same answer as the first time, and follows the chosen codes when they change.
TEST(KbkCondition, IsTheSameForEveryRecordOfTheSameCodeAndFollowsTheChosenCodes) {
  reports::Selection sel;
  sel.LR = 3;
  sel.NARAZDEL = {kKbk1, kKbk2};
  const std::string blank(17, ' '), other = kKbk1.substr(0, 16) + "9";
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(sel.kbkPasses(kKbk1));
    EXPECT_TRUE(sel.kbkPasses(kKbk2));
    EXPECT_FALSE(sel.kbkPasses(blank));
    EXPECT_FALSE(sel.kbkPasses(other));
    EXPECT_FALSE(sel.kbkPasses(kUnknownKbk));
  }
  sel.NARAZDEL.push_back(other);
  EXPECT_TRUE(sel.kbkPasses(other));
  EXPECT_FALSE(sel.kbkPasses(blank));
  const reports::Selection copy = sel;
  EXPECT_TRUE(copy.kbkPasses(other));
  EXPECT_FALSE(copy.kbkPasses(kUnknownKbk));
  sel.LR = 0;  // no КБК book: no condition
  EXPECT_TRUE(sel.kbkPasses(kUnknownKbk));
}

}  // namespace
}  // namespace zatrax::test
