// The data check through the routine PROVERKA: which records it lists, with which
// texts and numbers, its report, its messages, and the way to the entry run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "platform/dbf_table.h"
#include "platform/scan_parts.h"
#include "support/sheet_check.h"

namespace fs = std::filesystem;
using namespace zatrax::test;
using zatrax::platform::fromCp866;
using zatrax::platform::OpenMode;
using zatrax::platform::Table;
using zatrax::platform::toCp866;

namespace {

// Fills the tables and books with known records, runs PROVERKA with queued answers and reads the
// recorded calls back. The text report and the choice list pass through one parser into Listed
// values, so both can be held against a single expected list. Other tests follow the same data
// into a spreadsheet, into the report by groups and into the entry run opened from the list. The
// answers must be queued before the run and in the order the dialogs appear, and a table opened by
// a test must be closed before the run unless the test is about a held table.
const std::string kNoErrors = "Ошибок в данных не найдено";
const std::string kPlanTitle = "Ввод данных по смете, ассигнований (ЛБО), кассовых расходов";

// A listed record as the report and the list show it: table, number, problems.
struct Listed {
  std::string table;
  int recno;
  std::string problems;
  // Equality covers the three fields, so whole vectors can be compared; the stream operator below
  // lets a failed comparison print readable records.
  friend bool operator==(const Listed&, const Listed&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Listed& l) {
    return os << l.table << " " << l.recno << ": " << l.problems;
  }
};

// The record lines of a report or list: table name and number at the start, the
// problems from column 75 (columns counted in CP866 characters).
std::vector<Listed> listed(const std::vector<std::string>& lines) {
  std::vector<Listed> out;
  for (const auto& l : lines) {
    // In CP866 a character is one byte, so byte offsets are columns. In UTF-8 a Cyrillic journal
    // name such as "МО-1" would take more bytes and shift what follows it.
    std::string b = toCp866(l);
    // Headings, rules and count lines do not start with a table name and a blank, so they fall out
    // here and the caller can pass a whole report.
    if (b.rfind("FACT.DB ", 0) != 0 && b.rfind("LIMIT.DB ", 0) != 0) continue;
    // The number is right-aligned in columns 8 to 15: "FACT.DB        5" has its 5 in column 15,
    // and stoi skips the blanks before it. The problems go back to UTF-8 to match the literals of
    // the tests.
    out.push_back({b.substr(0, b.find(' ')), std::stoi(b.substr(8, 8)), fromCp866(b.substr(75))});
  }
  return out;
}

std::vector<std::string> listOf(const json& smenu) {
  std::vector<std::string> out;
  for (const auto& l : smenu.at("list")) out.push_back(l.get<std::string>());
  return out;
}

// A count line of the report: the text from column 1, the number ending at column 65.
std::string countLine(const std::string& text, int n) {
  std::string num = std::to_string(n);
  // The number is right-aligned in 8 characters after the 58 of the text: 16 becomes six blanks
  // and "16", which fills columns 58 to 65.
  return padU(" " + text, 58) + std::string(8 - num.size(), ' ') + num;
}

// Maps each file name to its whole content, so two equal maps mean that no file was changed, added
// or removed in between.
std::map<std::string, std::string> dbFiles(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = readFile(e.path());
  return out;
}

class DataCheckTest : public CheckTest {
 protected:
  // One record of each kind of problem, records with several, and clean ones
  // (the closing entry, a blank sub-article with expense item 0, a plan record with
  // only one amount).
  void fillProblems() {
    Row ok = clean();
    // The number after each row is its record number, which the expected list repeats; a row put
    // in the middle would shift those after it. One change can cause two problems: in row 10
    // article 999 is unknown, and sub-article 211 no longer belongs to the record's article. Row
    // 18 blanks the sub-article too, so only the missing article is left.
    fill("FACT.DB", {ok,                                                   // 1
                     with(ok, {{"YEAR", "0"}}),                            // 2 period
                     with(ok, {{"MONTH", "13"}}),                          // 3 period
                     with(ok, {{"BILL", "7"}}),                            // 4 source
                     with(ok, {{"ORG", "9"}}),                             // 5 institution
                     with(ok, {{"MO", "МО-9"}}),                           // 6 journal
                     with(ok, {{"MO", "ЗАК/ЗП"}}),                         // 7 clean
                     with(ok, {{"RAZDEL", ""}}),                           // 8 blank КБК
                     with(ok, {{"RAZDEL", "07024219900009999"}}),          // 9 unknown КБК
                     with(ok, {{"KOD", "999"}}),                           // 10 article, sub-article of another
                     with(ok, {{"PODKOD", "299"}}),                        // 11 sub-article, expense of another
                     with(ok, {{"KOD", "220"}}),                           // 12 sub-article of another article
                     with(ok, {{"STATN", "77"}}),                          // 13 expense item
                     with(ok, {{"PODKOD", "212"}}),                        // 14 expense of another sub-article
                     with(ok, {{"SUMMA", "0"}}),                           // 15 zero amount
                     with(ok, {{"PODKOD", ""}, {"STATN", "0"}}),           // 16 clean
                     with(ok, {{"BILL", "0"}, {"ORG", "0"}, {"SUMMA", "0"}}),  // 17 three at once
                     with(ok, {{"KOD", ""}, {"PODKOD", ""}, {"STATN", "0"}})});  // 18 blank article
    // A plan amount counts as zero only when the three are zero together: row 1 has only the first
    // amount and row 3 only the last, and both are clean, while row 2 has none.
    fill("LIMIT.DB", {planRow(2024, 3, 1, 1, "МО-1", "210", "211", 1, "500", "0", "0"),  // 1 clean
                      planRow(2024, 3, 1, 1, "", "210", "211", 1, "0", "0", "0"),        // 2 journal, zero
                      planRow(2024, 4, 2, 2, "МО-2", "220", "221", 10, "0", "0", "7")});  // 3 clean
  }
};

TEST_F(DataCheckTest, ListsExactlyTheRecordsWithProblemsEachWithAllOfItsProblems) {
  fillProblems();
  // Taken after the filling and before the run, so a difference at the end can come only from the
  // check itself.
  auto before = dbFiles(ctx->pathDb());
  // Zero leaves the list without choosing a record; a number from 1 up would open the entry run.
  answer({{{"SMENU", 0}}});
  run("PROVERKA");

  // Records come in table order, FACT.DB before LIMIT.DB, and the problems of one record are
  // joined by "; ". Clean records 1, 7 and 16 of FACT.DB and 1 and 3 of LIMIT.DB must not appear.
  const std::vector<Listed> expected = {
      {"FACT.DB", 2, "Неверный год или месяц"},
      {"FACT.DB", 3, "Неверный год или месяц"},
      {"FACT.DB", 4, "Нет источника финансирования в справочнике"},
      {"FACT.DB", 5, "Нет учреждения в справочнике"},
      {"FACT.DB", 6, "Нет журнала операций в справочнике"},
      {"FACT.DB", 8, "Не указан КБК"},
      {"FACT.DB", 9, "Нет КБК в справочнике"},
      {"FACT.DB", 10, "Нет статьи в справочнике; Подстатья относится к другой статье"},
      {"FACT.DB", 11, "Нет подстатьи в справочнике; Расход относится к другой подстатье"},
      {"FACT.DB", 12, "Подстатья относится к другой статье"},
      {"FACT.DB", 13, "Нет расхода учреждения в справочнике"},
      {"FACT.DB", 14, "Расход относится к другой подстатье"},
      {"FACT.DB", 15, "Нулевая сумма"},
      {"FACT.DB", 17, "Нет источника финансирования в справочнике; Нет учреждения в справочнике; Нулевая сумма"},
      {"FACT.DB", 18, "Нет статьи в справочнике"},
      {"LIMIT.DB", 2, "Нет журнала операций в справочнике; Нулевая сумма"},
  };
  auto report = reportLines();
  EXPECT_EQ(listed(report), expected);
  ASSERT_EQ(calls("SMENU").size(), 1u);
  json smenu = calls("SMENU")[0];
  EXPECT_EQ(listed(listOf(smenu)), expected);
  EXPECT_EQ(smenu.at("title"), "Записи с ошибками (Enter - исправление записи)");

  // The whole line of one record: its period and codes as stored.
  EXPECT_EQ(listOf(smenu)[3],
            "FACT.DB        5 03.2024  1   9 МО-1       07024219900001225 210 211    1  Нет учреждения в справочнике");
  // The year 0 is shown as 0000, so the period keeps its width and the columns after it stay in
  // place.
  EXPECT_EQ(listOf(smenu)[0].substr(0, 24), "FACT.DB        2 03.0000");
  EXPECT_EQ(listOf(smenu)[15].substr(0, 24), "LIMIT.DB       2 03.2024");

  ASSERT_GE(report.size(), 8u);
  EXPECT_EQ(report[1], "     ПРОВЕРКА ДАННЫХ");
  EXPECT_EQ(report[2], "     ДАТА ПРОВЕРКИ: 15.03.2024  10:30:00");
  EXPECT_EQ(report[3], "     ПРОВЕРЕНЫ ТАБЛИЦЫ: FACT.DB (ЗАПИСЕЙ: 18), LIMIT.DB (ЗАПИСЕЙ: 3)");
  EXPECT_EQ(report[4], "");
  EXPECT_EQ(report[5], std::string(132, '-'));
  EXPECT_EQ(report[6],
            "Таблица   Запись Период  Ис Учр Журнал     КБК               Ст. Пст Расх  Ошибки");
  EXPECT_EQ(report[7], std::string(132, '-'));
  // The lines by kind count problems, while the last count is of records. The kinds add up to 21
  // but the total is 16, because records 10 and 11 of FACT.DB and record 2 of LIMIT.DB have two
  // problems each and record 17 has three.
  const std::vector<std::string> counts = {
      std::string(132, '-'),
      " ЗАПИСЕЙ С ОШИБКАМИ ПО ВИДАМ:",
      countLine("    Неверный год или месяц", 2),
      countLine("    Нет источника финансирования в справочнике", 2),
      countLine("    Нет учреждения в справочнике", 2),
      countLine("    Нет журнала операций в справочнике", 2),
      countLine("    Не указан КБК", 1),
      countLine("    Нет КБК в справочнике", 1),
      countLine("    Нет статьи в справочнике", 2),
      countLine("    Нет подстатьи в справочнике", 1),
      countLine("    Подстатья относится к другой статье", 2),
      countLine("    Нет расхода учреждения в справочнике", 1),
      countLine("    Расход относится к другой подстатье", 2),
      countLine("    Нулевая сумма", 3),
      std::string(132, '-'),
      countLine("ВСЕГО ЗАПИСЕЙ С ОШИБКАМИ:", 16),
      std::string(132, '-'),
  };
  // The exact size rules out stray lines between the parts: 8 heading lines, 16 records and 17
  // lines of counts make 41.
  ASSERT_EQ(report.size(), 8 + expected.size() + counts.size());
  EXPECT_EQ(std::vector<std::string>(report.begin() + 8 + static_cast<long>(expected.size()), report.end()), counts);

  // Read only: every table as it was; the wait window shown once and removed; TEMP clean.
  EXPECT_EQ(dbFiles(ctx->pathDb()), before);
  auto process = calls("PROCESS");
  ASSERT_EQ(process.size(), 2u);
  EXPECT_EQ(process[0].at("text"), "Подождите, пожалуйста...");
  EXPECT_EQ(process[1].at("text"), false);
  EXPECT_TRUE(calls("ERRORBOX").empty());
  EXPECT_TRUE(calls("WIND_").empty());
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(DataCheckTest, TheResultAsASpreadsheetHasEachPartOfARecordInACellOfItsOwn) {
  fillProblems();
  const fs::path file = dir / "check.xlsx";
  // The first answer goes to the report window and has it write the workbook to this path; the
  // second closes the list that follows.
  answer({{{"XLSX", file.string()}}, {{"SMENU", 0}}});
  run("PROVERKA");
  ASSERT_EQ(calls("TXTVIEW").size(), 1u);
  EXPECT_EQ(calls("TXTVIEW")[0].at("xlsx"), file.string());
  json book = readXlsx(file);
  ASSERT_FALSE(book.is_null());
  EXPECT_EQ(book.at("title"), "Проверка данных 2024-03-15");
  // Rows by their first cell; record numbers and counts are numbers, not texts.
  std::vector<std::vector<json>> rows;
  for (const auto& r : book.at("sheets")[0].at("rows")) {
    std::vector<json> cells;
    for (const auto& c : r.at("cells")) cells.push_back(c);
    rows.push_back(cells);
  }
  // Finds a row by its first cell and a numeric second cell. A record number stored as text fails
  // the test of "numeric", so the search gives null and the assertion after it fails. The pointer
  // leads into rows, which must not change while it is in use.
  auto rowStarting = [&](const std::string& first, double second) -> const std::vector<json>* {
    for (const auto& r : rows)
      if (r.size() >= 2 && r[0].at("value") == first && r[1].at("numeric") == true && r[1].at("value") == second)
        return &r;
    return nullptr;
  };
  const auto* five = rowStarting("FACT.DB", 5);
  ASSERT_NE(five, nullptr);
  std::vector<json> values;
  for (const auto& c : *five) values.push_back(c.at("value"));
  // Source, institution and expense item are compared as numbers, but the article and sub-article
  // codes as texts: "210" must not turn into 210.
  EXPECT_EQ(values, (std::vector<json>{"FACT.DB", 5, "03.2024", 1, 9, "МО-1", "07024219900001225", "210", "211", 1,
                                       "Нет учреждения в справочнике"}));
  const auto* plan = rowStarting("LIMIT.DB", 2);
  ASSERT_NE(plan, nullptr);
  // However many problems a record has, they share the last cell.
  EXPECT_EQ(plan->back().at("value"), "Нет журнала операций в справочнике; Нулевая сумма");
  const auto* total = rowStarting("ВСЕГО ЗАПИСЕЙ С ОШИБКАМИ:", 16);
  ASSERT_NE(total, nullptr);
  EXPECT_EQ((*total)[0].at("bold"), true);
  // The cell holds the bare name of the problem, without the four blanks that indent it in the
  // text report.
  ASSERT_NE(rowStarting("Нулевая сумма", 3), nullptr);
  auto texts = sheetTexts(book);
  for (const char* t : {"ПРОВЕРКА ДАННЫХ", "ДАТА ПРОВЕРКИ: 15.03.2024  10:30:00", "Ошибки"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(DataCheckTest, CleanFolderGivesTheMessageAndNoReport) {
  fill("FACT.DB", {clean(), with(clean(), {{"MO", "ЗАК/ЗП"}}), with(clean(), {{"PODKOD", ""}, {"STATN", "0"}})});
  // Here the middle amount alone is set. With rows 1 and 3 of fillProblems, each of the three plan
  // amounts is thus shown to be enough by itself.
  fill("LIMIT.DB", {planRow(2024, 1, 2, 2, "МО-2", "220", "221", 10, "0", "1", "0")});
  auto before = dbFiles(ctx->pathDb());
  // No answer is queued, because a check that finds nothing shows neither the report nor the list.
  run("PROVERKA");
  ASSERT_EQ(calls("WIND_").size(), 1u);
  EXPECT_EQ(calls("WIND_")[0].at("text"), kNoErrors);
  EXPECT_TRUE(calls("TXTVIEW").empty());
  EXPECT_TRUE(calls("SMENU").empty());
  EXPECT_EQ(dbFiles(ctx->pathDb()), before);
}

TEST_F(DataCheckTest, EmptyTablesAndBooksFindNothing) {
  // The books are emptied through a temporary handle that ends with the statement, so the
  // exclusive hold is over before PROVERKA opens the book.
  for (const char* book : {"UCH.DB", "SCET.DB", "MO.DB", "RAZDEL.DB", "KOD.DB", "PODKOD.DB", "STAT.DB"})
    Table::open(db(book), OpenMode::Exclusive)->zap();
  run("PROVERKA");
  ASSERT_EQ(calls("WIND_").size(), 1u);
  EXPECT_EQ(calls("WIND_")[0].at("text"), kNoErrors);
}

TEST_F(DataCheckTest, WithoutKbkCodesKbkIsNotCheckedAndTheHeadingSaysSo) {
  Table::open(db("RAZDEL.DB"), OpenMode::Exclusive)->zap();
  // The first record has a blank КБК and the second an unknown one. Both would be listed if
  // RAZDEL.DB had codes; here only the zero amount of record 2 is left.
  fill("FACT.DB", {with(clean(), {{"RAZDEL", ""}}), with(clean(), {{"RAZDEL", "1"}, {"SUMMA", "0"}})});
  answer({{{"SMENU", 0}}});
  run("PROVERKA");
  auto report = reportLines();
  EXPECT_EQ(listed(report), (std::vector<Listed>{{"FACT.DB", 2, "Нулевая сумма"}}));
  ASSERT_GE(report.size(), 5u);
  // The notice stands at index 4, where a report without notices has its blank line.
  EXPECT_EQ(report[4], "     КБК НЕ ПРОВЕРЯЛИСЬ: СПРАВОЧНИК \"БЮДЖЕТНАЯ КЛАССИФИКАЦИЯ РФ\" ПУСТ");
  for (const auto& l : report) EXPECT_EQ(l.find("КБК в справочнике"), std::string::npos) << l;
}

// The list of records is headed like the report's columns, so that "1   5" reads as a
// source and an institution.
TEST_F(DataCheckTest, TheListOfRecordsHasTheReportsColumnTitles) {
  fill("FACT.DB", {with(clean(), {{"ORG", "9"}})});
  answer({{{"SMENU", 0}}});
  run("PROVERKA");
  auto list = calls("SMENU");
  ASSERT_EQ(list.size(), 1u);
  auto report = reportLines();
  // The title line is looked up by its first word and not by index, since notices about the books
  // are put above it.
  auto titles = std::find_if(report.begin(), report.end(), [](const std::string& l) { return l.rfind("Таблица", 0) == 0; });
  ASSERT_NE(titles, report.end());
  EXPECT_EQ(list[0]["header"], *titles);
  EXPECT_EQ(*titles, "Таблица   Запись Период  Ис Учр Журнал     КБК               Ст. Пст Расх  Ошибки");
}

// Institution and source numbers are positions the records and reports rely on: a
// number two records of the book share is reported, also when no record has a problem.
TEST_F(DataCheckTest, DuplicateNumbersInTheBooksAreReported) {
  // Each row is added to a book that already has the number: 2 belongs to "Детский сад №5" and 1
  // to "Бюджет города". The notice names both holders of a number, the earlier record first.
  fill("UCH.DB", {{{"NOM", "2"}, {"UCH", "Дом творчества"}}});
  fill("SCET.DB", {{{"NUMBER", "1"}, {"NAME", "Второй бюджет"}, {"KODVID", "1"}}});
  // The only expense is clean, so the report appears because of the notices alone. With no record
  // to choose there is no list, and the message that nothing was found must not appear either.
  fill("FACT.DB", {clean()});
  run("PROVERKA");
  auto report = reportLines();
  ASSERT_GE(report.size(), 6u);
  EXPECT_EQ(report[4], "     ПОВТОРЯЕТСЯ НОМЕР 2 В СПРАВОЧНИКЕ \"Учреждения\": \"Детский сад №5\", \"Дом творчества\"");
  EXPECT_EQ(report[5], "     ПОВТОРЯЕТСЯ НОМЕР 1 В СПРАВОЧНИКЕ \"Источники финансирования\": \"Бюджет города\", "
                       "\"Второй бюджет\"");
  EXPECT_TRUE(listed(report).empty());
  EXPECT_TRUE(calls("SMENU").empty()) << "no record to correct";
  EXPECT_TRUE(calls("WIND_").empty());
}

// With groups in use, the expenses of FACT.DB that the report by groups leaves out (an
// item without a group of GRUP.DB under the record's sub-article) are listed; its total
// is then what the check does not list, but for records without an item, which the
// entry and the check allow.
TEST_F(DataCheckTest, ExpensesWithoutGroupAreWhatTheReportByGroupsLeavesOut) {
  fill("GRUP.DB", {{{"NUMBER", "1"}, {"NAME", "Учебный процесс"}}, {{"NUMBER", "2"}, {"NAME", "Хозяйство"}}});
  // STAT.DB is emptied first because the items are entered again with groups; added to the old
  // ones, they would give the book two records for one item.
  Table::open(db("STAT.DB"), OpenMode::Exclusive)->zap();
  // Item 2 has group 0 and item 10 names group 5, which GRUP.DB lacks. Both count as being without
  // a group.
  fill("STAT.DB", {{{"STATN", "1"}, {"NAME", "Зарплата педагогов"}, {"PODKOD", "211"}, {"GRUP", "1"}},
                   {{"STATN", "2"}, {"NAME", "Зарплата прочего персонала"}, {"PODKOD", "211"}, {"GRUP", "0"}},
                   {{"STATN", "10"}, {"NAME", "Телефон"}, {"PODKOD", "221"}, {"GRUP", "5"}}});
  const Row ok = clean();
  // The amounts differ so that the total tells which records went into it: 100.00 is record 1
  // alone, while 120.00 would mean that record 2 was counted too. Record 5 has an item of another
  // sub-article and is listed for that only, not a second time for its group.
  fill("FACT.DB", {ok,                                                            // 1 group 1: shown
                   with(ok, {{"STATN", "2"}, {"SUMMA", "20"}}),                   // 2 group 0
                   with(ok, {{"KOD", "220"}, {"PODKOD", "221"}, {"STATN", "10"}, {"SUMMA", "3"}}),  // 3 no group 5
                   with(ok, {{"STATN", "0"}, {"SUMMA", "0.4"}}),                  // 4 no item: allowed
                   with(ok, {{"PODKOD", "212"}, {"SUMMA", "0.05"}})});            // 5 told otherwise
  fill("LIMIT.DB", {planRow(2024, 3, 1, 1, "МО-1", "210", "211", 2, "5", "0", "0")});  // plans have no groups
  answer({{{"SMENU", 0}}});
  run("PROVERKA");
  auto report = reportLines();
  EXPECT_EQ(listed(report), (std::vector<Listed>{{"FACT.DB", 2, "Расход без группы"},
                                                 {"FACT.DB", 3, "Расход без группы"},
                                                 {"FACT.DB", 5, "Расход относится к другой подстатье"}}));
  EXPECT_NE(std::find(report.begin(), report.end(), countLine("    Расход без группы", 2)), report.end());

  // reportLines() returns nothing unless there is exactly one TXTVIEW call, so the one made by the
  // check has to be dropped before the next report is run.
  lib.clearTranscript();
  answer({{{"XGET", {"2024", "1", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
          {{"XMENU", "all"}}});
  run("PRINT_FACTG");
  ASSERT_EQ(calls("TXTVIEW").size(), 1u) << json(calls("ERRORBOX")).dump();
  std::vector<std::string> total;  // the words of the line "ИТОГО" and its two amounts
  for (const auto& l : reportLines()) {
    std::istringstream words(l);
    // Splitting at blanks makes the comparison independent of the column widths of the report.
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    if (!w.empty() && w[0] == "ИТОГО") total = w;
  }
  // Only record 1 is in the total. Records 2, 3 and 5 are on the list of the check, and record 4,
  // without an item, is left out by the report though the check allows it.
  EXPECT_EQ(total, (std::vector<std::string>{"ИТОГО", "100.00", "100.00"}));
}

TEST_F(DataCheckTest, RecordNumbersCountADeletedRecordAsTheEntryRunDoes) {
  fill("FACT.DB", {clean(), with(clean(), {{"ORG", "9"}}), with(clean(), {{"SUMMA", "0"}})});
  {
    // The block closes the exclusive handle before the run; still open, it would bring the error
    // message that HeldTableTest expects.
    auto t = Table::open(db("FACT.DB"), OpenMode::Exclusive);
    t->goTo(1);
    t->deleteRecord();  // an entry run interrupted before its table was packed
  }
  answer({{{"SMENU", 0}}});
  run("PROVERKA");
  // The deleted record 1 keeps its place, so the others are still 2 and 3, while the heading
  // counts only the two live records.
  EXPECT_EQ(listed(reportLines()),
            (std::vector<Listed>{{"FACT.DB", 2, "Нет учреждения в справочнике"}, {"FACT.DB", 3, "Нулевая сумма"}}));
  EXPECT_NE(reportLines().at(3).find("FACT.DB (ЗАПИСЕЙ: 2)"), std::string::npos) << reportLines().at(3);
}

class DataCheckRunsTest : public DataCheckTest {
 protected:
  void TearDown() override {
    zatrax::platform::setScanPartsForTesting(0, 0);
    DataCheckTest::TearDown();
  }
};

TEST_F(DataCheckRunsTest, TablesReadInRunsListWhatOnePassLists) {
  fillProblems();
  {
    auto t = Table::open(db("FACT.DB"), OpenMode::Exclusive);
    t->goTo(7);
    t->deleteRecord();  // the records after it keep their numbers
  }
  answer({{{"SMENU", 0}}});
  run("PROVERKA");
  ASSERT_EQ(calls("TXTVIEW").size(), 1u);
  const std::string report = calls("TXTVIEW")[0].at("text");
  const json list = calls("SMENU")[0].at("list");
  ASSERT_EQ(list.size(), 16u);
  EXPECT_NE(report.find("FACT.DB (ЗАПИСЕЙ: 17)"), std::string::npos);
  // Records per run and threads: every boundary between two records, runs of four
  // on two threads, and runs of five read one after another.
  const std::pair<std::size_t, std::size_t> splits[] = {{1, 3}, {4, 2}, {5, 1}};
  std::size_t shown = 1;
  for (const auto& [perRun, threads] : splits) {
    SCOPED_TRACE(std::to_string(perRun) + " per run, " + std::to_string(threads) + " threads");
    zatrax::platform::setScanPartsForTesting(perRun, threads);
    answer({{{"SMENU", 0}}});
    run("PROVERKA");
    ASSERT_EQ(calls("TXTVIEW").size(), shown + 1);
    EXPECT_EQ(calls("TXTVIEW")[shown].at("text"), report);
    EXPECT_EQ(calls("SMENU")[shown].at("list"), list);
    ++shown;
  }
}

struct Held {
  const char* name;
  // The table the test keeps open; the error message must contain this name.
  const char* file;
};

class HeldTableTest : public DataCheckTest, public ::testing::WithParamInterface<Held> {};

TEST_P(HeldTableTest, ATableHeldExclusivelyGivesTheUsualMessageAndNothingElse) {
  // The record has a problem, so the absence of a report comes from the held table and not from
  // clean data.
  fill("FACT.DB", {with(clean(), {{"ORG", "9"}})});
  // The handle lives to the end of the test and so holds the table through the whole run.
  auto held = Table::open(db(GetParam().file), OpenMode::Exclusive);
  run("PROVERKA");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_NE(calls("ERRORBOX")[0].dump().find(GetParam().file), std::string::npos) << calls("ERRORBOX")[0].dump();
  EXPECT_TRUE(calls("TXTVIEW").empty());
  EXPECT_TRUE(calls("SMENU").empty());
  EXPECT_TRUE(calls("WIND_").empty());
  auto process = calls("PROCESS");
  // The wait window may never have opened, but if it did, its last call must be the one that
  // removes it. The test for empty comes first because back() needs an element.
  EXPECT_TRUE(process.empty() || process.back().at("text") == false);
}

// One case for each table that is checked and one for a book that is only looked up.
INSTANTIATE_TEST_SUITE_P(Cases, HeldTableTest,
                         ::testing::Values(Held{"expenses", "FACT.DB"}, Held{"plans", "LIMIT.DB"},
                                           Held{"a_book", "STAT.DB"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataCheckTest, EnterOpensTheEntryRunOnTheRecordAndTheCheckRunsAgainAfterIt) {
  fill("FACT.DB", {clean(), with(clean(), {{"ORG", "9"}}), with(clean(), {{"KOD", "999"}, {"PODKOD", ""}, {"STATN", "0"}})});
  fill("LIMIT.DB", {planRow(2024, 3, 1, 1, "МО-1", "210", "211", 1, "0", "0", "0")});
  // The answers are taken in the order of the dialogs. The SMENU after edit("ORG") picks the
  // institution from its own list, and the ones around it belong to the list of the check.
  answer({{{"SMENU", 1}},                         // FACT.DB record 2
          panel(), edit("ORG"), {{"SMENU", 1}}, close(),
          {{"SMENU", 2}},                         // LIMIT.DB record 1
          panel(), close(),
          {{"SMENU", 0}}});
  run("PROVERKA");

  auto mbrow = calls("MBROW");
  ASSERT_EQ(mbrow.size(), 2u);
  EXPECT_EQ(mbrow[0].at("title"), "Ввод фактических расходов");
  EXPECT_EQ(mbrow[0].at("recno"), 2);
  EXPECT_EQ(mbrow[1].at("title"), kPlanTitle);
  EXPECT_EQ(mbrow[1].at("recno"), 1);
  ASSERT_EQ(panels().size(), 2u);
  EXPECT_NE(panels()[0].find("\r\nОШИБКА!\r\n"), std::string::npos) << "the panel of the record with institution 9";

  // The report once; the list after each entry run, read afresh: the corrected record
  // is gone, and the entry run's sort has moved the article 999 record to the end.
  EXPECT_EQ(calls("TXTVIEW").size(), 1u);
  auto lists = calls("SMENU");
  std::vector<json> checkLists;
  // Choosing the institution also makes an SMENU call, so the lists of the check are told apart by
  // their title.
  for (const auto& s : lists)
    if (s.at("title") == "Записи с ошибками (Enter - исправление записи)") checkLists.push_back(s);
  // One list at the start and one after each of the two entry runs; the last still has problems in
  // it and is closed by 0.
  ASSERT_EQ(checkLists.size(), 3u);
  EXPECT_EQ(listed(listOf(checkLists[0])),
            (std::vector<Listed>{{"FACT.DB", 2, "Нет учреждения в справочнике"},
                                 {"FACT.DB", 3, "Нет статьи в справочнике"},
                                 {"LIMIT.DB", 1, "Нулевая сумма"}}));
  EXPECT_EQ(listed(listOf(checkLists[1])),
            (std::vector<Listed>{{"FACT.DB", 3, "Нет статьи в справочнике"}, {"LIMIT.DB", 1, "Нулевая сумма"}}));
  EXPECT_EQ(checkLists[1].at("start"), 1);
  EXPECT_EQ(checkLists[2].at("start"), 2);
  EXPECT_EQ(read("FACT.DB")[1]["ORG"], "1");
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(DataCheckTest, WhenTheLastProblemIsCorrectedTheMessageEndsTheCheck) {
  fill("FACT.DB", {clean(), with(clean(), {{"SUMMA", "0"}})});
  // There is no closing answer for a second list: once the amount is 12.5 nothing is left to show,
  // and the message comes instead.
  answer({{{"SMENU", 1}}, set("SUMMA", "12.5"), close()});
  run("PROVERKA");
  EXPECT_EQ(calls("MBROW").at(0).at("recno"), 2);
  EXPECT_EQ(calls("SMENU").size(), 1u);
  ASSERT_EQ(calls("WIND_").size(), 1u);
  EXPECT_EQ(calls("WIND_")[0].at("text"), kNoErrors);
}

}  // namespace
