/*
 * Plays whole sessions of the entry routine VVOD against a scripted user and checks what is shown
 * and what is left in the tables. A test fills the tables, queues the user's answers in the order
 * the run will ask for them, starts the run, and only then reads the recorded calls and the rows.
 * Argument 1 works on FACT.DB and argument 2 on LIMIT.DB. The same queue serves browse steps,
 * choosers and alert boxes, so a question added to or dropped from the run shifts the answers
 * after it. Closing sorts the table and leaves an equal copy with the DBK extension.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "entry_fixture.h"
#include "platform/dbf_table.h"

namespace fs = std::filesystem;
using namespace zatrax::test;
using zatrax::platform::OpenMode;
using zatrax::platform::Table;

namespace {

class EntryRunTest : public EntryTest {};

// Reduces each column to an array of header, field, width and action, so a whole layout can be
// compared with one JSON literal. A column lacking one of the four keys throws through at instead
// of comparing as null.
json columnsOf(const json& mbrow) {
  json out = json::array();
  for (const auto& c : mbrow.at("columns")) out.push_back({c.at("header"), c.at("field"), c.at("width"), c.at("action")});
  return out;
}

// A call whose text is not a string becomes the marker <off>, which keeps its place in the
// sequence. The tests can then see that one wait message is taken down before the next goes up.
std::vector<std::string> processTexts(const std::vector<json>& calls) {
  std::vector<std::string> out;
  for (const auto& c : calls) out.push_back(c.at("text").is_string() ? c.at("text").get<std::string>() : "<off>");
  return out;
}

// Row 1 exists already, so the three typed rows are 2, 3 and 4. Row 4 gets a year, a month and an
// amount but no institution, which is why the close is followed by an alert answer: button 2
// deletes it and leaves.
TEST_F(EntryRunTest, CompleteRunThroughChoosersAndTypedAmounts) {
  fill("FACT.DB", {row(2024, 3, 1, 2, "МО-2", "220", "221", 10, "50")});
  answer({go(2),
          edit("YEAR"), {{"GOD", 2024}},
          edit("MONTH"), {{"MES", 3}},
          edit("BILL"), {{"SMENU", 2}},
          edit("ORG"), {{"SMENU", 1}},
          edit("MO"), {{"SMENU", 1}},
          edit("RAZDEL"), {{"SMENU", 1}},
          edit("KOD"), {{"SMENU", 1}},
          edit("PODKOD"), {{"SMENU", 1}},
          edit("STATN"), {{"SMENU", 2}},
          set("SUMMA", "1234,56"),
          go(3),
          edit("YEAR"), {{"GOD", 2024}},
          edit("MONTH"), {{"MES", 1}},
          edit("BILL"), {{"SMENU", 1}},
          edit("ORG"), {{"SMENU", 1}},
          edit("KOD"), {{"SMENU", 3}},
          set("SUMMA", "10.5"),
          go(4),  // no institution: dropped at the end, once the user agrees
          edit("YEAR"), {{"GOD", 2024}},
          edit("MONTH"), {{"MES", 2}},
          set("SUMMA", "77"),
          close(), {{"ALERTBOX", 2}}});
  run("VVOD", 1);

  // The rows come back in sorted order, not in the order typed. January, typed second, is first;
  // the two March rows follow by source, so the existing row with source 1 stands before the first
  // typed row with source 2.
  auto rows = read("FACT.DB");
  ASSERT_EQ(rows.size(), 3u);
  // Choice 3 in the article list is 290. The journal, КБК, subarticle and expense choosers were
  // not opened for this row, so those fields stay empty although the row typed before it had them
  // filled.
  EXPECT_EQ(rows[0], (Row{{"YEAR", "2024"}, {"MONTH", "1"}, {"BILL", "1"}, {"ORG", "1"}, {"MO", ""}, {"RAZDEL", ""},
                          {"KOD", "290"}, {"PODKOD", ""}, {"STATN", ""}, {"SUMMA", "10.50"}}));
  EXPECT_EQ(rows[1], (Row{{"YEAR", "2024"}, {"MONTH", "3"}, {"BILL", "1"}, {"ORG", "2"}, {"MO", "МО-2"},
                          {"RAZDEL", kRazdel}, {"KOD", "220"}, {"PODKOD", "221"}, {"STATN", "10"}, {"SUMMA", "50.00"}}));
  EXPECT_EQ(rows[2], (Row{{"YEAR", "2024"}, {"MONTH", "3"}, {"BILL", "2"}, {"ORG", "1"}, {"MO", "МО-1"},
                          {"RAZDEL", kRazdel}, {"KOD", "210"}, {"PODKOD", "211"}, {"STATN", "2"},
                          {"SUMMA", "1234.56"}}));
  // Compared byte for byte, so a difference in header or record order would fail even where the
  // rows read the same.
  EXPECT_EQ(readFile(db("FACT.DB")), readFile(db("FACT.DBK")));

  json mbrow = lastCall("MBROW");
  EXPECT_EQ(mbrow.at("title"), "Ввод фактических расходов");
  EXPECT_EQ(mbrow.at("search"), "код, наименование, сумма") << "the records have sums to find";
  EXPECT_EQ(mbrow.at("recno"), 1) << "opens on the last existing row";
  EXPECT_EQ(mbrow.at("panelLines"), 7);
  EXPECT_EQ(mbrow.at("frozen"), 5);
  EXPECT_EQ(mbrow.at("commands"), json::parse(R"j([{"text":"Внесение заключительной записи","name":"AaddEndRec"}])j"));
  // The last value of each column tells whether it has an action. The nine code columns have one
  // and are filled through choosers; the amount has none and is typed straight into the cell.
  EXPECT_EQ(columnsOf(mbrow), json::parse(R"j([
    ["Год","YEAR",4,true], ["Месяц","MONTH",6,true], ["Источник финансирования","BILL",19,true],
    ["Учреждение","ORG",10,true], ["Журнал операций","MO",12,true], ["КБК","RAZDEL",15,true],
    ["Статья","KOD",7,true], ["Подстатья","PODKOD",9,true], ["Расход учреждения по подстатье","STATN",23,true],
    ["Сумма","SUMMA",12,false]])j"));
  // Two pairs: one around the opening, one around the closing. A missing <off> would mean a wait
  // message left on the screen.
  EXPECT_EQ(processTexts(calls("PROCESS")),
            (std::vector<std::string>{"Подождите, пожалуйста...", "<off>", "Закрытие БД...", "<off>"}));
  EXPECT_TRUE(calls("ERRORBOX").empty());

  // The lists as offered: source, institution, journal, КБК and article lists are the
  // books (КБК and article with their missing-code entries); the second row's lists
  // start where the first row's choices left them.
  auto smenu = calls("SMENU");
  // Seven lists for the first typed row and three for the second. Year and month are answered
  // through GOD and MES, so they add nothing here, and the third row opened no list.
  ASSERT_EQ(smenu.size(), 10u);
  EXPECT_EQ(smenu[0].at("list"), json::array({padU(" 1 Бюджет города", 33), padU(" 2 Платные услуги", 33)}));
  EXPECT_EQ(smenu[1].at("list"), json::array({padU("  1 Школа №1", 19), padU("  2 Детский сад №5", 19)}));
  EXPECT_EQ(smenu[2].at("list"), json::array({padU("МО-1", 10), padU("МО-2", 10)}));
  // The missing-code entry has 18 blanks where the code and the space after it would stand, so its
  // name lines up with the others.
  EXPECT_EQ(smenu[3].at("list"),
            json::array({kRazdel + " " + padU("Общее образование", 45), padU("", 18) + padU("КБК отсутствует", 45)}));
  EXPECT_EQ(smenu[4].at("list"),
            json::array({padU("210 Оплата труда и начисления", 49), padU("220 Оплата работ, услуг", 49),
                         padU("290 Прочие расходы", 49), padU("    Статья отсутствует", 49)}));
  // The first seven zeros are lists opened with no earlier choice. The last three are source,
  // institution and article for the second row, starting at 2, 1 and 1, the entries picked for the
  // first row.
  std::vector<int> starts;
  for (const auto& c : smenu) starts.push_back(c.at("start").get<int>());
  EXPECT_EQ(starts, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 2, 1, 1}));
  // Each list is titled by the book it offers.
  std::vector<std::string> titles;
  for (const auto& c : smenu) titles.push_back(c.at("title"));
  EXPECT_EQ(titles, (std::vector<std::string>{"Выбор источника финансирования", "Выбор учреждения",
                                              "Выбор журнала операций", "Выбор КБК", "Выбор статьи", "Выбор подстатьи",
                                              "Выбор расхода учреждения по подстатье", "Выбор источника финансирования",
                                              "Выбор учреждения", "Выбор статьи"}));
}

// The browse needs a row to stand on, so even a table without records opens on row 1, a blank one.
// That row gives an empty panel and goes at the close without a question, and the sorted copy is
// written even though it holds no rows.
TEST_F(EntryRunTest, EmptyTableOpensOnFirstBlankRowAndClosesEmpty) {
  answer({panel(), close()});
  run("VVOD", 1);
  EXPECT_EQ(lastCall("MBROW").at("recno"), 1);
  EXPECT_EQ(panels(), std::vector<std::string>{""});
  EXPECT_TRUE(read("FACT.DB").empty());
  ASSERT_TRUE(fs::exists(db("FACT.DBK")));
  EXPECT_TRUE(read("FACT.DBK").empty());
}

// The amounts number the rows as filled, so the result reads as a permutation. Row 2 leads by year
// and 6 by month; 4 follows with source 0, then 5 because a blank journal sorts before МО-1, even
// with article 220 against 210. Rows 3 and 1 differ only in the last code, 0 before 1.
TEST_F(EntryRunTest, ExistingRowsComeBackSortedOnTheEightKeys) {
  fill("FACT.DB", {row(2024, 2, 1, 1, "МО-1", "210", "211", 1, "1"), row(2023, 12, 1, 1, "МО-1", "210", "211", 1, "2"),
                   row(2024, 2, 1, 1, "МО-1", "210", "211", 0, "3"), row(2024, 2, 0, 2, "МО-1", "210", "211", 1, "4"),
                   row(2024, 2, 1, 1, "", "220", "221", 10, "5"), row(2024, 1, 2, 1, "МО-2", "210", "212", 2, "6")});
  answer({close()});
  run("VVOD", 1);
  // The sort belongs to the closing, so the browse still sees the stored order and opens on the
  // sixth row as filled.
  EXPECT_EQ(lastCall("MBROW").at("recno"), 6);
  std::vector<std::string> order;
  for (auto& r : read("FACT.DB")) order.push_back(r["SUMMA"]);
  EXPECT_EQ(order, (std::vector<std::string>{"2.00", "6.00", "4.00", "5.00", "3.00", "1.00"}));
  EXPECT_EQ(readFile(db("FACT.DB")), readFile(db("FACT.DBK")));
}

// Rows that the closing would delete although something was typed into them: the user
// is asked first; untouched blank rows never ask.
TEST_F(EntryRunTest, UntouchedBlankRowsGoWithoutAQuestion) {
  fill("FACT.DB", {row(2024, 3, 1, 2, "МО-1", "210", "211", 1, "100")});
  // Moving to row 20 and showing its panel types nothing, so standing on a blank row must not make
  // it count as one with data.
  answer({go(20), panel(), close()});
  run("VVOD", 1);
  EXPECT_TRUE(calls("ALERTBOX").empty());
  EXPECT_EQ(read("FACT.DB").size(), 1u);
}

// Rows 5 and 3 receive data, in that order, and the blank rows around them do not count. The first
// two closes are turned back by button 1 and by 0; in between nothing is deleted, so the row
// numbers hold. Completing row 3 lowers the count from 2 to 1, and the last answer deletes row 5.
TEST_F(EntryRunTest, RowsWithDataButNoInstitutionAskBeforeTheyGo) {
  fill("FACT.DB", {row(2024, 3, 1, 2, "МО-1", "210", "211", 1, "100")});
  answer({go(5), set("SUMMA", "12,50"), go(3), edit("KOD"), {{"SMENU", 1}}, go(9), close(),
          // Back to the entry: the browse opens again on the first such row.
          {{"ALERTBOX", 1}}, close(),
          // Closing the question is going back as well.
          {{"ALERTBOX", 0}}, go(3), edit("YEAR"), {{"GOD", 2024}}, edit("MONTH"), {{"MES", 4}}, edit("ORG"),
          {{"SMENU", 1}}, close(),
          // One row left with an amount: deleted when the user says so.
          {{"ALERTBOX", 2}}});
  run("VVOD", 1);
  auto asked = calls("ALERTBOX");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0]["title"], "Незаполненные строки");
  EXPECT_EQ(asked[0]["lines"], json::array({"Строк без года, месяца или учреждения, но с введенными данными: 2.",
                                            "При выходе такие строки удаляются вместе с введенными в них данными."}));
  EXPECT_EQ(asked[0]["buttons"], json::array({"Вернуться к вводу", "Удалить и выйти"}));
  EXPECT_EQ(asked[2]["lines"][0], "Строк без года, месяца или учреждения, но с введенными данными: 1.");
  auto browses = calls("MBROW");
  ASSERT_EQ(browses.size(), 3u);
  // The lowest such row is chosen, not the one typed first: row 5 got its amount before row 3 got
  // its article.
  EXPECT_EQ(browses[1]["recno"], 3);
  EXPECT_EQ(browses[2]["recno"], 3);
  auto rows = read("FACT.DB");
  ASSERT_EQ(rows.size(), 2u) << "the completed row stays, the row with only an amount goes";
  EXPECT_EQ(rows[1]["MONTH"], "4");
  EXPECT_EQ(rows[1]["KOD"], "210");
}

// One change to an otherwise complete row and whether that row outlives the closing. The text in
// what also becomes the test's name.
struct Removal {
  const char* what;
  Row changes;
  bool kept;
};

class IncompleteRowTest : public EntryTest, public ::testing::WithParamInterface<Removal> {};

// Year, month and institution decide alone: a row without source, journal, codes or amount stays.
// The copy must have as many rows as the table, also when the only row is deleted and both end up
// empty.
TEST_P(IncompleteRowTest, OnlyRowsWithYearMonthAndInstitutionSurvive) {
  Row r = row(2024, 3, 1, 2, "МО-1", "210", "211", 1, "100");
  for (const auto& [f, v] : GetParam().changes) r[f] = v;
  fill("FACT.DB", {r});
  // The close is queued for every case, and the alert answer is added behind it only where the row
  // will go. A row that stays must not raise the question.
  answer({close()});
  // A row about to go with data in it: the user confirms the deletion.
  if (!GetParam().kept) answer({{"ALERTBOX", 2}});
  run("VVOD", 1);
  auto rows = read("FACT.DB");
  ASSERT_EQ(rows.size(), GetParam().kept ? 1u : 0u);
  if (GetParam().kept) EXPECT_EQ(rows[0]["KOD"], r["KOD"]);
  EXPECT_EQ(read("FACT.DBK").size(), rows.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, IncompleteRowTest,
                         ::testing::Values(Removal{"complete", {}, true},
                                           Removal{"no year", {{"YEAR", "0"}}, false},
                                           Removal{"no month", {{"MONTH", "0"}}, false},
                                           Removal{"no institution, amount kept", {{"ORG", "0"}}, false},
                                           Removal{"no source", {{"BILL", "0"}}, true},
                                           Removal{"no journal", {{"MO", ""}}, true},
                                           Removal{"no codes", {{"RAZDEL", ""}, {"KOD", ""}, {"PODKOD", ""},
                                                                {"STATN", "0"}}, true},
                                           Removal{"no amount", {{"SUMMA", "0"}}, true}),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "no year" becomes no_year. The cast is needed because isalnum is
                           // undefined for a negative char.
                           std::string n = info.param.what;
                           for (auto& c : n) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// The plan table has three amounts where the actual expenses have one. Row 2 is blank, and
// deleting it by hand still asks; that is the single alert expected, since the closing finds no
// incomplete row with data. A comma and a point are both taken as the decimal mark, and amounts
// are stored with two decimals.
TEST_F(EntryRunTest, PlanAmountsHaveThreeAmountColumnsAndNoClosingEntryCommand) {
  Row r = row(2024, 1, 1, 1, "МО-1", "210", "211", 1, "0");
  r.erase("SUMMA");
  fill("LIMIT.DB", {r});
  answer({go(1), set("SUMMA2", "1000"), set("SUMMA", "800,5"), set("SUMMA1", "-12.3"), go(2),
          {{"browse", "delete"}}, {{"ALERTBOX", 2}}, close()});
  run("VVOD", 2);
  json mbrow = lastCall("MBROW");
  EXPECT_EQ(mbrow.at("title"), "Ввод данных по смете, ассигнований (ЛБО), кассовых расходов");
  EXPECT_EQ(mbrow.at("commands"), json::array());
  json cols = columnsOf(mbrow);
  // The nine code columns and three amounts. The amounts start at index 9 in the order SUMMA2,
  // SUMMA, SUMMA1, which is not the order of their names.
  ASSERT_EQ(cols.size(), 12u);
  EXPECT_EQ(cols[9], json::parse(R"j(["Утверждено по смете","SUMMA2",15,false])j"));
  EXPECT_EQ(cols[10], json::parse(R"j(["Ассигнования (ЛБО)","SUMMA",14,false])j"));
  EXPECT_EQ(cols[11], json::parse(R"j(["Кассовые расходы","SUMMA1",14,false])j"));
  ASSERT_EQ(calls("ALERTBOX").size(), 1u) << "deletion asks in the plan entry too";
  auto rows = read("LIMIT.DB");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["SUMMA2"], "1000.00");
  EXPECT_EQ(rows[0]["SUMMA"], "800.50");
  EXPECT_EQ(rows[0]["SUMMA1"], "-12.30");
  EXPECT_EQ(readFile(db("LIMIT.DB")), readFile(db("LIMIT.DBK")));
  // Only the table that was entered gets a sorted copy.
  EXPECT_FALSE(fs::exists(db("FACT.DBK")));
}

// An empty КБК book does not stop the run, it only takes the column away: ten columns become nine
// and the article moves up to index 5. The book is opened exclusively and released within its own
// block, before the run needs it.
TEST_F(EntryRunTest, NoKbkColumnWhenTheBookIsEmpty) {
  { Table::open(db("RAZDEL.DB"), OpenMode::Exclusive)->zap(); }
  fill("FACT.DB", {row(2024, 3, 1, 1, "МО-1", "210", "211", 1, "5")});
  answer({panel(), close()});
  run("VVOD", 1);
  json cols = columnsOf(lastCall("MBROW"));
  ASSERT_EQ(cols.size(), 9u);
  EXPECT_EQ(cols[5], json::parse(R"j(["Статья","KOD",7,true])j"));
  EXPECT_EQ(cols[8], json::parse(R"j(["Сумма","SUMMA",12,false])j"));
  // The list still holds its missing-code entry, so the panel keeps its КБК line.
  ASSERT_EQ(panels().size(), 1u);
  EXPECT_NE(panels()[0].find("\r\nКБК: НЕТ ТАКОГО КБК В СПРАВОЧНИКЕ \"БЮДЖЕТНАЯ КЛАССИФИКАЦИЯ РФ\"!\r\nСТАТЬЯ: "),
            std::string::npos);
}

class MissingBookTest : public EntryTest, public ::testing::WithParamInterface<const char*> {};

// No answers are queued, because the run must end at the error box. The absence of PROCESS calls
// shows that it stops even before the first wait message.
TEST_P(MissingBookTest, EmptyRequiredBookStopsBeforeAnythingOpens) {
  fill("FACT.DB", {row(2024, 3, 1, 1, "МО-1", "210", "211", 1, "5")});
  { Table::open(db(GetParam()), OpenMode::Exclusive)->zap(); }
  run("VVOD", 1);
  auto errors = calls("ERRORBOX");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].at("lines"), json::array({"Введите справочники!"}));
  EXPECT_TRUE(calls("PROCESS").empty());
  EXPECT_TRUE(calls("MBROW").empty());
  EXPECT_EQ(read("FACT.DB").size(), 1u);
  EXPECT_FALSE(fs::exists(db("FACT.DBK")));
}

// Each of these books is emptied in turn with the others left filled. RAZDEL.DB is not among them,
// since the run goes on without it.
INSTANTIATE_TEST_SUITE_P(Books, MissingBookTest,
                         ::testing::Values("KOD.DB", "PODKOD.DB", "STAT.DB", "SCET.DB", "UCH.DB", "MO.DB"),
                         [](const auto& info) {
                           std::string n = info.param;
                           // Cuts the name at the point, which a test name cannot contain: KOD.DB
                           // gives KOD.
                           return n.substr(0, n.find('.'));
                         });

// The run needs the table exclusively, so even a shared handle elsewhere turns it away. The
// opening message must still be taken down, and no closing message may appear.
TEST_F(EntryRunTest, LockedTableEndsTheRunAndLeavesItUntouched) {
  fill("FACT.DB", {row(2024, 3, 1, 1, "МО-1", "210", "211", 1, "5")});
  std::string before = readFile(db("FACT.DB"));
  {
    // The handle has to live until the run returns; its block ends before the file is read again
    // for the comparison.
    auto other = Table::open(db("FACT.DB"), OpenMode::Shared);  // another workstation reporting
    run("VVOD", 1);
  }
  EXPECT_EQ(calls("ERRORBOX").size(), 1u) << "the opening call tells the user";
  EXPECT_TRUE(calls("MBROW").empty());
  EXPECT_EQ(processTexts(calls("PROCESS")), (std::vector<std::string>{"Подождите, пожалуйста...", "<off>"}));
  EXPECT_EQ(readFile(db("FACT.DB")), before);
  EXPECT_FALSE(fs::exists(db("FACT.DBK")));
}

// One value typed into one cell. The table also selects the run, and message is compared only
// where it is given; other refusals need just a text that is not empty.
struct Typed {
  const char* table;
  const char* field;
  const char* value;
  const char* stored;  // nullptr: refused, the earlier value stays
  const char* message = nullptr;  // the refusal's exact text, where it matters
};

class TypedAmountTest : public EntryTest, public ::testing::WithParamInterface<Typed> {};

// The amounts start at 50, so a refusal shows as 50.00 still standing and cannot be mistaken for a
// cleared cell. An accepted value must raise no error box, a refused one exactly one.
TEST_P(TypedAmountTest, AmountIsWrittenOnlyWhenItIsANumberThatFits) {
  const Typed& c = GetParam();
  bool fact = std::string(c.table) == "FACT.DB";
  Row r = row(2024, 3, 1, 1, "МО-1", "210", "211", 1, "50");
  // The plan table has two more amount columns, which need the same starting value.
  if (!fact) {
    r["SUMMA2"] = "50";
    r["SUMMA1"] = "50";
  }
  fill(c.table, {r});
  answer({go(1), set(c.field, c.value), close()});
  run("VVOD", fact ? 1 : 2);
  auto rows = read(c.table);
  ASSERT_EQ(rows.size(), 1u);
  auto errors = calls("ERRORBOX");
  if (c.stored) {
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(rows[0][c.field], c.stored);
  } else {
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].at("lines").at(0).get<std::string>().empty());
    if (c.message) EXPECT_EQ(errors[0].at("lines").at(0).get<std::string>(), c.message);
    // The year column is filled by a chooser, so typing 2023 into it is refused like a bad amount,
    // and 2024 stays.
    EXPECT_EQ(rows[0][c.field], std::string(c.field) == "YEAR" ? "2024" : "50.00");
  }
}

// The limits follow from the column widths, with the point, two decimals and any minus counted.
// SUMMA in FACT.DB has 12 places: 999999999.99 fills them, and a minus costs a digit, so the
// lowest is -99999999.99. In LIMIT.DB 123456789012.34 takes 15 places, which fits SUMMA2 but not
// SUMMA with its 14. An empty text counts as zero, while a third decimal or an exponent is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedAmountTest,
    ::testing::Values(Typed{"FACT.DB", "SUMMA", "12,5", "12.50"}, Typed{"FACT.DB", "SUMMA", " 999999999.99 ", "999999999.99"},
                      Typed{"FACT.DB", "SUMMA", "-3", "-3.00"}, Typed{"FACT.DB", "SUMMA", "", "0.00"},
                      Typed{"FACT.DB", "SUMMA", "abc", nullptr}, Typed{"FACT.DB", "SUMMA", "12a", nullptr},
                      Typed{"FACT.DB", "SUMMA", "1000000000", nullptr,
                            "Число 1000000000 не помещается в колонку \"Сумма\": наибольшее значение 999 999 999,99!"},
                      Typed{"FACT.DB", "SUMMA", "-100000000", nullptr,
                            "Число -100000000 не помещается в колонку \"Сумма\": наименьшее значение -99 999 999,99!"},
                      Typed{"FACT.DB", "SUMMA", "1.234", nullptr},
                      Typed{"FACT.DB", "SUMMA", "1.2.3", nullptr}, Typed{"FACT.DB", "YEAR", "2023", nullptr},
                      Typed{"LIMIT.DB", "SUMMA2", "123456789012.34", "123456789012.34"},
                      Typed{"LIMIT.DB", "SUMMA", "123456789012.34", nullptr,
                            "Число 123456789012.34 не помещается в колонку \"Ассигнования (ЛБО)\": наибольшее значение "
                            "99 999 999 999,99!"},
                      Typed{"LIMIT.DB", "SUMMA", "12345678901.34", "12345678901.34"},
                      Typed{"LIMIT.DB", "SUMMA1", "1e5", nullptr}, Typed{"LIMIT.DB", "SUMMA1", "7,05", "7.05"}),
    [](const auto& info) {
      // FACT_SUMMA_12_5: the table, the field and what was typed, in letters and digits.
      std::string table = info.param.table;
      // Blanks are dropped and a minus is spelled out, so "-3" gives minus3 and " 999999999.99 "
      // gives 999999999_99.
      std::string typed;
      for (char ch : std::string(info.param.value)) {
        if (ch == ' ') continue;
        if (ch == '-') typed += "minus";
        else typed += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      }
      // An empty value would leave the name ending in a bare underscore, so it is written as
      // empty: FACT_SUMMA_empty.
      return table.substr(0, table.find('.')) + "_" + info.param.field + "_" + (typed.empty() ? "empty" : typed);
    });

}  // namespace
