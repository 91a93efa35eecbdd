// Find and filter in the reference books: names as text, the chooser columns by their
// lists, no amounts to total.
#include <gtest/gtest.h>

#include "book_test.h"

using json = nlohmann::ordered_json;

namespace zatrax::test {
namespace {

// Each test fills book tables, queues a JSON list of browse steps with `answer`, runs the book's
// routine and then reads the recorded steps back through `browseSteps`. The steps act on one open
// browse, so the current row and the filter left by one step are what the next one starts from.
// Tables and answers have to be in place before `run`, which uses them up to the closing step.
class BookFindTest : public BookTest {};

TEST_F(BookFindTest, InstitutionsAreFoundByAPartOfTheirName) {
  fill("UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа №1"}}, {{"NOM", "2"}, {"UCH", "Сад Ёлочка"}},
                  {{"NOM", "3"}, {"UCH", "Школа №2"}}});
  // ЕЛОЧ has to find "Ёлочка", so the search ignores case and takes Ё for Е. The filter "школа"
  // then keeps rows 1 and 3.
  answer(json::parse(R"([{"browse": "find", "text": "ЕЛОЧ"},
    {"browse": "filter", "conditions": [{"field": "UCH", "contains": "школа"}]},
    {"browse": "status"}, {"browse": "findnext"}, {"browse": "close"}])"));
  run("S__UCH");
  EXPECT_EQ(browseSteps("find").at(0).at("recno"), 2);
  EXPECT_EQ(browseSteps("status").at(0).at("text"), "Отобрано: 2 из 3") << "a book has no amounts to total";
  EXPECT_EQ(browseSteps("status").at(0).at("recno"), 1) << "the hidden row: the first shown one";
  EXPECT_EQ(browseSteps("findnext").at(0).at("recno"), 1) << "nothing else holds ЕЛОЧ among the rows shown";
  EXPECT_EQ(browseSteps("findnext").at(0).at("note"), "Не найдено");
}

TEST_F(BookFindTest, SubArticlesAreFilteredByTheArticleOfTheirList) {
  fill("KOD.DB", {{{"KOD", "210"}, {"NAME", "Оплата труда"}}, {{"KOD", "220"}, {"NAME", "Услуги"}}});
  fill("PODKOD.DB", {{{"PODKOD", "211"}, {"NAME", "Заработная плата"}, {"KOD", "210"}},
                     {{"PODKOD", "221"}, {"NAME", "Связь"}, {"KOD", "220"}},
                     {{"PODKOD", "226"}, {"NAME", "Прочие услуги"}, {"KOD", "220"}}});
  // Article 220 keeps 221 and 226. The appended row takes 220 from the filter, so it counts as
  // shown: 3 of 4.
  answer(json::parse(R"([{"browse": "filter", "conditions": [{"field": "KOD", "value": "220"}]},
    {"browse": "append"}, {"browse": "status"}, {"browse": "close"}])"));
  run("S__PODKOD");
  EXPECT_EQ(browseSteps("status").at(0).at("text"), "Отобрано: 3 из 4");
  EXPECT_EQ(browseSteps("status").at(0).at("recno"), 4);
  const auto rows = read("PODKOD.DB");
  ASSERT_EQ(rows.size(), 3u) << "the new row, empty but for its article, goes at closing";
}

}  // namespace
}  // namespace zatrax::test
