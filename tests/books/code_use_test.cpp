// Numbers that records rely on stay unique, and deleting a code that expense records
// use asks with their count.
#include "book_test.h"
#include "platform/dbf_table.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

// Runs the book routines with scripted answers and checks two rules: a number held by another
// record is refused, and a code that expense or estimate records use is deleted only after a
// question giving their count. The parameter structs hold what differs between books, so one test
// body serves several tables. The tables and the answers must be in place before run; afterwards
// the tests compare the recorded error and alert boxes and reread the file to see which changes
// were kept.
struct NumberBook {
  const char* name;
  const char* routine;
  const char* file;
  const char* number;
  const char* nameField;
  const char* whose;
};

class UniqueNumberTest : public BookTest, public ::testing::WithParamInterface<NumberBook> {};

TEST_P(UniqueNumberTest, ANumberAnotherRecordHasIsRefusedNamingIt) {
  const NumberBook& b = GetParam();
  Row first{{b.number, "1"}, {b.nameField, "Школа"}}, second{{b.number, "3"}, {b.nameField, "Дом творчества"}};
  // Both rows of SCET.DB get the same KODVID, so they differ only in number and name; the UCH.DB
  // rows go in without that field.
  if (std::string(b.file) == "SCET.DB") first["KODVID"] = second["KODVID"] = "1";
  fill(b.file, {first, second});
  // Row 1 starts as 1 and row 2 as 3. Setting row 1 to 3 collides with row 2. Setting it to 1 must
  // pass, so the check may not count the record being edited as its own duplicate. Row 2 then
  // moves from 3 to the free number 4.
  answer(json::array({{{"browse", "goto"}, {"row", 1}},
                      {{"browse", "set"}, {"field", b.number}, {"value", "3"}},  // refused
                      {{"browse", "set"}, {"field", b.number}, {"value", "1"}},  // its own: taken
                      {{"browse", "goto"}, {"row", 2}},
                      {{"browse", "set"}, {"field", b.number}, {"value", "4"}},  // free: taken
                      {{"browse", "close"}}}));
  run(b.routine);
  // Comparing the whole list also proves that the two accepted values raised no error box. The
  // message names the record that holds the number, not the one being edited.
  EXPECT_EQ(errorTexts(), std::vector<std::string>{std::string("Номер 3 уже есть у ") + b.whose +
                                                   " \"Дом творчества\"!"});
  auto rows = read(b.file);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][b.number], "1");
  EXPECT_EQ(rows[1][b.number], "4");
}

// The name member becomes the suffix of the generated test name, so it has to be unique within the
// list and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Books, UniqueNumberTest,
    ::testing::Values(NumberBook{"Institutions", "S__UCH", "UCH.DB", "NOM", "UCH", "учреждения"},
                      NumberBook{"Sources", "S__ISTFIN", "SCET.DB", "NUMBER", "NAME", "источника финансирования"}),
    [](const auto& info) { return std::string(info.param.name); });

// One book with a code in use and a code not in use. The message is the full question expected for
// the rows SetUp writes, two in FACT.DB and one in LIMIT.DB, so changing those counts means
// changing every message.
struct UsedCode {
  const char* name;
  const char* routine;
  const char* file;
  Row record;                 // the book's record at row 2 (row 1 is unused)
  Row unused;
  const char* recordField;    // in FACT.DB and LIMIT.DB
  const char* value;          // the code as the records hold it
  const char* message;
};

// The value is what the expense record stores, which is not a number in every book: the journal is
// matched by its text "Касса". The article's question quotes the code together with the name.
const UsedCode kUsedCodes[] = {
    {"Institution", "S__UCH", "UCH.DB", {{"NOM", "2"}, {"UCH", "Дом творчества"}}, {{"NOM", "1"}, {"UCH", "Школа"}},
     "ORG", "2", "У учреждения \"Дом творчества\" 2 записи фактических расходов и 1 запись сметы. Удалить?"},
    {"Source", "S__ISTFIN", "SCET.DB", {{"NUMBER", "2"}, {"NAME", "Бюджет"}, {"KODVID", "1"}},
     {{"NUMBER", "1"}, {"NAME", "Иное"}, {"KODVID", "1"}}, "BILL", "2",
     "У источника финансирования \"Бюджет\" 2 записи фактических расходов и 1 запись сметы. Удалить?"},
    {"Journal", "S__MO", "MO.DB", {{"MO", "Касса"}}, {{"MO", "Банк"}}, "MO", "Касса",
     "У журнала операций \"Касса\" 2 записи фактических расходов и 1 запись сметы. Удалить?"},
    {"Article", "S__KOD", "KOD.DB", {{"KOD", "211"}, {"NAME", "Оплата труда"}}, {{"KOD", "210"}, {"NAME", "Иное"}},
     "KOD", "211", "У статьи \"211 Оплата труда\" 2 записи фактических расходов и 1 запись сметы. Удалить?"},
};

class UsedCodeTest : public BookTest, public ::testing::WithParamInterface<UsedCode> {
 protected:
  // The unused record goes in first and the used one second; the tests rely on this order when
  // they go to row 1 or row 2.
  void SetUp() override {
    BookTest::SetUp();
    const UsedCode& c = GetParam();
    fill(c.file, {c.unused, c.record});
    Row used{{"YEAR", "2024"}, {"MONTH", "1"}, {c.recordField, c.value}, {"SUMMA", "1"}};
    fill("FACT.DB", {used, used});
    fill("LIMIT.DB", {used});
  }
};

TEST_P(UsedCodeTest, DeletingAsksWithTheCountAndKeepsTheRecordByDefault) {
  const UsedCode& c = GetParam();
  // Answer 1 picks the first button, which keeps the record, and answer 0 picks no button and must
  // keep it as well. Both questions come up in one run, hence two ALERTBOX calls and still two
  // rows in the file.
  answer(json::array({{{"browse", "goto"}, {"row", 2}}, {{"browse", "delete"}}, {{"ALERTBOX", 1}},
                      {{"browse", "delete"}}, {{"ALERTBOX", 0}}, {{"browse", "close"}}}));
  run(c.routine);
  auto asked = calls("ALERTBOX");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0]["lines"], json::array({c.message}));
  EXPECT_EQ(asked[0]["buttons"][0], "Не удалять запись") << "not deleting is the first answer";
  EXPECT_EQ(read(c.file).size(), 2u);

  // The second run starts from the same two rows, since nothing was deleted, so row 2 is still the
  // used record. Answer 2 is the one that deletes.
  lib.clearTranscript();
  answer(json::array({{{"browse", "goto"}, {"row", 2}}, {{"browse", "delete"}}, {{"ALERTBOX", 2}},
                      {{"browse", "close"}}}));
  run(c.routine);
  EXPECT_EQ(read(c.file).size(), 1u);
}

TEST_P(UsedCodeTest, TheArchivesRecordsAreCountedToo) {
  const UsedCode& c = GetParam();
  Row archived{{"YEAR", "2020"}, {"MONTH", "1"}, {c.recordField, c.value}, {"SUMMA", "1"}};
  // These rows come on top of those from SetUp, so the question has to give both pairs of counts:
  // 2 and 1 current, then 3 and 1 archived.
  fill("AFACT.DB", {archived, archived, archived});
  fill("ALIMIT.DB", {archived});
  answer(json::array({{{"browse", "goto"}, {"row", 2}}, {{"browse", "delete"}}, {{"ALERTBOX", 1}}, {{"browse", "close"}}}));
  run(c.routine);
  std::string message = c.message;
  // Cuts the expected text at ". Удалить?" and puts the archive part before the question, so "...1
  // запись сметы. Удалить?" becomes "...1 запись сметы, в архиве 3 записи...". A message without
  // that ending would make replace throw.
  message.replace(message.find(". Удалить?"), std::string::npos,
                  ", в архиве 3 записи фактических расходов и 1 запись сметы. Удалить?");
  auto asked = calls("ALERTBOX");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["lines"], json::array({message}));
  EXPECT_EQ(read(c.file).size(), 2u);
}

TEST_P(UsedCodeTest, AnUnusedCodeGetsTheUsualQuestion) {
  const UsedCode& c = GetParam();
  // No expense record holds row 1's code, so the question carries no counts, though answer 2 is
  // still needed to delete.
  answer(json::array({{{"browse", "goto"}, {"row", 1}}, {{"browse", "delete"}}, {{"ALERTBOX", 2}},
                      {{"browse", "close"}}}));
  run(c.routine);
  auto asked = calls("ALERTBOX");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["lines"], json::array({"Подтвердите удаление записи"}));
  EXPECT_EQ(read(c.file).size(), 1u);
}

// An institution whose records are all in the archive is still in use: deleting it would
// leave the archive's records nameless.
TEST_F(BookTest, AnInstitutionOnlyTheArchiveUsesIsCountedBeforeDeleting) {
  fill("UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа"}}, {{"NOM", "2"}, {"UCH", "Дом творчества"}}});
  Row archived{{"YEAR", "2020"}, {"MONTH", "1"}, {"ORG", "2"}, {"SUMMA", "1"}};
  // No current records and no archived estimates are filled in, so the question leaves those parts
  // out instead of showing zeros. Five also calls for the plural "записей", where 2 and 3 take
  // "записи" and 1 takes "запись".
  fill("AFACT.DB", std::vector<Row>(5, archived));
  answer(json::array({{{"browse", "goto"}, {"row", 2}}, {{"browse", "delete"}}, {{"ALERTBOX", 2}}, {{"browse", "close"}}}));
  run("S__UCH");
  auto asked = calls("ALERTBOX");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["lines"],
            json::array({"У учреждения \"Дом творчества\" в архиве 5 записей фактических расходов. Удалить?"}));
  EXPECT_EQ(read("UCH.DB").size(), 1u);
}

// Each of the three UsedCodeTest bodies runs once per entry of kUsedCodes, so a new book is
// covered by adding an entry there.
INSTANTIATE_TEST_SUITE_P(Books, UsedCodeTest, ::testing::ValuesIn(kUsedCodes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zatrax::test
