/*
 * Reads archive tables as raw record bytes and supplies the rows the archive tests start from.
 * recordBytes and joined both return sorted lists, so the expected content of a table can be put
 * together from parts and compared directly; recordsOf picks the parts by period.
 */
#include "archive/archive_support.h"

#include <algorithm>

#include "platform/dbf_table.h"

using namespace zatrax::platform;

namespace zatrax::test {

std::vector<std::string> recordBytes(const std::filesystem::path& table) {
  auto t = Table::open(table, OpenMode::Shared);
  std::vector<std::string> out;
  // The visit passes over records marked for deletion while recCount includes them, so a
  // difference between the two numbers reveals such records.
  t->forEach([&](const RecordView& r) { out.emplace_back(r.data(), t->recordLength()); });
  EXPECT_EQ(out.size(), t->recCount()) << table << " keeps records marked for deletion";
  std::sort(out.begin(), out.end());
  return out;
}

// The table is opened only for its layout, so the records must come from a table with the same
// one. With inPeriod false the result is the complement: every record outside that year and month.
// The order of the input is kept.
std::vector<std::string> recordsOf(const std::filesystem::path& table, const std::vector<std::string>& records,
                                   int year, int month, bool inPeriod) {
  auto t = Table::open(table, OpenMode::Shared);
  const int fy = t->fieldOrThrow("YEAR"), fm = t->fieldOrThrow("MONTH");
  std::vector<std::string> out;
  for (const auto& rec : records) {
    RecordView r(t->layout(), rec.data());
    if ((r.num(fy) == year && r.num(fm) == month) == inPeriod) out.push_back(rec);
  }
  return out;
}

// The first list is taken by value, so the caller's copy stays as it was.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

// Tests address these rows by number: row 2 has blank codes, row 3 the closing entry, row 6
// institution 3. Add new rows at the end and recheck the totals.
std::vector<Row> factRows() {
  return {
      {{"YEAR", "2023"}, {"MONTH", "5"}, {"BILL", "1"}, {"ORG", "1"}, {"MO", "МО-1"},
       {"RAZDEL", "07020000000111211"}, {"KOD", "211"}, {"PODKOD", "001"}, {"STATN", "12"}, {"SUMMA", "1234.56"}},
      // No source chosen, no КБК, no article: blanks must stay blanks.
      {{"YEAR", "2023"}, {"MONTH", "5"}, {"ORG", "2"}, {"MO", "МО-2"}, {"SUMMA", "-0.01"}},
      {{"YEAR", "2023"}, {"MONTH", "5"}, {"BILL", "2"}, {"ORG", "1"}, {"MO", "ЗАК/ЗП"}, {"KOD", "212"},
       {"SUMMA", "999999999.99"}},
      {{"YEAR", "2023"}, {"MONTH", "4"}, {"BILL", "1"}, {"ORG", "1"}, {"MO", "МО-1"}, {"KOD", "211"},
       {"SUMMA", "10"}},
      {{"YEAR", "2023"}, {"MONTH", "6"}, {"BILL", "1"}, {"ORG", "1"}, {"MO", "МО-1"}, {"KOD", "211"},
       {"SUMMA", "20"}},
      {{"YEAR", "2022"}, {"MONTH", "5"}, {"BILL", "1"}, {"ORG", "3"}, {"MO", "МО-1"}, {"KOD", "213"},
       {"SUMMA", "30.5"}},
      {{"YEAR", "2024"}, {"MONTH", "5"}, {"BILL", "1"}, {"ORG", "3"}, {"MO", "МО-3"}, {"SUMMA", "40"}},
  };
}

// Rows 2 to 4 fill one amount each, so a total put under the wrong heading is noticed.
std::vector<Row> limitRows() {
  return {
      {{"YEAR", "2023"}, {"MONTH", "5"}, {"BILL", "1"}, {"ORG", "1"}, {"MO", "МО-1"}, {"KOD", "211"},
       {"PODKOD", "001"}, {"STATN", "12"}, {"SUMMA2", "1000000.01"}, {"SUMMA", "500.5"}, {"SUMMA1", "0.07"}},
      {{"YEAR", "2023"}, {"MONTH", "5"}, {"ORG", "2"}, {"SUMMA2", "7"}},
      {{"YEAR", "2023"}, {"MONTH", "12"}, {"BILL", "1"}, {"ORG", "1"}, {"SUMMA", "3"}},
      {{"YEAR", "2022"}, {"MONTH", "5"}, {"BILL", "1"}, {"ORG", "1"}, {"SUMMA1", "4"}},
  };
}

}  // namespace zatrax::test
