// Find and filter in the reference books: names as text, the chooser columns by their
// lists, no amounts to total.
#include <gtest/gtest.h>

#include "book_test.h"

using json = nlohmann::ordered_json;

namespace zatrax::test {
namespace {

// Drives the reference-book browses through scripted steps and checks how rows are searched,
// filtered, counted and described. Each test fills the tables, queues its steps with answer, and
// only then calls run, which plays them. The results are read back afterwards from the recorded
// browse steps, the MBROW calls or the table file.
class BookFindTest : public BookTest {};

TEST_F(BookFindTest, InstitutionsAreFoundByAPartOfTheirName) {
  fill("UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа №1"}}, {{"NOM", "2"}, {"UCH", "Сад Ёлочка"}},
                  {{"NOM", "3"}, {"UCH", "Школа №2"}}});
  // The find step expects ЕЛОЧ to match "Ёлочка", so letter case and the difference between Ё and
  // Е must not count. The filter then keeps rows 1 and 3 and hides row 2, where find had stopped.
  answer(json::parse(R"([{"browse": "find", "text": "ЕЛОЧ"},
    {"browse": "filter", "conditions": [{"field": "UCH", "contains": "школа"}]},
    {"browse": "status"}, {"browse": "findnext"}, {"browse": "close"}])"));
  run("S__UCH");
  EXPECT_EQ(browseSteps("find").at(0).at("recno"), 2);
  EXPECT_EQ(browseSteps("status").at(0).at("text"), "Отобрано: 2 из 3") << "a book has no amounts to total";
  EXPECT_EQ(browseSteps("status").at(0).at("recno"), 1) << "the hidden row: the first shown one";
  // A failed findnext leaves the position alone: the browse stays on row 1 and reports the failure
  // only through the note.
  EXPECT_EQ(browseSteps("findnext").at(0).at("recno"), 1) << "nothing else holds ЕЛОЧ among the rows shown";
  EXPECT_EQ(browseSteps("findnext").at(0).at("note"), "Не найдено");
}

TEST_F(BookFindTest, SubArticlesAreFilteredByTheArticleOfTheirList) {
  fill("KOD.DB", {{{"KOD", "210"}, {"NAME", "Оплата труда"}}, {{"KOD", "220"}, {"NAME", "Услуги"}}});
  fill("PODKOD.DB", {{{"PODKOD", "211"}, {"NAME", "Заработная плата"}, {"KOD", "210"}},
                     {{"PODKOD", "221"}, {"NAME", "Связь"}, {"KOD", "220"}},
                     {{"PODKOD", "226"}, {"NAME", "Прочие услуги"}, {"KOD", "220"}}});
  // The filter keeps 221 and 226, two rows of three. The appended row becomes record 4 and counts
  // as shown, which gives 3 of 4.
  answer(json::parse(R"([{"browse": "filter", "conditions": [{"field": "KOD", "value": "220"}]},
    {"browse": "append"}, {"browse": "status"}, {"browse": "close"}])"));
  run("S__PODKOD");
  EXPECT_EQ(browseSteps("status").at(0).at("text"), "Отобрано: 3 из 4");
  EXPECT_EQ(browseSteps("status").at(0).at("recno"), 4);
  const auto rows = read("PODKOD.DB");
  ASSERT_EQ(rows.size(), 3u) << "the new row, empty but for its article, goes at closing";
}

// The search line says what a book's search finds: its own columns, no sum.
TEST_F(BookFindTest, TheSearchHintNamesTheBooksOwnColumns) {
  fill("KOD.DB", {{{"KOD", "210"}, {"NAME", "Оплата труда"}}});
  const std::pair<const char*, const char*> books[] = {
      {"S__UCH", "номер, наименование"},
      {"S__ISTFIN", "номер, наименование, код вида деятельности"},
      {"S__MO", "наименование ж/о"},
      {"S__RAZDEL", "КБК, наименование"},
      {"S__KOD", "статья, наименование"},
      {"S__PODKOD", "подстатья, наименование, статья"},
  };
  for (const auto& [routine, finds] : books) {
    // Without this the MBROW calls of earlier books would pile up, and the check for exactly one
    // call would fail from the second book on.
    lib.clearTranscript();
    answer(json::array({{{"browse", "close"}}}));
    run(routine);
    const auto browse = calls("MBROW");
    ASSERT_EQ(browse.size(), 1u) << routine;
    EXPECT_EQ(browse[0].at("search"), finds) << routine;
  }
}

}  // namespace
}  // namespace zatrax::test
