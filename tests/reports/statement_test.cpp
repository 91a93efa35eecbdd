/*
 * Runs PRINT_VEDAN in both variants over small FACT.DB and LIMIT.DB tables and checks the text,
 * the spreadsheet or the message it ends with. A test fills the tables, queues the answers for
 * period, sources, institutions and journals in that order, runs the routine and reads the
 * recorded TXTVIEW or ERRORBOX calls. Recorded calls pile up within a test, so one that runs the
 * routine again clears the transcript first. The same two reference texts also serve for records
 * stored in other forms, and split passes are compared with an undivided one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/scan_parts.h"
#include "reports/report_fixture.h"
#include "reports/report_sheet.h"
#include "support/program_folder.h"

using zatrax::test::ProgramFolderTest;
using zatrax::test::Row;

namespace {

using zatrax::test::expectReference;
using zatrax::test::splitLines;

// Position in characters (not bytes) of `needle` in a UTF-8 line, or npos.
std::size_t column(const std::string& line, const std::string& needle) {
  // A missing needle returns npos as it is, so a comparison with an expected column fails.
  auto b = line.find(needle);
  if (b == std::string::npos) return b;
  // Bytes of the form 10xxxxxx continue a character and are not counted. In "│ab" the bar takes
  // three bytes, so "a" is found at byte 3 and its column is 1.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < b; ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++chars;
  return chars;
}

// The character at a position of a UTF-8 line, as UTF-8.
std::string charAt(const std::string& line, std::size_t pos) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
    // The count grows at the first byte of a character, so here chars is the position of the
    // character that begins at i; the loop below then gathers its continuation bytes.
    if (chars++ == pos) {
      std::size_t n = 1;
      while (i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
      return line.substr(i, n);
    }
  }
  // A position past the end of the line gives an empty string, which equals no expected character.
  return "";
}

// Returns the first line with the needle anywhere in it, or "" when there is none. A check that
// something is absent from the result also holds for "", so it needs a second check that the line
// was found.
std::string lineWith(const std::vector<std::string>& lines, const std::string& needle) {
  for (const auto& l : lines)
    if (l.find(needle) != std::string::npos) return l;
  return "";
}

// Fixture with books of its own in place of fillBooks(). The codes 777 and 996 to 999 are left out
// of them, and the tests use these as unknown codes.
class StatementTest : public zatrax::test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fill("KOD.DB", {{{"KOD", "210"}, {"NAME", "Оплата труда"}}, {{"KOD", "220"}, {"NAME", "Оплата работ, услуг"}}});
    fill("PODKOD.DB", {{{"PODKOD", "211"}, {"NAME", "Заработная плата"}, {"KOD", "210"}},
                       {{"PODKOD", "213"}, {"NAME", "Начисления на оплату труда"}, {"KOD", "210"}},
                       {{"PODKOD", "221"}, {"NAME", "Услуги связи"}, {"KOD", "220"}}});
    fill("STAT.DB", {{{"STATN", "1"}, {"NAME", "Зарплата основная"}, {"PODKOD", "211"}},
                     {{"STATN", "2"}, {"NAME", "Премии"}, {"PODKOD", "211"}},
                     {{"STATN", "5"}, {"NAME", "Телефон"}, {"PODKOD", "221"}}});
    fill("SCET.DB", {{{"NUMBER", "1"}, {"NAME", "Бюджет"}, {"KODVID", "1"}},
                     {{"NUMBER", "2"}, {"NAME", "Внебюджет"}, {"KODVID", "2"}}});
    fill("UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа N1"}}, {{"NOM", "2"}, {"UCH", "Школа N2"}}});
    // The journal answers are positions in this list: 1 is ЖО 1, 2 is ЖО 2 and 3 is the closing
    // entries' ЗАК/ЗП. Another order changes what the tests choose.
    fill("MO.DB", {{{"MO", "ЖО 1"}}, {{"MO", "ЖО 2"}}, {{"MO", "ЗАК/ЗП"}}});
    fill("VEDOMOST.DB", {{{"NAME1", "Образование"}, {"KODNAME1", "0702"}, {"NAME2", "Управление образования"},
                          {"KODNAME2", "075"}, {"NAME3", "Школы"}, {"KODNAME3", "4219900"},
                          {"NAME4", "Выполнение функций"}, {"KODNAME4", "001"}, {"KOD1", "0503179"},
                          {"KOD2", "12345678"}, {"KOD3", "383"}}});
  }

  // Source 1 and the year 2024 are fixed and RAZDEL is not set; a test that needs other values
  // changes the returned row before filling it in.
  static Row fact(const char* month, const char* mo, const char* kod, const char* podkod, const char* statn,
                  const char* summa, const char* org = "1") {
    return {{"YEAR", "2024"}, {"MONTH", month}, {"BILL", "1"},       {"ORG", org},      {"MO", mo},
            {"KOD", kod},     {"PODKOD", podkod}, {"STATN", statn}, {"SUMMA", summa}};
  }
  // The amounts come in the order estimate (SUMMA2), assignments (SUMMA), cash (SUMMA1), which is
  // not the order of the field names.
  static Row limit(const char* month, const char* mo, const char* kod, const char* podkod, const char* statn,
                   const char* summa2, const char* summa, const char* summa1) {
    return {{"YEAR", "2024"}, {"MONTH", month},   {"BILL", "1"},    {"ORG", "1"},         {"MO", mo},
            {"KOD", kod},     {"PODKOD", podkod}, {"STATN", statn}, {"SUMMA2", summa2}, {"SUMMA", summa},
            {"SUMMA1", summa1}};
  }

  // One name and one code go into all the places, so a test can look for the same text in
  // different header lines.
  void replaceVedomost(const std::string& name, const std::string& code) {
    replaceRows("VEDOMOST.DB", {{{"NAME1", name}, {"KODNAME1", code}, {"NAME2", name}, {"KODNAME2", code},
                                 {"NAME3", name}, {"KODNAME3", code}, {"NAME4", name}, {"KODNAME4", code},
                                 {"KOD1", code}, {"KOD2", code}, {"KOD3", code}}});
  }

  // For loops that print several times from one set of records: filling appends, so a second
  // usualData() would double the amounts.
  void usualDataOnce() {
    if (read("FACT.DB").empty()) usualData();
  }

  // Other tests address these records by number, so their order matters. January lies before the
  // period 2 to 3 of the reference texts, so its 1000.00 belongs to the columns counted from the
  // start of the year and not to those of the period.
  void usualData() {
    fill("FACT.DB", {fact("1", "ЖО 1", "210", "211", "1", "1000.00"), fact("2", "ЖО 1", "210", "211", "2", "500.00"),
                     fact("3", "ЖО 2", "220", "221", "5", "300.00"), fact("3", "ЗАК/ЗП", "210", "211", "1", "999.00")});
    fill("LIMIT.DB", {limit("1", "ЖО 1", "210", "211", "1", "5000", "4000", "900"),
                      limit("3", "ЖО 2", "220", "221", "5", "400", "300", "200")});
  }

  // Runs the statement over all sources and institutions and returns the viewer's text.
  std::string print(int variant, const char* from, const char* to, nlohmann::json journals = "all") {
    answer({{{"XGET", {"2024", from, to}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", journals}}});
    run("PRINT_VEDAN", variant);
    // Exactly one viewer call is expected, so a test that prints twice clears the transcript in
    // between. Without a call the result is "" and the failure is already recorded.
    auto shown = calls("TXTVIEW");
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(tempFiles().empty());
    return shown.empty() ? std::string() : shown[0]["text"].get<std::string>();
  }
};


TEST_F(StatementTest, Variant1FullText) {
  usualData();
  expectReference("statement_variant1.txt", print(1, "2", "3"));
  // SPRINT is checked after the run as well: the item at index 5 holds 6 for variant 1 and 5 for
  // variant 2.
  auto sprint = ctx->settings.get("SPRINT").items;
  EXPECT_EQ(sprint.at(4).text, "L");
  EXPECT_EQ(sprint.at(5).number, 6);
}

// Positions 1 and 2 leave ЗАК/ЗП out by choice, unlike the answer "all", and because this is a
// selection the all-journal line is printed too.
TEST_F(StatementTest, Variant2FullTextWithSomeJournals) {
  usualData();
  expectReference("statement_variant2.txt", print(2, "2", "3", nlohmann::json::array({1, 2})));
  EXPECT_EQ(ctx->settings.get("SPRINT").items.at(5).number, 5);
}

// One spreadsheet run: the variant and journals to answer with, texts that must each fill a cell,
// and the number of amount columns, 6 for variant 1 and 10 for variant 2.
struct StatementSheetCase {
  std::string name;
  int variant;
  nlohmann::json journals;
  std::vector<std::string> texts;
  std::size_t amountColumns;
  friend void PrintTo(const StatementSheetCase& c, std::ostream* os) { *os << c.name; }
};

// Joins the statement fixture with the case parameter, so the books and helpers above serve the
// spreadsheet runs too.
class StatementSheetTest : public StatementTest, public ::testing::WithParamInterface<StatementSheetCase> {};

TEST_P(StatementSheetTest, FromTheSameMatrices) {
  const auto& c = GetParam();
  usualData();
  auto file = dir / (c.name + ".xlsx");
  // The XLSX step comes after the four answers because it is meant for the viewer, which opens
  // once the period and the menus are answered.
  answer({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", c.journals}},
          zatrax::test::xlsxStep(file)});
  run("PRINT_VEDAN", c.variant);
  auto book = zatrax::test::expectReportSheet(calls("TXTVIEW"), file, c.texts);
  // The rows below can't be looked up in a book that was not read, so the test stops here.
  ASSERT_FALSE(book.is_null());
  // The header row: article, sub-article, expense, name and the amount columns.
  std::size_t headers = 0;
  // Without a row that begins with "Статья" the count stays 0 and the comparison fails. Variant 1
  // needs 4 + 6 = 10 cells, variant 2 needs 4 + 10 = 14.
  for (const auto& r : book["sheets"][0]["rows"])
    if (!r["cells"].empty() && r["cells"][0]["value"] == "Статья") headers = r["cells"].size();
  EXPECT_EQ(headers, 4 + c.amountColumns);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, StatementSheetTest,
    ::testing::Values(
        StatementSheetCase{"Variant1", 1, "all",
                           {"ВЕДОМОСТЬ АНАЛИТИЧЕСКОГО УЧЕТА АССИГНОВАНИЙ (ЛИМИТОВ БЮДЖЕТНЫХ ОБЯЗАТЕЛЬСТВ) И ФАКТИЧЕСКИХ "
                            "РАСХОДОВ ПОЛУЧАТЕЛЯ БЮДЖЕТНЫХ СРЕДСТВ",
                            "Образование", "0702", "по ОКУД", "Ассигнования за выбранный период",
                            "Остаток ассигнований с начала года", "ИТОГО"},
                           6},
        StatementSheetCase{"Variant2SomeJournals", 2, nlohmann::json::array({1, 2}),
                           {"Утверждено по смете за выбранный период", "Кассовые расходы с начала года",
                            "Фактические расходы с начала года", "ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ"},
                           10}),
    [](const ::testing::TestParamInfo<StatementSheetCase>& i) { return i.param.name; });

// Writes `text` over a field of a record as stored (right-aligned in the field unless
// `left`), where the engine would have written the number in its own form.
void writeStored(const std::filesystem::path& table, std::uint32_t recno, const std::string& field, std::string text,
                 bool left = false) {
  // The first byte of a DBF record is the deletion mark, so the fields begin at offset 1. The
  // lengths of the fields before the wanted one are added up in layout order.
  std::size_t offset = 1, length = 0;
  for (const auto& f : zatrax::platform::Table::readLayout(table)) {
    if (f.name == field) {
      length = static_cast<std::size_t>(f.length);
      break;
    }
    offset += static_cast<std::size_t>(f.length);
  }
  // A length of 0 means that no field has this name.
  ASSERT_GT(length, 0u) << field;
  // A longer text would make the unsigned padding below wrap around. The padded text has exactly
  // the field's length, so neighbouring fields and the file size stay as they are.
  ASSERT_LE(text.size(), length) << text;
  text = left ? text + std::string(length - text.size(), ' ') : std::string(length - text.size(), ' ') + text;
  std::string file = zatrax::test::readFile(table);
  // DBF headers keep 16-bit numbers low byte first: the header length at byte 8 and the record
  // length at byte 10. The casts stop bytes above 127 from turning negative.
  auto le16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(file[at]) | static_cast<unsigned char>(file[at + 1]) << 8);
  };
  // Record numbers start at 1. With a header of 353 bytes and records of 60, offset 5 of record 2
  // is at 353 + 60 + 5 = 418.
  file.replace(le16(8) + (recno - 1) * le16(10) + offset, length, text);
  std::ofstream(table, std::ios::binary | std::ios::trunc) << file;
}

// The records of usualData() stored otherwise, or joined by records that count
// nowhere: both statements stay as printed from the usual records.
struct SameStatementCase {
  std::string name;
  // Takes the base fixture because SameStatementTest, which has this case as its parameter, is
  // declared later. The lambdas cast down to it, which holds as the test passes itself.
  std::function<void(StatementTest&)> change;
  friend void PrintTo(const SameStatementCase& c, std::ostream* os) { *os << c.name; }
};

// The using lines make the inherited helpers public, since the lambdas in the case list stand
// outside the class and call them.
class SameStatementTest : public StatementTest, public ::testing::WithParamInterface<SameStatementCase> {
 public:
  using StatementTest::db;
  using StatementTest::fact;
  using StatementTest::fill;
  using StatementTest::limit;
  using StatementTest::read;
  // Both tables written again with the same records under a rearranged layout.
  void relayout(const std::function<void(zatrax::platform::Layout&)>& rearrange) {
    for (const char* name : {"FACT.DB", "LIMIT.DB"}) {
      // The rows have to be read before create() puts an empty table in the place of the old one.
      // They are filled in by field name, so the new order of the fields does not mix up values.
      auto rows = read(name);
      auto layout = zatrax::platform::Table::readLayout(db(name));
      rearrange(layout);
      zatrax::platform::Table::create(db(name), layout);
      fill(name, rows);
    }
  }
};

TEST_P(SameStatementTest, PrintsAsTheUsualRecords) {
  usualData();
  // The change comes after usualData(), so it can count on records 1 to 4 of FACT.DB and 1 and 2
  // of LIMIT.DB.
  GetParam().change(*this);
  expectReference("statement_variant1.txt", print(1, "2", "3"));
  // Without this, print() would find the first variant's viewer call as well and fail its count of
  // one.
  lib.clearTranscript();
  expectReference("statement_variant2.txt", print(2, "2", "3", nlohmann::json::array({1, 2})));
}

INSTANTIATE_TEST_SUITE_P(
    Records, SameStatementTest,
    ::testing::Values(
        // Numbers in forms other than the engine's: the same values.
        SameStatementCase{"NumbersInOtherForms",
                          [](StatementTest& t) {
                            auto& s = static_cast<SameStatementTest&>(t);
                            auto fact = s.db("FACT.DB"), limit = s.db("LIMIT.DB");
                            writeStored(fact, 1, "STATN", "0001");
                            writeStored(fact, 1, "SUMMA", "1000");
                            writeStored(fact, 2, "MONTH", "2", true);
                            writeStored(fact, 2, "SUMMA", "500.00", true);
                            writeStored(fact, 3, "STATN", "5", true);
                            // A plus sign and a decimal comma still have to count as 300.00.
                            writeStored(fact, 3, "SUMMA", "+300,00");
                            writeStored(limit, 1, "STATN", "1", true);
                            writeStored(limit, 1, "SUMMA2", "0000005000.00");
                            writeStored(limit, 1, "SUMMA", "4000.0");
                            // The third decimal must not show: the cash amount stays 900.00.
                            writeStored(limit, 1, "SUMMA1", "900.004");
                            writeStored(limit, 2, "SUMMA2", "400.00", true);
                            writeStored(limit, 2, "SUMMA", "0300.00");
                            writeStored(limit, 2, "SUMMA1", "200", true);
                            // Amounts that cancel out, and one that reads as nought.
                            s.fill("FACT.DB", {SameStatementTest::fact("2", "ЖО 1", "210", "211", "1", "50.00"),
                                               SameStatementTest::fact("2", "ЖО 1", "210", "211", "1", "-50.00"),
                                               SameStatementTest::fact("2", "ЖО 1", "210", "211", "1", "0")});
                            // Record 7 is the last of the three just added to the usual four. With
                            // blanks between the sign and the digits it has to count as nought;
                            // taken as -50.00 it would turn February's 500.00 into 450.00.
                            writeStored(fact, 7, "SUMMA", "-  50.00");
                            // The pairs have to cancel to the exact kopeck, the large one too, or
                            // the usual 400, 300 and 200 of this expense would change.
                            s.fill("LIMIT.DB", {SameStatementTest::limit("3", "ЖО 2", "220", "221", "5", "-7.01",
                                                                         "-0.50", "-123456789.99"),
                                                SameStatementTest::limit("3", "ЖО 2", "220", "221", "5", "7.01", "0.50",
                                                                         "123456789.99")});
                          }},
        // The same records in tables whose fields stand in another order.
        SameStatementCase{"FieldsInAnotherOrder",
                          [](StatementTest& t) {
                            static_cast<SameStatementTest&>(t).relayout([](zatrax::platform::Layout& layout) {
                              // Looks the field up anew at each call, because a rotation moves the
                              // fields and an earlier iterator would then point at another one.
                              auto field = [&](const char* n) {
                                return std::find_if(layout.begin(), layout.end(),
                                                    [&](const auto& f) { return f.name == n; });
                              };
                              // Rotating by one moves RAZDEL to the front and shifts the fields
                              // before it back by one; the next line moves STATN to the end in the
                              // same way.
                              std::rotate(layout.begin(), field("RAZDEL"), field("RAZDEL") + 1);
                              std::rotate(field("STATN"), field("STATN") + 1, layout.end());
                            });
                          }},
        // The classification fields last in the records, side by side.
        SameStatementCase{"ClassificationLast",
                          [](StatementTest& t) {
                            static_cast<SameStatementTest&>(t).relayout([](zatrax::platform::Layout& layout) {
                              // The stable form keeps the order within both groups, so the four
                              // classification fields move behind the others without changing
                              // places among themselves.
                              std::stable_partition(layout.begin(), layout.end(), [](const auto& f) {
                                return f.name != "RAZDEL" && f.name != "KOD" && f.name != "PODKOD" && f.name != "STATN";
                              });
                            });
                          }},
        // Deleted records, records after the period and of another year, with codes
        // missing from the books: none is checked or summed. The many КБК codes of the
        // later month each make a kind of record of their own.
        SameStatementCase{"RecordsLeftOut",
                          [](StatementTest& t) {
                            auto& s = static_cast<SameStatementTest&>(t);
                            std::vector<Row> later;
                            // RAZDEL runs from 10000 to 10299. April is after the period's last
                            // month, so the unknown codes 997, 996 and 777 must not bring up a
                            // message.
                            for (int i = 0; i < 300; ++i) {
                              Row r = SameStatementTest::fact("4", "ЖО 1", "997", "996", "777", "1.00");
                              r["RAZDEL"] = std::to_string(10000 + i);
                              later.push_back(r);
                            }
                            s.fill("FACT.DB", later);
                            Row other = SameStatementTest::fact("2", "ЖО 1", "997", "211", "1", "8.00");
                            other["YEAR"] = "2023";
                            // The last two rows are the ones deleted below. The first has valid
                            // codes and would alter a sum, the second an unknown article that
                            // would end the run with a message.
                            s.fill("FACT.DB", {other, SameStatementTest::fact("2", "ЖО 1", "210", "211", "1", "5.00"),
                                               SameStatementTest::fact("2", "ЖО 1", "997", "211", "1", "9.00")});
                            s.fill("LIMIT.DB", {SameStatementTest::limit("2", "ЖО 1", "210", "211", "1", "1", "2", "3"),
                                                SameStatementTest::limit("2", "ЖО 1", "210", "999", "1", "1", "2", "3")});
                            for (const char* name : {"FACT.DB", "LIMIT.DB"}) {
                              auto table = zatrax::platform::Table::open(s.db(name), zatrax::platform::OpenMode::Exclusive);
                              // Deleting marks a record but leaves it in the count, so the bound
                              // stays put and two records go. FACT.DB has 4 + 300 + 3 = 307
                              // records and loses 307 and 306; LIMIT.DB has 4 and loses 4 and 3.
                              for (std::uint32_t n = table->recCount(); n > table->recCount() - 2; --n) {
                                table->goTo(n);
                                table->deleteRecord();
                              }
                            }
                          }}),
    [](const ::testing::TestParamInfo<SameStatementCase>& i) { return i.param.name; });

TEST_F(StatementTest, HeaderBoxesCloseWithSettingsOfFullWidth) {
  // The widest values the test tries: 60 characters from column 24 end at column 83, before the
  // bar at 94.
  std::string name(60, 'N'), code(10, 'K');
  replaceVedomost(name, code);
  usualData();
  auto lines = splitLines(print(1, "1", "3"));
  for (const char* label : {"Раздел и подраздел", "Министерство, ведомство", "Целевая статья", "Вид расходов"}) {
    std::string line = lineWith(lines, label);
    ASSERT_FALSE(line.empty()) << label;
    // A box of 10 characters fits between the bars: 94 + 1 + 10 = 105 and 164 + 1 + 10 = 175. A
    // value that was cut or padded wrongly would move the right-hand bar.
    for (std::size_t bar : {94u, 105u, 164u, 175u}) EXPECT_EQ(charAt(line, bar), "│") << label << " at " << bar;
    EXPECT_EQ(column(line, name), 24u) << label;
  }
  EXPECT_EQ(column(lineWith(lines, "Форма 309"), code), 95u);
}

// The last month of the period, which starts in January 2024, and the words expected for it. Month
// 12 covers the turn of the year.
struct DateWordsCase {
  const char* last;
  const char* words;
};

TEST_F(StatementTest, DateWordsNameTheDayAfterThePeriod) {
  for (auto c : {DateWordsCase{"12", "на 01 Январь 2025 г."}, DateWordsCase{"1", "на 01 Февраль 2024 г."},
                 DateWordsCase{"3", "на 01 Апрель 2024 г."}}) {
    lib.clearTranscript();
    // The records stay in the tables from one turn to the next, so they are filled in the first
    // time round and left alone afterwards.
    usualDataOnce();
    auto lines = splitLines(print(1, "1", c.last));
    std::string line = lineWith(lines, "Министерство, ведомство");
    EXPECT_EQ(column(line, c.words), 132u) << c.last;
  }
}

TEST_F(StatementTest, ClosingEntriesLeftOutWithAllJournalsCountedWhenChosen) {
  usualData();
  // All journals: the closing entry of March (999.00) is not in the body.
  auto all = print(1, "3", "3");
  EXPECT_EQ(all.find("999.00"), std::string::npos);
  // With all journals chosen there is no separate all-journal line.
  EXPECT_EQ(all.find("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ"), std::string::npos);
  // ЗАК/ЗП chosen with ЖО 1: it is in the body, never in the all-journal line.
  lib.clearTranscript();
  // ЖО 2 is not chosen, so its 300.00 of March can appear in the all-journal line and not in the
  // body, while the 999.00 does the opposite.
  auto lines = splitLines(print(1, "3", "3", nlohmann::json::array({1, 3})));
  std::string total = lineWith(lines, " ИТОГО    ");
  std::string allJournals = lineWith(lines, "ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ");
  EXPECT_NE(total.find("999.00"), std::string::npos) << total;
  EXPECT_EQ(allJournals.find("999.00"), std::string::npos) << allJournals;
  // Also proves that the line was found, as the check before it would hold for an empty string.
  EXPECT_NE(allJournals.find("300.00"), std::string::npos) << allJournals;
}

TEST_F(StatementTest, UnknownSubArticleNamesItsDictionaryByExtract) {
  struct Case {
    const char* table;
    const char* message;
  };
  for (auto c : {Case{"FACT.DB", "Подкод 999 отсутствует в справочнике \"Подкоды\"!"},
                 Case{"LIMIT.DB", "Подстатья 999 отсутствует в справочнике \"Подстатьи\"!"}}) {
    // Both tables are emptied in each turn, so the one bad record is the sole source of the
    // message. Its expense 0 is not in STAT.DB either, yet the sub-article is the code named.
    replaceRows("FACT.DB", {});
    replaceRows("LIMIT.DB", {});
    if (std::string(c.table) == "FACT.DB")
      fill("FACT.DB", {fact("1", "ЖО 1", "210", "999", "0", "10.00")});
    else
      fill("LIMIT.DB", {limit("1", "ЖО 1", "210", "999", "0", "1", "2", "3")});
    lib.clearTranscript();
    // The answers are given directly because print() expects a viewer call, and this run ends with
    // a message.
    answer({{{"XGET", {"2024", "1", "1"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}});
    run("PRINT_VEDAN", 2);
    auto errors = calls("ERRORBOX");
    ASSERT_EQ(errors.size(), 1u) << c.table;
    EXPECT_EQ(errors[0]["lines"][0], c.message);
    EXPECT_TRUE(calls("TXTVIEW").empty());
    EXPECT_TRUE(tempFiles().empty());
  }
}

// The check names the first record, in table order and the FACT extract before the
// LIMIT one, that has a code missing from its book, whatever kind the code is.
TEST_F(StatementTest, FirstFailingRecordNamesTheMessage) {
  struct Case {
    std::vector<Row> factRows, limitRows;
    const char* message;
  };
  // In the first case record 2 with its unknown expense comes before record 3 with its unknown
  // article. In the second, FACT's sub-article 996 comes before LIMIT's article 997. In the third,
  // one record lacks both codes and the article is named.
  const Case cases[] = {
      {{fact("1", "ЖО 1", "210", "211", "1", "1.00"), fact("1", "ЖО 1", "210", "211", "777", "2.00"),
        fact("1", "ЖО 1", "998", "211", "1", "3.00")},
       {},
       "Расход 777 отсутствует в справочнике \"Расходы учреждения по подстатьям\"!"},
      {{fact("1", "ЖО 1", "210", "211", "1", "1.00"), fact("1", "ЖО 1", "210", "996", "1", "2.00")},
       {limit("1", "ЖО 1", "997", "211", "1", "1", "2", "3")},
       "Подкод 996 отсутствует в справочнике \"Подкоды\"!"},
      {{fact("1", "ЖО 1", "210", "211", "1", "1.00")},
       {limit("1", "ЖО 1", "210", "211", "1", "1", "2", "3"), limit("1", "ЖО 1", "997", "996", "1", "1", "2", "3")},
       "Статья 997 отсутствует в справочнике \"Статьи\"!"},
  };
  for (const Case& c : cases) {
    replaceRows("FACT.DB", {});
    replaceRows("LIMIT.DB", {});
    fill("FACT.DB", c.factRows);
    fill("LIMIT.DB", c.limitRows);
    lib.clearTranscript();
    answer({{{"XGET", {"2024", "1", "1"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}});
    run("PRINT_VEDAN", 2);
    auto errors = calls("ERRORBOX");
    ASSERT_EQ(errors.size(), 1u) << c.message;
    EXPECT_EQ(errors[0]["lines"][0], c.message);
    EXPECT_TRUE(calls("TXTVIEW").empty());
    EXPECT_TRUE(tempFiles().empty());
  }
}

TEST_F(StatementTest, ZeroRemainderPrintsBlank) {
  fill("FACT.DB", {fact("2", "ЖО 1", "210", "211", "1", "250.00")});
  // Assignments of 250.00 less actual expenses of 250.00 leave nought. February is both the whole
  // period and the only month with records, so the period and year columns agree.
  fill("LIMIT.DB", {limit("2", "ЖО 1", "210", "211", "1", "0", "250.00", "0")});
  auto lines = splitLines(print(1, "2", "2"));
  // A printed line may end at its last amount, so it is padded before comparing: six cells of 15
  // and five blanks between them make 95, and 64 + 95 = 159.
  std::string row = lineWith(lines, "РАСХОД:      1");
  // Columns 2 to 5 hold 250.00, the remainders 6 and 7 are blank: the line ends at column 5.
  EXPECT_EQ(zatrax::test::pad(" РАСХОД:      1 Зарплата основная", 64) +
                zatrax::test::cells({"250.00", "250.00", "250.00", "250.00", "", ""}),
            zatrax::test::pad(row, 64 + 6 * 16 - 1));
}

TEST_F(StatementTest, EmptyExtracts) {
  // LIMIT only: the statement prints with blank actual columns.
  fill("LIMIT.DB", {limit("2", "ЖО 1", "210", "211", "1", "0", "700.00", "0")});
  // With no actual expenses the remainder is the whole 700.00.
  auto lines = splitLines(print(1, "2", "2"));
  std::string row = lineWith(lines, "РАСХОД:      1");
  EXPECT_EQ(zatrax::test::pad(row, 64 + 6 * 16 - 1),
            zatrax::test::pad(" РАСХОД:      1 Зарплата основная", 64) +
                zatrax::test::cells({"700.00", "700.00", "", "", "700.00", "700.00"}));
  // Nothing in either extract: "Данные отсутствуют!" and no work file left.
  replaceRows("LIMIT.DB", {});
  // The statement printed above left a TXTVIEW call, which would break the check that this run
  // shows none.
  lib.clearTranscript();
  answer({{{"XGET", {"2024", "2", "2"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}});
  run("PRINT_VEDAN", 1);
  auto errors = calls("ERRORBOX");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["lines"][0], "Данные отсутствуют!");
  EXPECT_TRUE(calls("TXTVIEW").empty());
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(StatementTest, Variant1LeavesOutAnArticleWithOnlyCashAndEstimate) {
  // Article 210 has an amount that variant 1 prints, so that statement is not empty. Article 220
  // has nought in SUMMA and no actual expenses, leaving just the estimate and cash, which variant
  // 2 alone has columns for.
  fill("FACT.DB", {fact("2", "ЖО 1", "210", "211", "1", "100.00")});
  fill("LIMIT.DB", {limit("2", "ЖО 1", "220", "221", "5", "400.00", "0", "200.00")});
  auto v1 = print(1, "2", "2");
  EXPECT_EQ(v1.find("СТАТЬЯ:    220"), std::string::npos);
  lib.clearTranscript();
  auto v2 = print(2, "2", "2");
  EXPECT_NE(v2.find("СТАТЬЯ:    220"), std::string::npos);
}

TEST_F(StatementTest, InstitutionsMatchedByNumberNotPosition) {
  replaceRows("UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа N1"}}, {{"NOM", "3"}, {"UCH", "Гимназия"}}});
  fill("FACT.DB", {fact("2", "ЖО 1", "210", "211", "1", "100.00", "3"), fact("2", "ЖО 1", "210", "211", "2", "7.00", "2")});
  // Menu position 2 is the institution numbered 3. The 7.00 belongs to number 2, so it would show
  // up if the position were taken for the number.
  answer({{{"XGET", {"2024", "2", "2"}}}, {{"XMENU", "all"}}, {{"XMENU", {2}}}, {{"XMENU", "all"}}});
  run("PRINT_VEDAN", 1);
  auto shown = calls("TXTVIEW");
  ASSERT_EQ(shown.size(), 1u);
  std::string text = shown[0]["text"];
  // The statement prints the institution's name in capitals.
  EXPECT_NE(text.find("ГИМНАЗИЯ"), std::string::npos);
  EXPECT_NE(text.find("100.00"), std::string::npos);
  EXPECT_EQ(text.find("7.00"), std::string::npos);
}

// The passes read in runs side by side: what one pass shows, for both variants, all
// journals and some, and the first unknown code a message names.
class StatementRunsTest : public StatementTest {
 protected:
  void TearDown() override {
    // The split setting lives outside the fixture, so without this reset it would carry over into
    // later tests.
    zatrax::platform::setScanPartsForTesting(0, 0);
    StatementTest::TearDown();
  }
  // What the run showed: the viewer's text or the first message.
  std::string shown(int variant, const nlohmann::json& journals) {
    // Clearing first makes the call at index 0 the one of this run.
    lib.clearTranscript();
    answer({{{"XGET", {"2024", "1", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", journals}}});
    run("PRINT_VEDAN", variant);
    auto viewer = calls("TXTVIEW");
    if (!viewer.empty()) return viewer[0]["text"].get<std::string>();
    auto boxes = calls("ERRORBOX");
    return boxes.empty() ? std::string("nothing shown") : "ERRORBOX " + boxes[0]["lines"].dump();
  }
  void expectSplitAsWhole(const std::vector<std::pair<int, nlohmann::json>>& runs) {
    for (const auto& [variant, journals] : runs) {
      // The turn before leaves runs of two records set, so the undivided pass has to be restored
      // before its text is taken as the measure.
      zatrax::platform::setScanPartsForTesting(0, 0);
      const std::string whole = shown(variant, journals);
      // Runs that show nothing would agree with one another and prove nothing.
      ASSERT_NE(whole, "nothing shown");
      for (auto [perRun, threads] : {std::pair<std::size_t, std::size_t>{1, 3}, {2, 2}}) {
        zatrax::platform::setScanPartsForTesting(perRun, threads);
        EXPECT_EQ(shown(variant, journals), whole) << "variant " << variant << ", journals " << journals.dump()
                                                   << ", runs of " << perRun;
      }
    }
  }
};

TEST_F(StatementRunsTest, SplitPassesShowWhatOnePassShows) {
  usualData();
  // With these rows FACT.DB has 7 records and LIMIT.DB 4, so runs of two records leave a last run
  // of one in FACT.DB.
  fill("FACT.DB", {fact("2", "ЖО 2", "210", "213", "2", "70.00"), fact("3", "ЖО 1", "220", "221", "5", "30.00", "2"),
                   fact("1", "ЗАК/ЗП", "220", "221", "5", "11.00")});
  fill("LIMIT.DB", {limit("2", "ЖО 2", "210", "213", "2", "100", "90", "80"),
                    limit("3", "ЖО 1", "210", "211", "1", "10", "9", "8")});
  expectSplitAsWhole({{1, "all"}, {2, "all"}, {1, nlohmann::json::array({1})}, {2, nlohmann::json::array({2})}});
}

TEST_F(StatementRunsTest, SplitPassesNameTheFirstUnknownCodeOnePassNames) {
  usualData();
  // 998 stands first in the table but after 997 in code order, so joining the runs by code would
  // name the wrong one.
  fill("FACT.DB", {fact("2", "ЖО 1", "998", "211", "1", "1.00"), fact("3", "ЖО 1", "997", "211", "1", "2.00")});
  expectSplitAsWhole({{1, "all"}});
  // Equal messages alone could all name 997. This run still has the last split setting, two
  // records and two threads.
  EXPECT_NE(shown(1, "all").find("998"), std::string::npos);
}

}  // namespace
