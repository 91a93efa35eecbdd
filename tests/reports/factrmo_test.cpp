// The report by journals of operations: a section per journal, the all-journal line.
#include <gtest/gtest.h>

#include "report_fixture.h"
#include "report_sheet.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

// Queues the period form and then three menus, one answer per question in the order they are
// asked. This report has no journal menu, so a fourth menu answer would have no question to meet.
// The default period is February to March 2024.
json threeMenus(const std::string& from = "2", const std::string& to = "3") {
  return json::array({{{"XGET", {"2024", from, to}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}});
}

class FactrmoTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fillBooks();
  }
};

TEST_F(FactrmoTest, FullReportWithASectionPerJournal) {
  usualFacts(*this);
  answer(threeMenus());
  run("PRINT_FACTRMO");
  expectReference("factrmo_full.txt", viewerText("TXTVIEW"));
  auto xget = calls("XGET").at(0);
  EXPECT_EQ(xget["title"], "ФР с разбивкой по журналам операций");
  // A journal menu would open with the first journal's name padded to ten characters, so the
  // padded string is what each menu's first item is compared with.
  for (const auto& m : calls("XMENU")) EXPECT_NE(m["list"][0], "Касса     ") << "no journal menu";
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(FactrmoTest, SpreadsheetWithTheJournalInAColumn) {
  usualFacts(*this);
  auto file = dir / "factrmo.xlsx";
  answer(threeMenus());
  answer(xlsxStep(file));
  run("PRINT_FACTRMO");
  expectReportSheet(calls("TXTVIEW"), file,
                    {"Журнал операций", "Касса", "Банк", "ЖУРНАЛ ОПЕРАЦИЙ: КАССА", "ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ"});
}

const std::string kSection = "     ФАКТИЧЕСКИЕ РАСХОДЫ (С РАЗБИВКОЙ ПО ЖУРНАЛАМ ОПЕРАЦИЙ)";

const std::vector<ReportCase>& cases() {
  static const std::vector<ReportCase> list = {
      {"JournalNettingToZeroToDateHasNoSection",
       [](ReportTest& t) {
         // With the period February to March, "Банк" has -40.00 in the period but 40.00 - 40.00 =
         // 0.00 since January. A non-zero period amount alone therefore earns no section, while
         // "Касса" with 100.00 keeps its own.
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 1, "100.00"),
                               fact(2024, 1, 1, 1, "Банк", kKbk1, "210", "211", 2, "40.00"),
                               fact(2024, 3, 1, 1, "Банк", kKbk1, "210", "211", 2, "-40.00")});
       },
       threeMenus(),
       {"     ЖУРНАЛ ОПЕРАЦИЙ: " + pad("КАССА", 10)},
       {"     ЖУРНАЛ ОПЕРАЦИЙ: БАНК"}},
      {"NoSectionLeavesTheAllJournalLine",
       [](ReportTest& t) {
         // A journal missing from the book: in the all-journal line only.
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Склад", kKbk1, "210", "211", 1, "100.00")});
       },
       threeMenus(),
       {"", totalLine("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"100.00", "100.00"}), std::string(96, '-'),
        "15.03.2024  10:30:00"},
       {kSection}},
      {"ClosingJournalNeverGetsASection",
       [](ReportTest& t) {
         // The closing journal is put into the book first. Otherwise its missing section could be
         // explained by the rule of the case above, that a journal outside the book gets none.
         t.addRows("MO.DB", {{{"MO", "ЗАК/ЗП"}}});
         usualFacts(t);
       },
       threeMenus(),
       {totalLine("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"1170.50", "2170.50"})},
       {"     ЖУРНАЛ ОПЕРАЦИЙ: ЗАК/ЗП"}},
      {"SectionsFollowWithOneEmptyLine", usualFacts, threeMenus(),
       {totalLine("ИТОГО", {"620.00", "1620.00"}), std::string(96, '-'), "", kSection, "",
        "     ВСЕ ИСТОЧНИКИ ФИНАНСИРОВАНИЯ", "     ВСЕ УЧРЕЖДЕНИЯ", "     ЖУРНАЛ ОПЕРАЦИЙ: " + pad("БАНК", 10)},
       {"     ВСЕ ЖУРНАЛЫ"}},
  };
  return list;
}

// Deriving from FactrmoTest means the books are filled before a case's own setup runs, so a setup
// has only to add its records.
class FactrmoRules : public FactrmoTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(FactrmoRules, LinesAppearAsTheRuleSays) {
  const ReportCase& c = GetParam();
  // Records and answers must both be in place before run, which carries the report through to its
  // end.
  c.setup(*this);
  answer(c.answers);
  run("PRINT_FACTRMO");
  expectBlockAndAbsent(viewerLines("TXTVIEW"), c);
  EXPECT_TRUE(tempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FactrmoRules, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(FactrmoTest, BadRecordOfAnyJournalStopsBeforeTheFirstSection) {
  usualFacts(*this);
  // Expenditure 9 is missing from its book, and "Склад" is a journal that would get no section
  // anyway. One such record still ends the whole report, so the check cannot be left to the
  // printing of sections.
  addRows("FACT.DB", {fact(2024, 3, 1, 1, "Склад", kKbk1, "210", "211", 9, "1.00")});
  answer(threeMenus());
  run("PRINT_FACTRMO");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "Расход 9 отсутствует в справочнике \"Расходы учреждения по подстатьям\"!"});
  EXPECT_TRUE(calls("TXTVIEW").empty());
  // Even when the report fails, the last PROCESS call has to carry false as its text.
  EXPECT_EQ(calls("PROCESS").back()["text"], false);
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(FactrmoTest, EmptyExtract) {
  usualFacts(*this);
  answer(json::array({{{"XGET", {"2022", "1", "12"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}}));
  run("PRINT_FACTRMO");
  EXPECT_EQ(errors(), std::vector<std::string>{"Данные отсутствуют!"});
  EXPECT_TRUE(tempFiles().empty());
}

}  // namespace
}  // namespace zatrax::test
