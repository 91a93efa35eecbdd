/*
 * Provides the record builders, book contents and text helpers the report tests share. A test
 * fills the books, adds records, runs a report and takes its text from the recorded viewer call
 * through viewerText, which splitLines turns into lines. That text is then compared whole with a
 * reference file, or searched for a block of lines built by expenseLine and totalLine. Both
 * builders rest on pad and cells, so the expected amounts start at column 64, counted in
 * characters.
 */
#include "report_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/cp866.h"
#include "platform/dbf_table.h"

namespace fs = std::filesystem;

namespace zatrax::test {

Row fact(int year, int month, int bill, int org, const std::string& mo, const std::string& razdel,
         const std::string& kod, const std::string& podkod, int statn, const std::string& summa) {
  return {{"YEAR", std::to_string(year)}, {"MONTH", std::to_string(month)}, {"BILL", std::to_string(bill)},
          {"ORG", std::to_string(org)},   {"MO", mo},                        {"RAZDEL", razdel},
          {"KOD", kod},                   {"PODKOD", podkod},                {"STATN", std::to_string(statn)},
          {"SUMMA", summa}};
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string referencePath(const std::string& name) { return std::string(ZATRAX_TEST_DATA) + "/reports/expected/" + name; }

void expectReference(const std::string& name, const std::string& actual) {
  fs::path path = referencePath(name);
  // Write mode returns before the comparison, and ADD_FAILURE records the failure without stopping
  // the test.
  if (const char* w = std::getenv("ZATRAX_WRITE_REFERENCES"); w && std::string(w) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    ADD_FAILURE() << "reference written: " << path;
    return;
  }
  ASSERT_TRUE(fs::exists(path)) << "missing reference file " << path;
  std::string expected = readFile(path);
  auto e = splitLines(expected);
  auto a = splitLines(actual);
  for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    std::string el = i < e.size() ? e[i] : "<no line>";
    std::string al = i < a.size() ? a[i] : "<no line>";
    EXPECT_EQ(el, al) << name << ", line " << i + 1;
  }
  // splitLines drops the final line end, so "a" and "a\n" agree line by line and differ only here.
  EXPECT_EQ(expected, actual) << name << ": the whole text differs (line ends?)";
}

// The codes depend on one another: STAT.DB names sub-articles of PODKOD.DB, these name articles of
// KOD.DB, and the RAZDEL.DB codes equal kKbk1 and kKbk2. A changed code has to change in all these
// places.
void ReportTest::fillBooks() {
  fill("SCET.DB", {{{"NUMBER", "1"}, {"NAME", "Бюджет города"}, {"KODVID", "1"}},
                   {{"NUMBER", "2"}, {"NAME", "Приносящая доход деятельность"}, {"KODVID", "2"}}});
  fill("UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа № 5"}}, {{"NOM", "2"}, {"UCH", "Детский сад 12"}}});
  fill("MO.DB", {{{"MO", "Касса"}}, {{"MO", "Банк"}}});
  fill("RAZDEL.DB", {{{"KOD", "07021234567001211"}, {"NAME", "Общее образование"}},
                     {{"KOD", "07011234567001211"}, {"NAME", "Дошкольное образование"}}});
  fill("KOD.DB", {{{"KOD", "210"}, {"NAME", "Оплата труда и начисления на выплаты"}},
                  {{"KOD", "220"}, {"NAME", "Приобретение работ, услуг"}}});
  fill("PODKOD.DB", {{{"PODKOD", "211"}, {"NAME", "Заработная плата"}, {"KOD", "210"}},
                     {{"PODKOD", "213"}, {"NAME", "Начисления на выплаты"}, {"KOD", "210"}},
                     {{"PODKOD", "221"}, {"NAME", "Услуги связи"}, {"KOD", "220"}}});
  fill("STAT.DB", {{{"STATN", "1"}, {"NAME", "Оклады"}, {"PODKOD", "211"}, {"GRUP", "1"}},
                   {{"STATN", "2"}, {"NAME", "Премии"}, {"PODKOD", "211"}, {"GRUP", "1"}},
                   {{"STATN", "3"}, {"NAME", "Страховые взносы"}, {"PODKOD", "213"}, {"GRUP", "1"}},
                   {{"STATN", "4"}, {"NAME", "Телефон"}, {"PODKOD", "221"}, {"GRUP", "2"}},
                   {{"STATN", "5"}, {"NAME", "Интернет"}, {"PODKOD", "221"}, {"GRUP", "2"}}});
  fill("GRUP.DB", {{{"NUMBER", "1"}, {"NAME", "Персонал"}}, {{"NUMBER", "2"}, {"NAME", "Связь"}}});
}

void ReportTest::replaceRows(const std::string& file, const std::vector<Row>& rows) {
  // Emptying the table needs it opened exclusively; the handle is a temporary and is gone before
  // fill adds the rows.
  platform::Table::open(db(file), platform::OpenMode::Exclusive)->zap();
  fill(file, rows);
}

std::string ReportTest::viewerText(const std::string& call) {
  auto c = calls(call);
  // Calls add up over a test, so a second run needs the transcript cleared first or this count
  // fails.
  if (c.size() != 1) {
    ADD_FAILURE() << "expected one " << call << " call, got " << c.size() << "; transcript: " << lib.transcript().dump();
    return {};
  }
  return c[0].value("text", "");
}

std::vector<std::string> ReportTest::errors() {
  std::vector<std::string> out;
  for (const auto& c : calls("ERRORBOX")) {
    std::string s;
    for (const auto& l : c["lines"]) s += (s.empty() ? "" : "\n") + l.get<std::string>();
    out.push_back(s);
  }
  return out;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

bool hasLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  return !lineStarting(lines, prefix).empty();
}

std::string lineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) return l;
  return {};
}

std::string pad(const std::string& text, std::size_t width) {
  // CP866 has one byte for a character, so the size of the converted text is the number of
  // columns. Cyrillic takes two bytes in UTF-8 and would be padded too little by its own size.
  std::size_t n = platform::toCp866(text).size();
  return n >= width ? text : text + std::string(width - n, ' ');
}

std::string cells(const std::vector<std::string>& amounts) {
  std::string out;
  for (std::size_t i = 0; i < amounts.size(); ++i) {
    if (i) out += ' ';
    // The subtraction is unsigned, so an amount must not exceed 15 characters. "100.00" gets 9
    // blanks before it.
    out += std::string(15 - amounts[i].size(), ' ') + amounts[i];
  }
  return out;
}

const std::string kKbk1 = "07021234567001211";
const std::string kKbk2 = "07011234567001211";

// The closing entry, the April record and the 2023 record have amounts of their own (7777, 999,
// 888), so one that slips into a total can be recognised. The other five sum to 2170.50.
void usualFacts(ReportTest& t) {
  t.addRows("FACT.DB", {fact(2024, 1, 1, 1, "Касса", kKbk1, "210", "211", 1, "1000.00"),
                        fact(2024, 2, 1, 1, "Касса", kKbk1, "210", "211", 1, "500.00"),
                        fact(2024, 2, 2, 2, "Банк", kKbk2, "210", "211", 2, "250.50"),
                        fact(2024, 3, 1, 2, "Банк", kKbk1, "210", "213", 3, "300.00"),
                        fact(2024, 3, 1, 1, "Касса", kKbk1, "220", "221", 4, "120.00"),
                        fact(2024, 3, 1, 1, "ЗАК/ЗП", kKbk1, "210", "211", 1, "7777.00"),
                        fact(2024, 4, 1, 1, "Касса", kKbk1, "210", "211", 1, "999.00"),
                        fact(2023, 2, 1, 1, "Касса", kKbk1, "210", "211", 1, "888.00")});
}

void expectBlockAndAbsent(const std::vector<std::string>& lines, const ReportCase& c) {
  // An empty block would count as found at the first position.
  ASSERT_FALSE(c.block.empty());
  bool found = false;
  // Adding to i instead of subtracting from lines.size() keeps the bound right when the report is
  // shorter than the block.
  for (std::size_t i = 0; i + c.block.size() <= lines.size() && !found; ++i) {
    found = true;
    for (std::size_t j = 0; j < c.block.size() && found; ++j) found = lines[i + j] == c.block[j];
  }
  std::string all;
  for (const auto& l : lines) all += l + "|\n";
  std::string want;
  for (const auto& l : c.block) want += l + "|\n";
  EXPECT_TRUE(found) << "these lines:\n" << want << "are not in:\n" << all;
  for (const auto& prefix : c.absent) EXPECT_FALSE(hasLineStarting(lines, prefix)) << prefix << " in:\n" << all;
}

// The entry starts at column 11, which leaves it 53 characters before the amounts would shift to
// the right.
std::string expenseLine(const std::string& entry, const std::vector<std::string>& amounts) {
  return pad(" РАСХОД:   " + entry, 64) + cells(amounts);
}

std::string totalLine(const std::string& text, const std::vector<std::string>& amounts) {
  return pad(" " + text, 64) + cells(amounts);
}

}  // namespace zatrax::test
