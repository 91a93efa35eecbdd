#include "check/check_report.h"

#include <string>
#include <utility>

using namespace zatrax::platform;

namespace zatrax::check {
namespace {

// Column of each part of a record line.
constexpr int kRecnoEnd = 16;  // the record number ends before this column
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

Text dashes(int n) { return Text(static_cast<std::size_t>(n), '-'); }

// A number right-aligned in `width`; a wider one is written whole, never cut.
Text number(std::int64_t n, std::size_t width) {
  std::string s = std::to_string(n);
  return s.size() >= width ? s : Text(width - s.size(), ' ') + s;
}

// A number with leading zeros up to `width` digits (the period "03.2024").
Text zeroPadded(std::int64_t n, std::size_t width) {
  std::string s = std::to_string(n);
  return n < 0 || s.size() >= width ? s : Text(width - s.size(), '0') + s;
}

// Moves to column c; a longer text before it keeps one blank between.
void at(LineWriter& w, int c) {
  if (w.column() >= static_cast<std::size_t>(c)) w.write(" ");
  else w.col(c);
}

Text problemsText(ProblemSet p) {
  Text out;
  for (Problem k : allProblems()) {
    if (!p.has(k)) continue;
    if (!out.empty()) out += "; ";
    out += problemText(k);
  }
  return out;
}

void writeRecord(LineWriter& w, const FoundRecord& r) {
  w.write(tableName(r.table));
  Text recno = number(r.recno, 7);
  at(w, kRecnoEnd - static_cast<int>(recno.size()));
  w.write(recno);
  at(w, kPeriod);
  w.write(zeroPadded(r.month, 2) + "." + zeroPadded(r.year, 4));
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

bool shown(Problem k, const CheckResult& r) {
  return r.kbkChecked || (k != Problem::KbkBlank && k != Problem::KbkUnknown);
}

void writeCount(LineWriter& w, const Text& text, std::size_t count) {
  w.down(1, 1);
  w.write(text);
  Text n = number(static_cast<std::int64_t>(count), 8);
  at(w, kCountEnd - static_cast<int>(n.size()));
  w.write(n);
}

}  // namespace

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
  w.down(1, 5);
  w.write(ru("ДАТА ПРОВЕРКИ: ") + ui::formatDate(now.date) + "  " + ui::formatTime(now));
  w.down(1, 5);
  w.write(ru("ПРОВЕРЕНЫ ТАБЛИЦЫ: FACT.DB (ЗАПИСЕЙ: ") + std::to_string(result.factRecords) +
          ru("), LIMIT.DB (ЗАПИСЕЙ: ") + std::to_string(result.limitRecords) + ")");
  if (!result.kbkChecked) {
    w.down(1, 5);
    w.write(ru("КБК НЕ ПРОВЕРЯЛИСЬ: СПРАВОЧНИК \"БЮДЖЕТНАЯ КЛАССИФИКАЦИЯ РФ\" ПУСТ"));
  }
  w.newLine("");
  w.newLine(dashes(kReportWidth));
  w.newLine(ru("Таблица"));
  at(w, kRecnoEnd - 6);
  w.write(ru("Запись"));
  const std::pair<int, const char*> titles[] = {{kPeriod, "Период"}, {kBill, "Ис"},    {kOrg, "Учр"},
                                                {kMo, "Журнал"},      {kRazdel, "КБК"}, {kKod, "Ст."},
                                                {kPodkod, "Пст"},     {kStatn, "Расх"}, {kProblems, "Ошибки"}};
  for (auto [column, title] : titles) {
    at(w, column);
    w.write(ru(title));
  }
  w.newLine(dashes(kReportWidth));
  for (const auto& r : result.found) {
    w.down(1, 0);
    writeRecord(w, r);
  }
  w.newLine(dashes(kReportWidth));
  w.down(1, 1);
  w.write(ru("ЗАПИСЕЙ С ОШИБКАМИ ПО ВИДАМ:"));
  for (std::size_t k = 0; k < kProblemKinds; ++k)
    if (shown(allProblems()[k], result)) writeCount(w, "    " + problemText(allProblems()[k]), result.perKind[k]);
  w.newLine(dashes(kReportWidth));
  writeCount(w, ru("ВСЕГО ЗАПИСЕЙ С ОШИБКАМИ:"), result.found.size());
  w.newLine(dashes(kReportWidth));
}

}  // namespace zatrax::check
