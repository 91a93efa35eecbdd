// The choosers of the coded columns: the menu they open, what a choice stores, and
// that a cancelled menu changes nothing.
#include "book_test.h"

namespace zatrax::test {
namespace {

// Opens a coded column for editing, answers the menu it brings up and checks the preselected line,
// the menu's lines and the value stored in the record. A case runs from filling the lookup tables
// and one record, through the scripted edit, to reading the record back after the book closes.
// Menu positions count from 1 and 0 cancels, so -1 is left to mark a case where no menu may open.
constexpr int kNoMenu = -1;

struct ChooserCase {
  const char* name;
  const char* routine;
  // Filled before the book's own table; the menu's lines come from these rows.
  std::vector<std::pair<const char*, std::vector<Row>>> books;  ///< other tables to fill
  const char* file;
  Row record;
  const char* field;
  int answer;  ///< the SMENU answer, or kNoMenu when no menu may open
  // 0 means that no line is preselected. It is not checked when `answer` is `kNoMenu`.
  int start;   ///< the position the menu must preselect
  // An empty list skips the comparison, so the cases about cancelling need not repeat the lines.
  std::vector<std::string> list;  ///< the menu's lines, when checked
  std::string stored;             ///< the field's value afterwards
};

class ChooserTest : public BookTest, public ::testing::WithParamInterface<ChooserCase> {};

// One record is edited once, so at most one menu is expected and the stored value is read from row
// 0.
TEST_P(ChooserTest, MenuPreselectsAndStoresTheCode) {
  const ChooserCase& c = GetParam();
  for (const auto& [file, rows] : c.books) fill(file, rows);
  fill(c.file, {c.record});
  answer({{{"browse", "edit"}, {"field", c.field}}});
  // Queued between the edit and the closing step, in the order the book asks for them. Without a
  // menu nothing is queued.
  if (c.answer != kNoMenu) answer({{"SMENU", c.answer}});
  answer({{{"browse", "close"}}});
  run(c.routine);

  auto menus = calls("SMENU");
  if (c.answer == kNoMenu) {
    EXPECT_TRUE(menus.empty());
  } else {
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]["title"], "");
    EXPECT_EQ(menus[0]["start"], c.start);
    if (!c.list.empty()) {
      EXPECT_EQ(menus[0]["list"], nlohmann::ordered_json(c.list));
    }
  }
  auto rows = read(c.file);
  ASSERT_EQ(rows.size(), 1u);
  // Read from the table after the book has closed, so it shows what was saved and not what the
  // browse displayed.
  EXPECT_EQ(rows[0][c.field], c.stored);
}

const std::vector<Row> kArticles = {{{"KOD", "210"}, {"NAME", "Оплата труда"}},
                                    {{"KOD", "211"}, {"NAME", "Заработная плата"}},
                                    {{"KOD", "220"}, {"NAME", "Оплата работ, услуг"}}};
const std::vector<Row> kSubArticles = {{{"PODKOD", "211"}, {"NAME", "Заработная плата"}, {"KOD", "210"}},
                                       {{"PODKOD", "226"}, {"NAME", "Прочие работы, услуги"}, {"KOD", "220"}}};
const std::vector<Row> kGroups = {{{"NUMBER", "1"}, {"NAME", "Коммунальные"}}, {{"NUMBER", "12"}, {"NAME", "Связь"}}};

// Its article 211 is the second in `kArticles`, hence the start position 2.
const Row kSubArticle = {{"PODKOD", "212"}, {"NAME", "Прочие выплаты"}, {"KOD", "211"}};
const Row kExpense = {{"STATN", "7"}, {"NAME", "Свет"}, {"PODKOD", "226"}, {"GRUP", "1"}};
// Takes the row by value, so the shared constant record stays as it is.
Row withField(Row r, const char* field, const char* value) {
  r[field] = value;
  return r;
}

const ChooserCase kCases[] = {
    {"activity_type_cancel_keeps_it", "S__ISTFIN", {}, "SCET.DB",
     {{"NUMBER", "1"}, {"NAME", "Бюджет"}, {"KODVID", "3"}}, "KODVID", 0, 3, {}, "3"},
    {"activity_type_choice_stores_position", "S__ISTFIN", {}, "SCET.DB",
     {{"NUMBER", "1"}, {"NAME", "Бюджет"}, {"KODVID", "0"}}, "KODVID", 9, 0, {}, "9"},
    {"article_choice_stores_code_not_name", "S__PODKOD", {{"KOD.DB", kArticles}}, "PODKOD.DB", kSubArticle, "KOD", 3,
     2,
     {padded("210 Оплата труда", 49), padded("211 Заработная плата", 49), padded("220 Оплата работ, услуг", 49)},
     "220"},
    {"article_cancel_keeps_code", "S__PODKOD", {{"KOD.DB", kArticles}}, "PODKOD.DB", kSubArticle, "KOD", 0, 2, {},
     "211"},
    {"article_unknown_code_preselects_nothing", "S__PODKOD", {{"KOD.DB", kArticles}}, "PODKOD.DB",
     withField(kSubArticle, "KOD", "999"), "KOD", 1, 0, {}, "210"},
    {"sub_article_choice_stores_code", "S__STAT", {{"PODKOD.DB", kSubArticles}}, "STAT.DB", kExpense, "PODKOD", 1, 2,
     {padded("211 Заработная плата", 49), padded("226 Прочие работы, услуги", 49)}, "211"},
    {"sub_article_cancel_keeps_code", "S__STAT", {{"PODKOD.DB", kSubArticles}}, "STAT.DB", kExpense, "PODKOD", 0, 2,
     {}, "226"},
    {"group_without_groups_opens_no_menu", "S__STAT", {}, "STAT.DB", kExpense, "GRUP", kNoMenu, 0, {}, "1"},
    {"group_choice_stores_number_with_nothing_preselected", "S__STAT", {{"GRUP.DB", kGroups}}, "STAT.DB", kExpense,
     "GRUP", 2, 0, {padded(" 1 Коммунальные", 48), padded("12 Связь", 48), padded(" 0 Группа отсутствует", 48)},
     "12"},
    {"group_no_group_line_stores_zero", "S__STAT", {{"GRUP.DB", kGroups}}, "STAT.DB", kExpense, "GRUP", 3, 0, {}, "0"},
    {"group_cancel_keeps_group", "S__STAT", {{"GRUP.DB", kGroups}}, "STAT.DB", kExpense, "GRUP", 0, 0, {}, "1"},
};

INSTANTIATE_TEST_SUITE_P(Books, ChooserTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A coded column changes only through its chooser: typing into it is refused.
TEST_F(BookTest, CodedColumnRefusesTypedValues) {
  // The article typed below exists, so it is refused for being typed and not for being unknown.
  fill("KOD.DB", kArticles);
  fill("PODKOD.DB", {kSubArticle});
  answer({{{"browse", "set"}, {"field", "KOD"}, {"value", "220"}}, {{"browse", "close"}}});
  run("S__PODKOD");
  EXPECT_EQ(read("PODKOD.DB")[0]["KOD"], "211");
  // The refusal shows one message, and closing the book adds none.
  EXPECT_EQ(calls("ERRORBOX").size(), 1u);
}

}  // namespace
}  // namespace zatrax::test
