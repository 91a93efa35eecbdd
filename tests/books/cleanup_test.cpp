// Closing a book removes the records its table calls empty, packs, and re-sorts the
// tables kept in key order.
#include <filesystem>

#include "book_test.h"
#include "platform/dbf_table.h"
#include "platform/file_names.h"

namespace zatrax::test {
namespace {

// Opens a book on prepared rows, closes it at once and compares the table with the rows that
// should be left. This shows each table's own rule for an empty record and whether the book is
// then sorted by its code or keeps its order. For a sorted book the .DBK copy beside the table is
// read as well and must hold the same rows. A last test sends rows edited in the browse through
// the same closing pass.
struct CleanupCase {
  const char* name;
  const char* routine;
  const char* file;
  // Fields left out of a row stay blank, and `{}` is a wholly blank record.
  std::vector<Row> before;
  // Whole rows are compared, so blank fields have to be written out here as "".
  std::vector<Row> after;  ///< in the order the table holds them afterwards
  // Also tells whether the book is sorted: with nullptr the folder must hold no .DBK at all.
  const char* sortedCopy;  ///< the .DBK left beside the table, or nullptr
};

// Compares the extension in upper case but returns the name as it is on disk. Directory order is
// not defined, so the result suits comparison with one name or with none.
std::vector<std::string> dbkFiles(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (platform::upperAscii(e.path().extension().string()) == ".DBK") out.push_back(e.path().filename().string());
  return out;
}

class CleanupTest : public BookTest, public ::testing::WithParamInterface<CleanupCase> {};

// Nothing is edited, so a difference between `before` and `after` comes from opening and closing
// alone.
TEST_P(CleanupTest, RemovesOnlyEmptyRecordsAndKeepsTheRest) {
  const CleanupCase& c = GetParam();
  fill(c.file, c.before);
  answer({{{"browse", "close"}}});
  run(c.routine);

  EXPECT_EQ(read(c.file), c.after);
  EXPECT_EQ(calls("MBROW").size(), 1u);
  // A removal at closing is silent. The sources that stay in these cases have an activity type,
  // since a missing one would bring up a message.
  EXPECT_TRUE(calls("ERRORBOX").empty()) << lib.transcript().dump();
  if (c.sortedCopy) {
    EXPECT_EQ(dbkFiles(ctx->pathDb()), std::vector<std::string>{c.sortedCopy});
    // The copy stays after the re-sort with the same records in the same order as the table.
    EXPECT_EQ(read(c.sortedCopy), c.after);
  } else {
    EXPECT_TRUE(dbkFiles(ctx->pathDb()).empty());
  }
}

// Institutions and sources go by their number alone: 0 removes the record even when it has a name.
// Expenses and groups go only when the number is 0 and the name is blank, so "Без номера" stays.
// Sub-articles ignore their article and expenses their sub-article and group, so a row with just
// those still goes. Sorted books put a blank code first, and expense numbers sort by value: 0, 35,
// 120, where plain text order would put 120 before 35.
const CleanupCase kCases[] = {
    {"institutions_number_zero_goes_whatever_its_name", "S__UCH", "UCH.DB",
     {{{"NOM", "1"}, {"UCH", "Школа"}},
      {{"NOM", "0"}, {"UCH", "Детсад"}},
      {},
      {{"NOM", "2"}},
      {{"NOM", "3"}, {"UCH", "Больница"}}},
     {{{"NOM", "1"}, {"UCH", "Школа"}}, {{"NOM", "2"}, {"UCH", ""}}, {{"NOM", "3"}, {"UCH", "Больница"}}},
     nullptr},
    {"sources_number_zero_goes_even_with_name_and_type", "S__ISTFIN", "SCET.DB",
     {{{"NUMBER", "2"}, {"NAME", "Бюджет"}, {"KODVID", "1"}},
      {{"NUMBER", "0"}, {"NAME", "Платные услуги"}, {"KODVID", "2"}},
      {{"NUMBER", "1"}, {"KODVID", "3"}}},
     {{{"NUMBER", "2"}, {"NAME", "Бюджет"}, {"KODVID", "1"}}, {{"NUMBER", "1"}, {"NAME", ""}, {"KODVID", "3"}}},
     nullptr},
    {"journals_empty_and_blank_names_go", "S__MO", "MO.DB",
     {{{"MO", "ЗАК/ЗП"}}, {}, {{"MO", "   "}}, {{"MO", "Ж/О 1"}}},
     {{{"MO", "ЗАК/ЗП"}}, {{"MO", "Ж/О 1"}}},
     nullptr},
    {"kbk_both_empty_go_wherever_they_stand_and_order_is_kept", "S__RAZDEL", "RAZDEL.DB",
     {{},
      {{"NAME", "Без кода"}},
      {{"KOD", "09010000000000211"}},
      {},
      {{"KOD", "0901"}, {"NAME", "Больницы"}},
      {}},
     {{{"KOD", ""}, {"NAME", "Без кода"}},
      {{"KOD", "09010000000000211"}, {"NAME", ""}},
      {{"KOD", "0901"}, {"NAME", "Больницы"}}},
     nullptr},
    {"articles_both_empty_go_and_the_rest_is_sorted", "S__KOD", "KOD.DB",
     {{{"KOD", "310"}, {"NAME", "Основные средства"}},
      {},
      {{"NAME", "Без кода"}},
      {{"KOD", "211"}},
      {{"KOD", "225"}, {"NAME", "Работы"}}},
     {{{"KOD", ""}, {"NAME", "Без кода"}},
      {{"KOD", "211"}, {"NAME", ""}},
      {{"KOD", "225"}, {"NAME", "Работы"}},
      {{"KOD", "310"}, {"NAME", "Основные средства"}}},
     "KOD.DBK"},
    {"sub_articles_both_empty_go_whatever_their_article", "S__PODKOD", "PODKOD.DB",
     {{{"PODKOD", "226"}, {"NAME", "Прочие"}, {"KOD", "220"}},
      {{"KOD", "220"}},
      {{"NAME", "Без кода"}},
      {{"PODKOD", "211"}}},
     {{{"PODKOD", ""}, {"NAME", "Без кода"}, {"KOD", ""}},
      {{"PODKOD", "211"}, {"NAME", ""}, {"KOD", ""}},
      {{"PODKOD", "226"}, {"NAME", "Прочие"}, {"KOD", "220"}}},
     "PODKOD.DBK"},
    {"expenses_number_zero_counts_as_empty", "S__STAT", "STAT.DB",
     {{{"STATN", "120"}, {"NAME", "Свет"}, {"PODKOD", "223"}, {"GRUP", "1"}},
      {{"STATN", "0"}, {"NAME", "Без номера"}},
      {{"STATN", "0"}, {"PODKOD", "223"}, {"GRUP", "2"}},
      {},
      {{"STATN", "35"}}},
     {{{"STATN", "0"}, {"NAME", "Без номера"}, {"PODKOD", ""}, {"GRUP", ""}},
      {{"STATN", "35"}, {"NAME", ""}, {"PODKOD", ""}, {"GRUP", ""}},
      {{"STATN", "120"}, {"NAME", "Свет"}, {"PODKOD", "223"}, {"GRUP", "1"}}},
     "STAT.DBK"},
    {"groups_number_zero_counts_as_empty_and_order_is_kept", "S__GRUP", "GRUP.DB",
     {{{"NUMBER", "5"}, {"NAME", "Коммунальные"}},
      {{"NUMBER", "0"}},
      {{"NUMBER", "0"}, {"NAME", "Без номера"}},
      {{"NUMBER", "2"}},
      {}},
     {{{"NUMBER", "5"}, {"NAME", "Коммунальные"}},
      {{"NUMBER", "0"}, {"NAME", "Без номера"}},
      {{"NUMBER", "2"}, {"NAME", ""}}},
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Books, CleanupTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows added, typed into and deleted in the browse go through the same closing pass.
TEST_F(BookTest, RowsEditedInTheBrowseAreSortedAndEmptyOnesDropped) {
  fill("KOD.DB", {{{"KOD", "310"}, {"NAME", "Основные средства"}}, {{"KOD", "900"}, {"NAME", "Удалить"}}});
  // The first append makes row 3, which becomes 211, and the second makes row 4, which stays
  // blank. Row 2 is then deleted, with answer 2 confirming it. Closing drops the blank row and
  // sorts the other two, so 211 comes before 310 although it was added later.
  answer({{{"browse", "append"}},
          {{"browse", "set"}, {"field", "KOD"}, {"value", "211"}},
          {{"browse", "set"}, {"field", "NAME"}, {"value", "Заработная плата"}},
          {{"browse", "append"}},
          {{"browse", "goto"}, {"row", 2}},
          {{"browse", "delete"}},
          {{"ALERTBOX", 2}},
          {{"browse", "close"}}});
  run("S__KOD");
  EXPECT_EQ(read("KOD.DB"), (std::vector<Row>{{{"KOD", "211"}, {"NAME", "Заработная плата"}},
                                             {{"KOD", "310"}, {"NAME", "Основные средства"}}}));
}

}  // namespace
}  // namespace zatrax::test
