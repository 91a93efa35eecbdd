// The status panels of the books with coded columns.
#include "book_test.h"

namespace zatrax::test {
namespace {

// Records the text of the status panel for a record with given codes and compares it in full,
// blanks and line breaks included. Each case fills the lookup tables and a single record, then
// queues a "panel" step, which puts the text in the transcript, before the closing step. The last
// test takes the panel twice around a menu choice to show that it follows the stored value.
struct PanelCase {
  const char* name;
  const char* routine;
  // Where the names are looked up. The activity types need no table, so their cases leave it
  // empty.
  std::vector<std::pair<const char*, std::vector<Row>>> books;
  const char* file;
  Row record;
  // The exact text. Lines are parted by "\r\n", and padding blanks count.
  std::string text;
};

class PanelTest : public BookTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, ShowsTheNamesOfTheCurrentCodes) {
  const PanelCase& c = GetParam();
  for (const auto& [file, rows] : c.books) fill(file, rows);
  fill(c.file, {c.record});
  // The panel is taken before closing, while the record is still the current row.
  answer({{{"browse", "panel"}}, {{"browse", "close"}}});
  run(c.routine);
  EXPECT_EQ(panelTexts(), std::vector<std::string>{c.text});
  ASSERT_EQ(calls("MBROW").size(), 1u);
  // The height is fixed when the browse opens, so it is 2 even for the cases whose text has one
  // line.
  EXPECT_EQ(calls("MBROW")[0]["panelLines"], 2);
}

const std::vector<Row> kArticles = {{{"KOD", "210"}, {"NAME", "Оплата труда"}},
                                    {{"KOD", "211"}, {"NAME", "Заработная плата"}}};
const std::vector<Row> kSubArticles = {{{"PODKOD", "211"}, {"NAME", "Заработная плата"}, {"KOD", "210"}},
                                       {{"PODKOD", "226"}, {"NAME", "Прочие работы, услуги"}, {"KOD", "220"}}};
const std::vector<Row> kGroups = {{{"NUMBER", "1"}, {"NAME", "Коммунальные"}}, {{"NUMBER", "12"}, {"NAME", "Связь"}}};
// The expense panel needs both tables: one for the sub-article's name and one for the group's.
const std::vector<std::pair<const char*, std::vector<Row>>> kExpenseBooks = {{"PODKOD.DB", kSubArticles},
                                                                             {"GRUP.DB", kGroups}};

// Only the activity type varies; number and name are filled so that the record is not removed as
// empty.
Row source(const char* kodvid) { return {{"NUMBER", "1"}, {"NAME", "Бюджет"}, {"KODVID", kodvid}}; }
// Takes both codes as text, as `Row` holds them. Group "0" stands for an expense without a group.
Row expense(const char* podkod, const char* grup) {
  return {{"STATN", "7"}, {"NAME", "Свет"}, {"PODKOD", podkod}, {"GRUP", grup}};
}

// Names are shown in upper case. An activity type's text is cut to 64 characters, and the one for
// type 4 ends exactly there, with "ЗАДАНИЯ". The names of articles and groups keep their padding
// to 45, while a sub-article's name is stripped. A code that is not found leaves its label with
// nothing after it: group 5 still gives a second line, whereas group 0 drops that line and leaves
// the line break before it.
const PanelCase kCases[] = {
    {"activity_type_short_text_whole", "S__ISTFIN", {}, "SCET.DB", source("1"),
     "ВИД ДЕЯТЕЛЬНОСТИ: 1 - БЮДЖЕТНАЯ ДЕЯТЕЛЬНОСТЬ"},
    {"activity_type_2_cut_to_64", "S__ISTFIN", {}, "SCET.DB", source("2"),
     "ВИД ДЕЯТЕЛЬНОСТИ:  ПРИНОСЯЩАЯ ДОХОД ДЕЯТЕЛЬНОСТЬ  ( СОБСТВЕННЫЕ ДОХОДЫ УЧРЕЖДЕНИЯ)"},
    {"activity_type_4_cut_to_64", "S__ISTFIN", {}, "SCET.DB", source("4"),
     "ВИД ДЕЯТЕЛЬНОСТИ: СУБСИДИИ НА ВЫПОЛНЕНИЕ ГОСУДАРСТВЕННОГО (МУНИЦИПАЛЬНОГО) ЗАДАНИЯ"},
    {"activity_type_9_cut_to_64", "S__ISTFIN", {}, "SCET.DB", source("9"),
     "ВИД ДЕЯТЕЛЬНОСТИ:  СРЕДСТВА НЕКОММЕРЧЕСКИХ ОРГАНИЗАЦИЙ НА ОТДЕЛЬНЫХ ЛИЦЕВЫХ СЧЕТАХ"},
    {"activity_type_missing", "S__ISTFIN", {}, "SCET.DB", source("0"), "ВИД ДЕЯТЕЛЬНОСТИ: "},
    {"article_found_name_not_stripped", "S__PODKOD", {{"KOD.DB", kArticles}}, "PODKOD.DB",
     {{"PODKOD", "212"}, {"NAME", "Прочие"}, {"KOD", "211"}}, "СТАТЬЯ: " + padded("ЗАРАБОТНАЯ ПЛАТА", 45)},
    {"article_not_found", "S__PODKOD", {{"KOD.DB", kArticles}}, "PODKOD.DB",
     {{"PODKOD", "212"}, {"NAME", "Прочие"}, {"KOD", "999"}}, "СТАТЬЯ: "},
    {"expense_with_group", "S__STAT", kExpenseBooks, "STAT.DB", expense("226", "12"),
     "ПОДСТАТЬЯ: ПРОЧИЕ РАБОТЫ, УСЛУГИ\r\nГРУППА РАСХОДОВ: " + padded("СВЯЗЬ", 45)},
    {"expense_without_group_has_one_line", "S__STAT", kExpenseBooks, "STAT.DB", expense("226", "0"),
     "ПОДСТАТЬЯ: ПРОЧИЕ РАБОТЫ, УСЛУГИ\r\n"},
    {"expense_codes_not_found", "S__STAT", kExpenseBooks, "STAT.DB", expense("999", "5"),
     "ПОДСТАТЬЯ: \r\nГРУППА РАСХОДОВ: "},
};

INSTANTIATE_TEST_SUITE_P(Books, PanelTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The panel follows what the chooser stored: the no-group line leaves one line.
TEST_F(BookTest, PanelFollowsAChosenGroup) {
  fill("PODKOD.DB", kSubArticles);
  fill("GRUP.DB", kGroups);
  fill("STAT.DB", {expense("211", "1")});
  answer({{{"browse", "panel"}},
          {{"browse", "edit"}, {"field", "GRUP"}},
          {{"SMENU", 3}},
          {{"browse", "panel"}},
          {{"browse", "close"}}});
  run("S__STAT");
  // The second text ends with the line break after the sub-article, the same as for a record that
  // had group 0 from the start.
  EXPECT_EQ(panelTexts(), (std::vector<std::string>{
                              "ПОДСТАТЬЯ: ЗАРАБОТНАЯ ПЛАТА\r\nГРУППА РАСХОДОВ: " + padded("КОММУНАЛЬНЫЕ", 45),
                              "ПОДСТАТЬЯ: ЗАРАБОТНАЯ ПЛАТА\r\n"}));
}

}  // namespace
}  // namespace zatrax::test
