// The report by expense groups: sub-article, group, expense.
#include <gtest/gtest.h>

#include "report_fixture.h"
#include "report_sheet.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

// Scripted replies in the order the report asks for them: one XGET, then four XMENU. Only the
// third menu, the journals, differs between tests: "all", or an array of picks such as
// json::array({1}).
json answers(const json& journals = "all") {
  return json::array({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", journals}},
                      {{"XMENU", "all"}}});
}

class FactgTest : public ReportTest {
 protected:
  // The base class comes first, as it prepares the folder that the books are then written to.
  void SetUp() override {
    ReportTest::SetUp();
    fillBooks();
  }
};

// Bonuses in their own group, so that a sub-article has two groups.
void bonusesApart(ReportTest& t) {
  t.replaceRows("STAT.DB", {{{"STATN", "1"}, {"NAME", "Оклады"}, {"PODKOD", "211"}, {"GRUP", "1"}},
                            {{"STATN", "2"}, {"NAME", "Премии"}, {"PODKOD", "211"}, {"GRUP", "2"}},
                            {{"STATN", "3"}, {"NAME", "Страховые взносы"}, {"PODKOD", "213"}, {"GRUP", "1"}},
                            {{"STATN", "4"}, {"NAME", "Телефон"}, {"PODKOD", "221"}, {"GRUP", "2"}},
                            {{"STATN", "5"}, {"NAME", "Интернет"}, {"PODKOD", "221"}, {"GRUP", "2"}}});
}

TEST_F(FactgTest, FullReportByGroups) {
  bonusesApart(*this);
  usualFacts(*this);
  // With the groups set above, expense 5 falls in group 2 of sub-article 221 and expense 2 in
  // group 2 of 211, apart from expense 1 in group 1.
  addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "221", 5, "80.00"),
                      fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 2, "40.00")});
  answer(answers(json::array({1})));
  run("PRINT_FACTG");
  expectReference("factg_full.txt", viewerText("TXTVIEW"));
  EXPECT_EQ(calls("XGET").at(0)["title"], "Фактические расходы (по группам расходов учреждения)");
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(FactgTest, SpreadsheetByGroups) {
  bonusesApart(*this);
  usualFacts(*this);
  addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "221", 5, "80.00"),
                      fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 2, "40.00")});
  auto file = dir / "factg.xlsx";
  answer(answers(json::array({1})));
  // Both answers are given before run, because the report takes them while it is running.
  answer(xlsxStep(file));
  run("PRINT_FACTG");
  expectReportSheet(calls("TXTVIEW"), file,
                    {"Группа", "Персонал", "Интернет", "ИТОГО ГРУППА: СВЯЗЬ", "ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ"});
}

// The end of a group heading for group 1. The text put before it ends in four blanks and this
// begins with one, so the number stands after five, as in the line written out for group 7.
const std::string kPersonal = " 1 " + pad("Персонал", 45);

// Each case has a name, a setup, the answers, the lines that must stand together as a block, and
// the texts that must not appear. The setups capture nothing and run later, against the fixture of
// their own test, so the cases do not affect one another.
const std::vector<ReportCase>& cases() {
  static const std::vector<ReportCase> list = {
      {"GroupFoundByItsNumberNotItsPosition",
       [](ReportTest& t) {
         // Group 7 is the first record of two and group 1 the second. Taking the number for a
         // position would find no seventh record, and would give the wrong name for group 1.
         t.replaceRows("GRUP.DB", {{{"NUMBER", "7"}, {"NAME", "Связь"}}, {{"NUMBER", "1"}, {"NAME", "Персонал"}}});
         t.replaceRows("STAT.DB", {{{"STATN", "4"}, {"NAME", "Телефон"}, {"PODKOD", "221"}, {"GRUP", "7"}}});
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "221", 4, "120.00")});
       },
       answers(),
       {" ПОДСТАТЬЯ: 221 " + pad("Услуги связи", 45), "", " ГРУППА:     7 " + pad("Связь", 45),
        expenseLine("   4 " + pad("Телефон", 45), {"120.00", "120.00"}), std::string(96, '-')},
       {}},
      {"ExpenseOutsideItsSubArticleIsInNoLineButInTheAllJournalLine",
       [](ReportTest& t) {
         // Expense 4 belongs to another sub-article and expense 0 is not in the book, so ИТОГО
         // counts 100.00 alone. The line for all journals adds up every record: 100 + 55 + 11 =
         // 166.00.
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 1, "100.00"),
                               fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 4, "55.00"),
                               fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 0, "11.00")});
       },
       answers(json::array({1})),
       {totalLine("ИТОГО", {"100.00", "100.00"}), std::string(96, '-'),
        totalLine("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", {"166.00", "166.00"})},
       {" РАСХОД:      4", " РАСХОД:      0"}},
      {"ExpenseZeroShownWhenItsBookListsIt",
       [](ReportTest& t) {
         // The counterpart of the case before: with a book record for number 0 under 211, the same
         // 11.00 gets a line of its own.
         t.addRows("STAT.DB", {{{"STATN", "0"}, {"NAME", "Прочее"}, {"PODKOD", "211"}, {"GRUP", "1"}}});
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 0, "11.00")});
       },
       answers(),
       {" ГРУППА:    " + kPersonal, expenseLine("   0 " + pad("Прочее", 45), {"11.00", "11.00"})},
       {}},
      {"BlankSubArticleUsesThePlaceholderAndBlankBookRecords",
       [](ReportTest& t) {
         // The blank code in the book matches the blank code in the record, so the expense still
         // finds its group. The heading leaves the code empty and prints the placeholder as the
         // name.
         t.addRows("STAT.DB", {{{"STATN", "9"}, {"NAME", "Хозяйственные нужды"}, {"PODKOD", ""}, {"GRUP", "1"}}});
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "", 9, "9.00")});
       },
       answers(),
       {" ПОДСТАТЬЯ:     " + pad("Подстатья отсутствует", 45), "", " ГРУППА:    " + kPersonal,
        expenseLine("   9 " + pad("Хозяйственные нужды", 45), {"9.00", "9.00"})},
       {}},
      {"SingleGroupAndSingleExpenseHaveNoTotals",
       [](ReportTest& t) { t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "213", 3, "300.00")}); },
       answers(),
       {" ГРУППА:    " + kPersonal, expenseLine("   3 " + pad("Страховые взносы", 45), {"300.00", "300.00"}),
        std::string(96, '-')},
       {" ИТОГО ГРУППА", " ИТОГО ПОДСТАТЬЯ"}},
      {"ExpensesInTheOrderOfTheirBook",
       [](ReportTest& t) {
         // The book lists 5 before 4 while the records are added as 4, then 5. Expense 5 must
         // print first, so neither the number nor the order of entry decides. Two expenses in the
         // group also bring its total, 2.00 + 1.00 = 3.00.
         t.replaceRows("STAT.DB", {{{"STATN", "5"}, {"NAME", "Интернет"}, {"PODKOD", "221"}, {"GRUP", "2"}},
                                   {{"STATN", "4"}, {"NAME", "Телефон"}, {"PODKOD", "221"}, {"GRUP", "2"}}});
         t.addRows("FACT.DB", {fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "221", 4, "1.00"),
                               fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "221", 5, "2.00")});
       },
       answers(),
       {expenseLine("   5 " + pad("Интернет", 45), {"2.00", "2.00"}),
        expenseLine("   4 " + pad("Телефон", 45), {"1.00", "1.00"}),
        totalLine("ИТОГО ГРУППА:    " + pad("СВЯЗЬ", 45), {"3.00", "3.00"})},
       {}},
  };
  return list;
}

// Builds on FactgTest so that the books are filled before a case's setup runs; a setup then
// replaces or adds only the rows its rule is about.
class FactgRules : public FactgTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(FactgRules, LinesAppearAsTheRuleSays) {
  const ReportCase& c = GetParam();
  c.setup(*this);
  answer(c.answers);
  run("PRINT_FACTG");
  expectBlockAndAbsent(viewerLines("TXTVIEW"), c);
  EXPECT_TRUE(tempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FactgRules, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(FactgTest, ReferenceChecksWithoutArticles) {
  struct Case {
    Row record;
    std::string message;  // "" when the report prints
  };
  // Article 999 prints without complaint, as this report does not check articles. Expense -3
  // prints as well, while 66 is refused by name, so not every number outside the book is an error.
  const std::vector<Case> table = {
      {fact(2024, 3, 1, 1, "Касса", kKbk1, "999", "211", 1, "1.00"), ""},
      {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", -3, "1.00"), ""},
      {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "299", 1, "1.00"),
       "Подстатья 299 отсутствует в справочнике \"Подстатьи\"!"},
      {fact(2024, 3, 1, 1, "Касса", kKbk1, "210", "211", 66, "1.00"),
       "Расход 66 отсутствует в справочнике \"Расходы учреждения по подстатьям\"!"},
  };
  for (const auto& c : table) {
    // The table is left with this one record, so a message can come from nothing else.
    replaceRows("FACT.DB", {c.record});
    // The transcript lasts through the whole test; without clearing it, errors and viewer calls of
    // earlier rounds would be counted again.
    lib.clearTranscript();
    answer(answers());
    run("PRINT_FACTG");
    if (c.message.empty()) {
      EXPECT_TRUE(errors().empty());
      EXPECT_EQ(calls("TXTVIEW").size(), 1u);
    } else {
      EXPECT_EQ(errors(), std::vector<std::string>{c.message});
      EXPECT_TRUE(calls("TXTVIEW").empty());
    }
    // Holds for both outcomes: a report that stops with a message must also remove its temporary
    // files.
    EXPECT_TRUE(tempFiles().empty());
  }
}

TEST_F(FactgTest, EmptyGroupBookStopsBeforeTheDialog) {
  replaceRows("GRUP.DB", {});
  // No answers are given, because the check of the books has to stop the report before it asks
  // anything.
  run("PRINT_FACTG");
  EXPECT_EQ(errors(), std::vector<std::string>{"Не все справочники заполнены!"});
  EXPECT_TRUE(calls("XGET").empty());
}

TEST_F(FactgTest, ArticleBookIsNotNeeded) {
  // Unlike the group book in the test before, an empty article book must not stop the report.
  replaceRows("KOD.DB", {});
  usualFacts(*this);
  answer(answers());
  run("PRINT_FACTG");
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(calls("TXTVIEW").size(), 1u);
}

}  // namespace
}  // namespace zatrax::test
