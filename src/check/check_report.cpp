/*
 * Lays out the result of the data check in two forms: fixed-width text through a LineWriter and a
 * sheet of text and number cells. Both take their heading lines, column titles, period and problem
 * texts from the same helpers, and both give the found records first, then the counts by kind,
 * then the total. recordHeader and recordLine return single lines set on the same columns as the
 * text report.
 */
#include "check/check_report.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace zatrax::platform;

namespace zatrax::check {
namespace {

// Column of each part of a record line.
constexpr int kRecnoEnd = 16;  // the record number ends before this column
// A period such as "03.2024" fills columns 17 to 23, which leaves one blank before kBill at 25.
constexpr int kPeriod = 17;
constexpr int kBill = 25;
constexpr int kOrg = 28;
constexpr int kMo = 32;
constexpr int kRazdel = 43;
constexpr int kKod = 61;
constexpr int kPodkod = 65;
constexpr int kStatn = 69;
constexpr int kProblems = 75;
constexpr int kCountEnd = 66;  // the counts of the kinds end before this column

// The column headers, in the order of a record line.
constexpr const char* kColumnTitles[] = {"Таблица", "Запись", "Период", "Ис",  "Учр",   "Журнал",
                                         "КБК",     "Ст.",    "Пст",    "Расх", "Ошибки"};

Text dashes(int n) { return Text(static_cast<std::size_t>(n), '-'); }

// A number right-aligned in `width`; a wider one is written whole, never cut.
Text number(std::int64_t n, std::size_t width) {
  std::string s = std::to_string(n);
  // Comparing the sizes first also keeps the unsigned width - s.size() from wrapping around to a
  // huge count.
  return s.size() >= width ? s : Text(width - s.size(), ' ') + s;
}

// A number with leading zeros up to `width` digits (the period "03.2024").
Text zeroPadded(std::int64_t n, std::size_t width) {
  std::string s = std::to_string(n);
  // A negative number is written as it is, since zeros would otherwise land in front of its minus
  // sign.
  return n < 0 || s.size() >= width ? s : Text(width - s.size(), '0') + s;
}

// Moves to column c; a longer text before it keeps one blank between.
void at(LineWriter& w, int c) {
  // Text that ends exactly at c gets the blank too: 18 characters written from kRazdel (43) leave
  // the writer at 61, so the next part starts at 62 and not at kKod.
  if (w.column() >= static_cast<std::size_t>(c)) w.write(" ");
  else w.col(c);
}

Text problemsText(ProblemSet p) {
  Text out;
  for (Problem k : allProblems()) {
    if (!p.has(k)) continue;
    // The separator goes in only once something has been written, so a single problem stands
    // without one.
    if (!out.empty()) out += "; ";
    out += problemText(k);
  }
  return out;
}

// The lines under the title: when, which tables, and whether КБК were checked.
std::vector<Text> headingLines(const CheckResult& result, const ui::DateTime& now) {
  std::vector<Text> lines = {
      ru("ДАТА ПРОВЕРКИ: ") + ui::formatDate(now.date) + "  " + ui::formatTime(now),
      ru("ПРОВЕРЕНЫ ТАБЛИЦЫ: FACT.DB (ЗАПИСЕЙ: ") + std::to_string(result.factRecords) +
          ru("), LIMIT.DB (ЗАПИСЕЙ: ") + std::to_string(result.limitRecords) + ")"};
  if (!result.kbkChecked) lines.push_back(ru("КБК НЕ ПРОВЕРЯЛИСЬ: СПРАВОЧНИК \"БЮДЖЕТНАЯ КЛАССИФИКАЦИЯ РФ\" ПУСТ"));
  // Duplicates found in the books appear only as heading lines; the total at the end counts the
  // found records alone.
  lines.insert(lines.end(), result.bookDuplicates.begin(), result.bookDuplicates.end());
  return lines;
}

Text periodText(const FoundRecord& r) { return zeroPadded(r.month, 2) + "." + zeroPadded(r.year, 4); }

void writeRecord(LineWriter& w, const FoundRecord& r) {
  w.write(tableName(r.table));
  Text recno = number(r.recno, 7);
  // The number is placed by its end: 7 characters start at column 9 and stop before 16, and a
  // longer number starts further left.
  at(w, kRecnoEnd - static_cast<int>(recno.size()));
  w.write(recno);
  at(w, kPeriod);
  w.write(periodText(r));
  at(w, kBill);
  w.write(number(r.bill, 2));
  at(w, kOrg);
  w.write(number(r.org, 3));
  at(w, kMo);
  w.write(r.mo);
  at(w, kRazdel);
  w.write(r.razdel);
  at(w, kKod);
  w.write(r.kod);
  at(w, kPodkod);
  w.write(r.podkod);
  at(w, kStatn);
  w.write(number(r.statn, 4));
  at(w, kProblems);
  w.write(problemsText(r.problems));
}

// A kind that was not looked for is not counted as none found.
bool shown(Problem k, const CheckResult& r) {
  // Both КБК kinds depend on one flag, the same one that adds the heading line saying КБК were not
  // checked.
  if (k == Problem::KbkBlank || k == Problem::KbkUnknown) return r.kbkChecked;
  if (k == Problem::ExpenseWithoutGroup) return r.groupsChecked;
  return true;
}

void writeCount(LineWriter& w, const Text& text, std::size_t count) {
  w.down(1, 1);
  w.write(text);
  // At 8 characters the count starts at column 58 and ends before 66; a label that reaches column
  // 58 pushes it to the right.
  Text n = number(static_cast<std::int64_t>(count), 8);
  at(w, kCountEnd - static_cast<int>(n.size()));
  w.write(n);
}

}  // namespace

Text recordHeader() {
  LineWriter w;
  w.write(ru(kColumnTitles[0]));
  // 6 is the length of "Запись": the title takes columns 10 to 15 and so ends where the record
  // numbers below it end.
  at(w, kRecnoEnd - 6);
  w.write(ru(kColumnTitles[1]));
  const int columns[] = {kPeriod, kBill, kOrg, kMo, kRazdel, kKod, kPodkod, kStatn, kProblems};
  // The first two titles are already written, so columns[i] goes with title i + 2. A new column
  // needs its place in both arrays, in the same order, and in writeRecord.
  for (std::size_t i = 0; i < std::size(columns); ++i) {
    at(w, columns[i]);
    w.write(ru(kColumnTitles[i + 2]));
  }
  Text t = w.text();
  // One closing line break is dropped, so that the caller gets a bare line.
  if (!t.empty() && t.back() == '\n') t.pop_back();
  return t;
}

Text recordLine(const FoundRecord& r) {
  LineWriter w;
  writeRecord(w, r);
  Text t = w.text();
  if (!t.empty() && t.back() == '\n') t.pop_back();
  return t;
}

void writeCheckReport(LineWriter& w, const CheckResult& result, const ui::DateTime& now) {
  w.down(1, 5);
  w.write(ru("ПРОВЕРКА ДАННЫХ"));
  for (const Text& line : headingLines(result, now)) {
    w.down(1, 5);
    w.write(line);
  }
  w.newLine("");
  w.newLine(dashes(kReportWidth));
  w.newLine(recordHeader());
  w.newLine(dashes(kReportWidth));
  for (const auto& r : result.found) {
    w.down(1, 0);
    writeRecord(w, r);
  }
  w.newLine(dashes(kReportWidth));
  w.down(1, 1);
  w.write(ru("ЗАПИСЕЙ С ОШИБКАМИ ПО ВИДАМ:"));
  // perKind is read by the position of a kind in allProblems(), so both have to keep the same
  // order.
  for (std::size_t k = 0; k < kProblemKinds; ++k)
    if (shown(allProblems()[k], result)) writeCount(w, "    " + problemText(allProblems()[k]), result.perKind[k]);
  w.newLine(dashes(kReportWidth));
  // This counts records, not problems: a record can have several kinds at once, so the counts
  // above need not add up to it.
  writeCount(w, ru("ВСЕГО ЗАПИСЕЙ С ОШИБКАМИ:"), result.found.size());
  w.newLine(dashes(kReportWidth));
}

sheet::Sheet checkSheet(const CheckResult& result, const ui::DateTime& now) {
  sheet::Sheet s;
  s.title = ru("Проверка данных");
  const auto& d = now.date;
  // The sheet's period is the day of the check as year-month-day: 5 March 2024 gives "2024-03-05".
  s.period = zeroPadded(static_cast<int>(d.year()), 4) + "-" + zeroPadded(static_cast<unsigned>(d.month()), 2) + "-" +
             zeroPadded(static_cast<unsigned>(d.day()), 2);
  s.orientation = sheet::Orientation::Landscape;
  s.add(sheet::RowKind::Title).text(ru("ПРОВЕРКА ДАННЫХ"));
  for (const Text& line : headingLines(result, now)) s.add(sheet::RowKind::Heading).text(line);
  s.add(sheet::RowKind::Blank);
  sheet::Row& header = s.add(sheet::RowKind::Header);
  // The body rows below add their eleven cells in the order of these titles, so a change to one
  // needs the same change to the other.
  for (const char* title : kColumnTitles) header.text(ru(title));
  for (const auto& r : result.found)
    s.add(sheet::RowKind::Body)
        .text(tableName(r.table))
        .whole(r.recno)
        .text(periodText(r))
        .whole(r.bill)
        .whole(r.org)
        .text(r.mo)
        .text(r.razdel)
        .text(r.kod)
        .text(r.podkod)
        .whole(r.statn)
        .text(problemsText(r.problems));
  s.add(sheet::RowKind::Blank);
  s.add(sheet::RowKind::Heading).text(ru("ЗАПИСЕЙ С ОШИБКАМИ ПО ВИДАМ:"));
  for (std::size_t k = 0; k < kProblemKinds; ++k)
    if (shown(allProblems()[k], result))
      s.add(sheet::RowKind::Body).text(problemText(allProblems()[k])).whole(static_cast<std::int64_t>(result.perKind[k]));
  s.add(sheet::RowKind::Total).text(ru("ВСЕГО ЗАПИСЕЙ С ОШИБКАМИ:")).whole(static_cast<std::int64_t>(result.found.size()));
  return s;
}

}  // namespace zatrax::check
