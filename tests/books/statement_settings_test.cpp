// The statement settings dialog on the first record of VEDOMOST.DB.
#include "book_test.h"
#include "journal/journal_table.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

// Paired with kFields by position: label i belongs to field i, and the test checks both with one
// index. Insert, remove or reorder entries in both lists together.
const std::vector<std::string> kLabels = {"Раздел и подраздел", "Код по ФКР",  "Министерство, ведомство",
                                          "Код по ППП",         "Целевая статья", "Код по КЦСР",
                                          "Вид расходов",       "Код по КВР",  "Код по ОКУД",
                                          "Код по ОКПО",        "Код по ОКЕИ"};
const std::vector<std::string> kFields = {"NAME1", "KODNAME1", "NAME2", "KODNAME2", "NAME3", "KODNAME3",
                                          "NAME4", "KODNAME4", "KOD1",  "KOD2",     "KOD3"};

Row settings(const std::string& tag) {
  Row r;
  // rfind with position 0 matches only at the start, so NAME1 gets "Название 1" while KODNAME1 and
  // KOD1 get the bare "1". Tags must stay short, as the codes hold 10 characters.
  for (const auto& f : kFields) r[f] = f.rfind("NAME", 0) == 0 ? "Название " + tag : tag;
  return r;
}

Row emptyRecord() {
  Row r;
  // Each field is set, though blank, because the test looks fields up with at(), which throws on a
  // missing key.
  for (const auto& f : kFields) r[f] = "";
  return r;
}

struct VedomCase {
  const char* name;
  std::vector<Row> before;
  bool confirm;
  std::vector<Row> after;
  std::string journaled;  // the journal's actions: a saved form is one change
};

class StatementSettingsTest : public BookTest, public ::testing::WithParamInterface<VedomCase> {};

TEST_P(StatementSettingsTest, OnlyTheFirstRecordIsUsed) {
  const VedomCase& c = GetParam();
  fill("VEDOMOST.DB", c.before);
  json values = json::array();
  for (const auto& f : kFields) values.push_back(settings("новое")[f]);
  // The values go in kFields order, the order of the form's fields. A null in place of the whole
  // array cancels the form.
  answer({{"XGET", c.confirm ? values : json(nullptr)}});
  run("S__VEDOM");

  auto forms = calls("XGET");
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0]["title"], "Настройка ведомостей");
  EXPECT_EQ(forms[0]["subtitle"], "");
  ASSERT_EQ(forms[0]["fields"].size(), kLabels.size());
  // With no records the form is expected to show blanks in all eleven fields.
  const Row shown = c.before.empty() ? emptyRecord() : c.before[0];
  for (std::size_t i = 0; i < kLabels.size(); ++i) {
    EXPECT_EQ(forms[0]["fields"][i]["label"], kLabels[i]);
    EXPECT_EQ(forms[0]["fields"][i]["value"], shown.at(kFields[i])) << kFields[i];
  }
  EXPECT_EQ(read("VEDOMOST.DB"), c.after);
  std::string actions;
  // Actions are joined in journal order, so two deletions read "--".
  for (const auto& e : journal::readAll(db(journal::kJournalFile))) actions += e.action;
  EXPECT_EQ(actions, c.journaled);
}

Row edited() { return settings("новое"); }

// Confirming leaves records 2 and 3 alone and journals one "="; cancelling drops them, hence "--".
// On an empty table the blank record remains even after a cancel, with nothing journaled, while a
// confirm gives a single "+".
const VedomCase kCases[] = {
    {"empty_table_cancel_keeps_one_empty_record", {}, false, {emptyRecord()}, ""},
    {"empty_table_confirm_fills_the_new_record", {}, true, {edited()}, "+"},
    {"several_records_confirm_edits_only_the_first", {settings("1"), settings("2"), settings("3")}, true,
     {edited(), settings("2"), settings("3")}, "="},
    {"several_records_cancel_keeps_only_the_first_unchanged", {settings("1"), settings("2"), settings("3")}, false,
     {settings("1")}, "--"},
};

INSTANTIATE_TEST_SUITE_P(Books, StatementSettingsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A value longer than its field is never cut: the form comes back with what was typed.
TEST_F(BookTest, ValueLongerThanItsFieldIsRefusedAndTheFormShownAgain) {
  fill("VEDOMOST.DB", {settings("1")});
  const std::string tooLong = "12345678901";  // the codes hold 10 characters
  // One answer for each showing of the form. Inside the array null leaves a field as it was, so
  // NAME1 keeps its value; the fields past the end of the array are also expected unchanged.
  answer({{{"XGET", {nullptr, tooLong}}}, {{"XGET", {nullptr, "0901"}}}});
  run("S__VEDOM");
  EXPECT_EQ(errorTexts(), std::vector<std::string>{"Значение \"Код по ФКР\" длиннее 10 знаков!"});
  auto forms = calls("XGET");
  ASSERT_EQ(forms.size(), 2u);
  // Index 1 is KODNAME1: the second form must hold the refused 11 characters, not the stored "1".
  EXPECT_EQ(forms[1]["fields"][1]["value"], tooLong);
  Row expected = settings("1");
  expected["KODNAME1"] = "0901";
  EXPECT_EQ(read("VEDOMOST.DB"), std::vector<Row>{expected});
}

}  // namespace
}  // namespace zatrax::test
