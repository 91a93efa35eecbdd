// The period form of every report: an impossible period is refused in the form, with a
// message naming the field; the form stays open with the values typed and nothing is
// read until a period is right.
#include <gtest/gtest.h>

#include "report_fixture.h"
#include "reports/report_frame.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

struct PeriodForm {
  std::string name;
  std::string routine;
  int argument;
  // Written as the form shows it, with or without a colon; the test evens this out before
  // comparing.
  std::string label0;  // how the form names the year field
};

const std::vector<PeriodForm>& forms() {
  static const std::vector<PeriodForm> list = {
      {"Actual", "PRINT_FACTR", 0, "Год"},          {"ByJournals", "PRINT_FACTRMO", 0, "Год"},
      {"ByGroups", "PRINT_FACTG", 0, "Год"},        {"ClosingEntry", "PRINT_FACTRER", 0, "Год"},
      {"AdditionalTotals", "PRINT_FACTRI", 0, "Год:"}, {"Statement", "PRINT_VEDAN", 1, "Год"},
      {"StatementWithCash", "PRINT_VEDAN", 2, "Год"}, {"Execution", "PRINT_ISPOLN", 0, "Год"},
  };
  return list;
}

struct BadPeriod {
  std::string name;
  std::vector<std::string> typed;
  int field;            // the field the message names and the cursor goes to
  std::string message;  // after "Поле \"<name>\""
};

const std::vector<BadPeriod>& badPeriods() {
  // Ranges are checked before the order of the months: 13 to 12 is also a first month after the
  // last, yet the message is the one about 1 to 12. When only the order is wrong, as in 5 to 3,
  // the first month is the field named.
  static const std::vector<BadPeriod> list = {
      {"EmptyYear", {"", "1", "3"}, 0, ": укажите год от 1900 до 2099!"},
      {"YearBefore1900", {"1899", "1", "3"}, 0, ": укажите год от 1900 до 2099!"},
      {"YearAfter2099", {"2100", "1", "3"}, 0, ": укажите год от 1900 до 2099!"},
      {"FirstMonth13", {"2024", "13", "12"}, 1, ": укажите месяц от 1 до 12!"},
      {"FirstMonthZero", {"2024", "0", "3"}, 1, ": укажите месяц от 1 до 12!"},
      {"LastMonth13", {"2024", "1", "13"}, 2, ": укажите месяц от 1 до 12!"},
      {"LastMonthEmpty", {"2024", "1", ""}, 2, ": укажите месяц от 1 до 12!"},
      {"FirstAfterLast", {"2024", "5", "3"}, 1, ": первый месяц периода позже последнего!"},
  };
  return list;
}

// Messages name a field without its closing colon, so "Год:" and "Год" both give "Год".
std::string fieldName(const json& xget, int field) {
  std::string label = xget["fields"][field]["label"].get<std::string>();
  if (!label.empty() && label.back() == ':') label.pop_back();
  return label;
}

// Combine pairs each of the eight forms with each of the eight bad periods, 64 tests in all, so a
// new entry in either list is tried against the whole other list.
class PeriodFormTest : public ReportTest, public ::testing::WithParamInterface<std::tuple<PeriodForm, BadPeriod>> {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fillBooks();
    usualFacts(*this);
  }
};

TEST_P(PeriodFormTest, ImpossiblePeriodIsRefusedInTheFormWithTheValuesKept) {
  const auto& [form, bad] = GetParam();
  // The second answer cancels the reopened form. It is needed to end the run, since the report
  // does not go on until a period is accepted.
  answer(json::array({{{"XGET", bad.typed}}, {{"XGET", nullptr}}}));
  run(form.routine, form.argument);

  auto forms = calls("XGET");
  // The second form is indexed below, so the test has to stop here if the form was not opened
  // again.
  ASSERT_EQ(forms.size(), 2u);
  ASSERT_TRUE(forms[0].contains("refused")) << forms[0].dump();
  EXPECT_EQ(forms[0]["refused"]["field"], bad.field);
  EXPECT_EQ(forms[0]["refused"]["message"], "Поле \"" + fieldName(forms[0], bad.field) + "\"" + bad.message);
  // Both sides are brought to exactly one closing colon, so the wording of the label is checked
  // but not whether it has a colon.
  EXPECT_EQ(fieldName(forms[0], 0) + ":", form.label0 + (form.label0.back() == ':' ? "" : ":"));
  // The reopened form must show what was typed, including empty and impossible values, and not its
  // defaults.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(forms[1]["fields"][i]["value"], bad.typed[i]) << "field " << i;
  EXPECT_FALSE(forms[1].contains("refused"));
  EXPECT_TRUE(calls("XMENU").empty()) << "nothing is chosen before the period is right";
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(tempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Reports, PeriodFormTest, ::testing::Combine(::testing::ValuesIn(forms()),
                                                                     ::testing::ValuesIn(badPeriods())),
                         [](const auto& info) {
                           // The parts are joined with an underscore because test names may hold
                           // only letters, digits and underscores, and each must be unique, as in
                           // "Actual_EmptyYear".
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// A corrected period goes on to the menus and heads the report.
TEST_F(ReportTest, CorrectedPeriodGoesOnAndHeadsTheReport) {
  fillBooks();
  usualFacts(*this);
  // The second answer corrects only the first month: null leaves the year as it stands, and the
  // last month is not mentioned at all. 13 becomes 1 while 2024 and 3 are kept from the refused
  // form, which gives January to March 2024.
  answer(json::array({{{"XGET", {"2024", "13", "3"}}},
                      {{"XGET", {nullptr, "1"}}},
                      {{"XMENU", "all"}},
                      {{"XMENU", "all"}},
                      {{"XMENU", "all"}},
                      {{"XMENU", "all"}}}));
  run("PRINT_FACTR");
  ASSERT_EQ(calls("XGET").size(), 2u);
  std::string text = viewerText("TXTVIEW");
  EXPECT_NE(text.find("ЯНВАРЬ - МАРТ 2024 г."), std::string::npos) << text;
}

TEST(PeriodRefusal, EdgesOfTheRangesAreTaken) {
  auto d = reports::standardPeriodDialog();
  // Besides the outer limits of year and month, this covers a period of one month, where first
  // equals last, and values with leading blanks, which must be read as plain numbers.
  for (const auto& ok : std::vector<std::vector<std::string>>{
           {"1900", "1", "1"}, {"2099", "12", "12"}, {"2024", "1", "12"}, {" 2024", " 3", " 3"}})
    EXPECT_FALSE(reports::periodRefusal(d, ok)) << ok[0] << " " << ok[1] << " " << ok[2];
}

}  // namespace
}  // namespace zatrax::test
