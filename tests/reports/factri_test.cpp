// The report with additional totals: institution, КБК code, article; summary lists.
#include <gtest/gtest.h>

#include "report_fixture.h"
#include "report_sheet.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

// The period starts in January, so it equals the year to date. Mind the order: journals come first
// in the parameters, while the institution menu is answered before the journal menu.
json answers(const json& journals = "all", const json& institutions = "all") {
  return json::array({{{"XGET", {"2024", "1", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", institutions}},
                      {{"XMENU", journals}}, {{"XMENU", "all"}}});
}

// Loads the books alone, which lets a test such as GrandTotalOfZeroEndsWithTheMessage have nothing
// but its own facts.
class FactriTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fillBooks();
  }
};

TEST_F(FactriTest, FullReportWithSummaryLists) {
  usualFacts(*this);
  answer(answers());
  run("PRINT_FACTRI");
  auto c = calls("TEXTEDIT");
  // Must stop the test on failure, since the next line reads the first call.
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]["title"], "Фактические расходы (с дополнительными итогами)");
  expectReference("factri_full.txt", viewerText("TEXTEDIT"));
  const auto& sprint = ctx->settings.get("SPRINT").items;
  EXPECT_EQ(sprint.at(4).text, "L");
  EXPECT_EQ(sprint.at(5).number, 8);
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(FactriTest, SpreadsheetWithBothSummaryLists) {
  usualFacts(*this);
  auto file = dir / "factri.xlsx";
  answer(answers());
  answer(xlsxStep(file));
  run("PRINT_FACTRI");
  // The expected cells cover all three parts of the report: the body with its КБК and institution
  // totals, the summary by article and the summary by КБК. A sheet that ended at ВСЕГО would fail.
  auto book = expectReportSheet(calls("TEXTEDIT"), file,
                                {"Школа № 5", "07021234567001211", "Общее образование", "*** ИТОГ ПО КБК 07021234567001211",
                                 "****** ИТОГ ПО УЧРЕЖДЕНИЮ", "ВСЕГО", "ИТОГИ ПО СТАТЬЯМ", "ИТОГИ ПО КБК"});
  EXPECT_EQ(book["sheets"][0]["orientation"], "landscape");
}

TEST_F(FactriTest, DefaultPeriodIsJanuaryToTheCurrentMonth) {
  usualFacts(*this);
  // A null in a field accepts the value the form offers. The heading checked at the end then
  // proves that those defaults, January to March, are the ones used. PRINT_FACTR offers the
  // current month in both fields.
  answer(json::array({{{"XGET", {nullptr, nullptr, nullptr}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
                      {{"XMENU", "all"}}, {{"XMENU", "all"}}}));
  run("PRINT_FACTRI");
  auto x = calls("XGET").at(0);
  EXPECT_EQ(x["subtitle"], "Выбор периода:");
  EXPECT_EQ(x["fields"][0]["label"], "Год:");
  EXPECT_EQ(x["fields"][1]["label"], "От месяца:");
  EXPECT_EQ(x["fields"][2]["label"], "До месяца:");
  EXPECT_EQ(x["fields"][1]["value"], " 1");
  EXPECT_EQ(x["fields"][2]["value"], " 3");
  EXPECT_TRUE(hasLine(viewerLines("TEXTEDIT"), "     ЯНВАРЬ - МАРТ 2024 г."));
}

// Pads the text to column 115 and right-aligns the amount in the next 12 columns, so "1620.00"
// gets five spaces in front. The amount must not be longer than 12 characters: the subtraction is
// unsigned and would wrap round.
std::string amountAt115(const std::string& text, const std::string& amount) {
  return pad(text, 115) + std::string(12 - amount.size(), ' ') + amount;
}

const std::string kArticle210 = "210 " + pad("Оплата труда и начисления на выплаты", 45);

// Expected lines are matched with their spacing, and each row sets up its own facts where the
// usual ones are not enough.
const std::vector<ReportCase>& cases() {
  static const std::vector<ReportCase> list = {
      {"ClosingEntryNeverCountedEvenWhenChosen",
       [](ReportTest& t) {
         // Puts the closing-entry journal at menu position 3, where the answers pick it together
         // with journal 1. The total still is 1620.00, the cash journal alone; with the closing
         // entry it would be 9397.00.
         t.addRows("MO.DB", {{{"MO", "ЗАК/ЗП"}}});
         usualFacts(t);
       },
       answers(json::array({1, 3})),
       {std::string(128, '-'), amountAt115(" ВСЕГО", "1620.00"), std::string(128, '-'), "<<EJECT>>"},
       {}},
      {"ChosenJournalsRestrictTheRecords", usualFacts, answers(json::array({2})),
       {"     ЖУРНАЛ ОПЕРАЦИЙ: " + pad("БАНК", 10), "     ВСЕ КБК", "", "     ЯНВАРЬ - МАРТ 2024 г."},
       {" УЧРЕЖДЕНИЕ: Школа № 5"}},
      {"OneInstitutionChosen", usualFacts, answers("all", json::array({2})),
       {"     УЧРЕЖДЕНИЕ: " + pad("ДЕТСКИЙ САД 12", 15), "     ВСЕ ИСТОЧНИКИ ФИНАНСИРОВАНИЯ"},
       {" УЧРЕЖДЕНИЕ: Школа № 5"}},
      {"SeveralInstitutionsChosen",
       [](ReportTest& t) {
         // A third institution makes the choice of two a partial one. The heading then takes the
         // plural word and lists the names, the second aligned under the first at column 17.
         t.addRows("UCH.DB", {{{"NOM", "3"}, {"UCH", "Лицей"}}});
         usualFacts(t);
       },
       answers("all", json::array({1, 2})),
       {"     УЧРЕЖДЕНИЯ: " + pad("ШКОЛА № 5", 15), std::string(17, ' ') + pad("ДЕТСКИЙ САД 12", 15)},
       {}},
      {"SingleKbkTakenWithoutAMenu",
       [](ReportTest& t) {
         // A single КБК opens no menu, so the answers end with the journals, and the heading still
         // reads "ВСЕ КБК".
         t.replaceRows("RAZDEL.DB", {{{"KOD", kKbk1}, {"NAME", "Общее образование"}}});
         usualFacts(t);
       },
       json::array({{{"XGET", {"2024", "1", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}}),
       {"     ВСЕ ЖУРНАЛЫ ОПЕРАЦИЙ", "     ВСЕ КБК"},
       {}},
      {"ArticleMissingFromItsBookIsLeftOutSilently",
       [](ReportTest& t) {
         // The 5.00 on article 290 is missing from the institution total, which stays at 10.00,
         // and no message appears; the other two reports stop on an unknown article. One article
         // is left under the КБК, so no КБК total is printed.
         t.addRows("FACT.DB", {fact(2024, 2, 1, 1, "Касса", kKbk1, "210", "211", 1, "10.00"),
                               fact(2024, 2, 1, 1, "Касса", kKbk1, "290", "291", 1, "5.00")});
       },
       answers(),
       {amountAt115(" " + kKbk1 + " " + pad("Общее образование", 45) + " " + kArticle210, "10.00"),
        amountAt115(" ****** ИТОГ ПО УЧРЕЖДЕНИЮ", "10.00"), ""},
       {" *** ИТОГ ПО КБК"}},
  };
  return list;
}

class FactriRules : public FactriTest, public ::testing::WithParamInterface<ReportCase> {};

// Runs each row through PRINT_FACTRI and reads the text from TEXTEDIT, the viewer of this report.
TEST_P(FactriRules, LinesAppearAsTheRuleSays) {
  const ReportCase& c = GetParam();
  c.setup(*this);
  answer(c.answers);
  run("PRINT_FACTRI");
  expectBlockAndAbsent(viewerLines("TEXTEDIT"), c);
  EXPECT_TRUE(tempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FactriRules, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(FactriTest, GrandTotalOfZeroEndsWithTheMessage) {
  // Two institutions cancel each other out. Records were found, but the grand total is zero, and
  // the report treats that as no data: it shows the message, removes the wait message and opens no
  // viewer.
  addRows("FACT.DB", {fact(2024, 2, 1, 1, "Касса", kKbk1, "210", "211", 1, "100.00"),
                      fact(2024, 2, 1, 2, "Касса", kKbk1, "210", "211", 1, "-100.00")});
  answer(answers());
  run("PRINT_FACTRI");
  auto w = calls("WIND_");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0]["text"], "Данные за выбранный период отсутствуют!");
  EXPECT_TRUE(calls("TEXTEDIT").empty());
  EXPECT_EQ(calls("PROCESS").back()["text"], false);
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(FactriTest, EmptyKbkBookIsRefused) {
  // PRINT_FACTR goes on without a КБК book, but this report groups its body by КБК and refuses to
  // start. No answers are queued, because the refusal comes before the first dialog.
  replaceRows("RAZDEL.DB", {});
  run("PRINT_FACTRI");
  EXPECT_EQ(errors(), std::vector<std::string>{"Введите справочники!"});
}

TEST_F(FactriTest, TableOpenElsewhereEndsTheReport) {
  usualFacts(*this);
  // Even a shared open elsewhere is enough to stop this report, so it needs the table to itself.
  // The handle is kept in a variable to stay open during the run.
  auto other = platform::Table::open(db("FACT.DB"), platform::OpenMode::Shared);
  answer(answers());
  run("PRINT_FACTRI");
  EXPECT_EQ(errors().size(), 1u);
  EXPECT_TRUE(calls("PROCESS").empty()) << "the wait message comes after the table is open";
  EXPECT_TRUE(calls("TEXTEDIT").empty());
  EXPECT_TRUE(tempFiles().empty());
}

}  // namespace
}  // namespace zatrax::test
