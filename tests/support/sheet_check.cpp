/*
 * Checks a report's spreadsheet against its text and against a second reader. External programs do
 * the reading: a Python script returns the cells as JSON, and LibreOffice returns a CSV that
 * parseCsv splits into rows. Amounts from the text and from the cells are reduced to whole
 * kopecks, so they compare exactly. The JSON book from readXlsx is passed to the other checks, and
 * a null book, left by a failed read, yields empty lists or a failed assertion.
 */
#include "support/sheet_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace zatrax::test {

using json = nlohmann::json;

namespace {

// Returns the command's standard output and sets status to what pclose reports, or to -1 when no
// process could be started. Callers test it only for being zero.
std::string run(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  status = pclose(p);
  return out;
}

// Wraps the text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Rounds instead of truncating because decimal fractions are inexact in binary: 0.29 * 100 is
// slightly below 29 and would be cut to 28.
std::int64_t kopecks(double v) { return std::llround(v * 100.0); }

// Accepts an optional minus, at least one digit, a point and exactly two digits. For "-1234.56"
// the point is at 5 and the size is 8, which is 5 + 3; ".50" and "12.5" are refused.
bool isAmountWord(const std::string& w) {
  if (w.empty()) return false;
  std::size_t i = w[0] == '-' ? 1 : 0;
  std::size_t dot = w.find('.');
  if (dot == std::string::npos || dot == i || w.size() != dot + 3) return false;
  for (std::size_t k = i; k < w.size(); ++k)
    if (k != dot && !std::isdigit(static_cast<unsigned char>(w[k]))) return false;
  return true;
}

}  // namespace

json readXlsx(const std::filesystem::path& file) {
  int status = 0;
  // Error output is merged in, so a failure message carries the script's own words. On success the
  // script must therefore print nothing but the JSON.
  std::string out = run(std::string(ZATRAX_DEBIAN_PYTHON) + " " + quoted(ZATRAX_TEST_DATA "/support/xlsx_cells.py") +
                            " " + quoted(file.string()) + " 2>&1",
                        status);
  if (status != 0) {
    ADD_FAILURE() << "openpyxl could not read " << file << ": " << out;
    return nullptr;
  }
  return json::parse(out);
}

std::vector<std::int64_t> textAmounts(const std::string& text) {
  std::vector<std::int64_t> a;
  std::string word;
  // Ends the current word and keeps it if it is an amount. Dropping the point gives kopecks
  // without going through a double: "-1234.56" becomes 123456 and then -123456. An empty word is
  // ignored, so several separators in a row do no harm.
  auto flush = [&] {
    if (!word.empty() && isAmountWord(word)) {
      bool neg = word[0] == '-';
      std::string digits;
      for (char c : word)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
      std::int64_t v = std::stoll(digits);
      a.push_back(neg ? -v : v);
    }
    word.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\n' || c == '\r' || c >= 0x80) flush();  // "│" and letters end a word
    else word += static_cast<char>(c);
  }
  // The last word may have no separator after it.
  flush();
  return a;
}

std::vector<std::int64_t> sheetAmounts(const json& book) {
  std::vector<std::int64_t> a;
  if (book.is_null()) return a;
  for (const auto& r : book["sheets"][0]["rows"])
    for (const auto& c : r["cells"])
      if (c["numeric"].get<bool>() && c["format"] == "# ##0.00") a.push_back(kopecks(c["value"].get<double>()));
  return a;
}

std::vector<std::string> sheetTexts(const json& book) {
  std::vector<std::string> t;
  if (book.is_null()) return t;
  for (const auto& r : book["sheets"][0]["rows"])
    for (const auto& c : r["cells"])
      if (!c["numeric"].get<bool>()) t.push_back(c["value"].get<std::string>());
  return t;
}

void expectSheetMatchesText(const json& book, const std::string& text) {
  ASSERT_FALSE(book.is_null());
  const json& sheet = book["sheets"][0];
  auto fromText = textAmounts(text);
  auto fromSheet = sheetAmounts(book);
  // Sorting makes the order irrelevant while repeated amounts still count: 5.00 twice in one and
  // once in the other is a difference.
  std::sort(fromText.begin(), fromText.end());
  std::sort(fromSheet.begin(), fromSheet.end());
  // Two empty lists would be equal, so a text without amounts has to fail here.
  EXPECT_FALSE(fromText.empty());
  EXPECT_EQ(fromSheet, fromText) << "the amounts of the text and of the spreadsheet differ";

  // No amount stands as text.
  for (const auto& r : sheet["rows"])
    for (const auto& c : r["cells"])
      if (!c["numeric"].get<bool>())
        EXPECT_FALSE(isAmountWord(c["value"].get<std::string>())) << "an amount as text: " << c["value"];

  // Totals equal the sum of the plain rows of their group.
  const json& rows = sheet["rows"];
  int totals = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const json& r = rows[i];
    std::map<int, std::int64_t> own;
    bool bold = false;
    for (const auto& c : r["cells"]) {
      if (c["bold"].get<bool>()) bold = true;
      if (c["numeric"].get<bool>() && c["format"] == "# ##0.00") own[c["col"].get<int>()] = kopecks(c["value"].get<double>());
    }
    // A bold row without amounts has nothing to add up.
    if (!bold || own.empty()) continue;
    int level = r["level"].get<int>();
    std::map<int, std::int64_t> sum;
    std::size_t members = 0;
    // Walks up from the total until a row is no deeper than it. With levels 2, 2, 1 in rows 0 to
    // 2, the total in row 2 takes rows 1 and 0 and stops at the top of the sheet.
    for (std::size_t k = i; k-- > 0 && rows[k]["level"].get<int>() > level;) {
      ++members;
      bool plain = true;
      for (const auto& c : rows[k]["cells"])
        if (c["bold"].get<bool>()) plain = false;
      // A bold row inside the group is itself a total, so adding it would count its plain rows
      // twice. It still counts as a member.
      if (!plain) continue;
      for (const auto& c : rows[k]["cells"])
        if (c["numeric"].get<bool>() && c["format"] == "# ##0.00")
          sum[c["col"].get<int>()] += kopecks(c["value"].get<double>());
    }
    if (members == 0) continue;
    ++totals;
    // A column that no plain row fills is created in sum as zero, so the total there must be zero
    // too.
    for (const auto& [col, v] : own) EXPECT_EQ(v, sum[col]) << "total in row " << r["row"] << ", column " << col;
    // The reverse direction: a column whose plain rows add up to something other than zero needs a
    // cell in the total row.
    for (const auto& [col, v] : sum)
      if (!own.count(col)) EXPECT_EQ(v, 0) << "total in row " << r["row"] << " misses column " << col;
  }
  EXPECT_GT(totals, 0) << "no total line was checked";

  // Print setup: repeated and frozen header rows, fitted to the page width.
  EXPECT_TRUE(sheet["fitToPage"].get<bool>());
  EXPECT_EQ(sheet["fitToWidth"], 1);
  // Only the presence of a setting is checked here and for the frozen rows, not which rows it
  // covers.
  EXPECT_TRUE(sheet["printTitleRows"].is_string()) << sheet["printTitleRows"];
  EXPECT_TRUE(sheet["freeze"].is_string()) << sheet["freeze"];
}

std::optional<std::string> libreOfficeCsv(const std::filesystem::path& file, const std::filesystem::path& scratch) {
  int status = 0;
  run("command -v soffice >/dev/null 2>&1", status);
  if (status != 0) return std::nullopt;
  std::filesystem::create_directories(scratch / "profile");
  std::filesystem::create_directories(scratch / "out");
  // 44: comma, 34: quote, 76: UTF-8; a profile of its own so parallel tests do not meet.
  std::string cmd = "soffice -env:UserInstallation=file://" + (scratch / "profile").string() +
                    " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " +
                    quoted((scratch / "out").string()) + " " + quoted(file.string()) + " >/dev/null 2>&1";
  // Success is judged by this file existing, not by the exit status. A CSV of the same name
  // already in scratch would be taken as the result, so scratch must be fresh.
  std::filesystem::path csv = scratch / "out" / file.filename().replace_extension(".csv");
  // Its first start on a machine, beside other starts, may end before converting.
  for (int attempt = 0; attempt < 3 && !std::filesystem::exists(csv); ++attempt) run(cmd, status);
  std::ifstream in(csv, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "LibreOffice made no CSV of " << file;
    // An empty string, unlike nullopt, tells the caller that LibreOffice is there but the
    // conversion failed.
    return std::string();
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Reads the text one character at a time. The flag any records whether the current row has begun,
// so a last line without a line feed is kept and a final line feed adds no extra row.
std::vector<std::vector<std::string>> parseCsv(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    char c = csv[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one, and commas and line feeds belong to the
      // cell: "a ""b"", c" is the single cell a "b", c.
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') cell += csv[++i];
      else if (c == '"') quoted = false;
      else cell += c;
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(cell);
      cell.clear();
      any = true;
    } else if (c == '\n') {
      // A blank line still gives a row with one empty cell, which keeps later row numbers in step
      // with the sheet.
      row.push_back(cell);
      rows.push_back(row);
      row.clear();
      cell.clear();
      any = false;
    } else if (c != '\r') {
      cell += c;
      any = true;
    }
  }
  if (any) {
    row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

void expectLibreOfficeAgrees(const std::filesystem::path& file, const json& book,
                             const std::filesystem::path& scratch) {
  auto csv = libreOfficeCsv(file, scratch);
  if (!csv) {
    std::cout << "[  SKIPPED ] LibreOffice is not installed: its CSV of the spreadsheet is not compared\n";
    return;
  }
  ASSERT_FALSE(book.is_null());
  auto rows = parseCsv(*csv);
  int compared = 0;
  for (const auto& r : book["sheets"][0]["rows"]) {
    auto ri = r["row"].get<std::size_t>();
    for (const auto& c : r["cells"]) {
      auto ci = c["col"].get<std::size_t>();
      std::string lo = ri < rows.size() && ci < rows[ri].size() ? rows[ri][ci] : std::string("<none>");
      if (c["numeric"].get<bool>()) {
        // Shown with the cell's format: thousands blanks (plain or no-break) dropped.
        std::string plain;
        for (std::size_t i = 0; i < lo.size(); ++i) {
          if (lo[i] == ' ') continue;
          if (static_cast<unsigned char>(lo[i]) == 0xC2 && i + 1 < lo.size() &&
              static_cast<unsigned char>(lo[i + 1]) == 0xA0) {
            ++i;
            continue;
          }
          // This blank takes three bytes: two are skipped here and the third by the loop.
          if (lo.compare(i, 3, "\xE2\x80\xAF") == 0) {  // narrow no-break space
            i += 2;
            continue;
          }
          // A decimal comma becomes the point strtod expects: "1 234,50" is read as 1234.50.
          plain += lo[i] == ',' ? '.' : lo[i];
        }
        char* end = nullptr;
        double v = std::strtod(plain.c_str(), &end);
        // The whole text must be consumed, or "12abc" would pass as 12.
        EXPECT_TRUE(!plain.empty() && end && *end == 0) << "row " << ri << " col " << ci << ": \"" << lo << "\"";
        EXPECT_EQ(kopecks(v), kopecks(c["value"].get<double>())) << "row " << ri << " col " << ci << ": " << lo;
      } else {
        EXPECT_EQ(lo, c["value"].get<std::string>()) << "row " << ri << " col " << ci;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace zatrax::test
