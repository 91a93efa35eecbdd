/*
 * Sums fact and plan records into two sets of totals, by month of the year and by article for the
 * chosen period, then turns them into labelled rows. Records go in first through addPlan and
 * addActual, and partial runs are merged with add. The row functions only read the totals, and a
 * total row is summed from finished rows.
 */
#include "reports/execution_figures.h"

#include "ui/tables.h"

using zatrax::platform::ru;
using zatrax::platform::trimRight;

namespace zatrax::reports {

namespace {
// 128 bits: kopecks times 10000 may pass the 64-bit range for very large amounts.
__extension__ using Wide = __int128;
}  // namespace

// Works on magnitudes and puts the sign back last, because integer division truncates toward zero;
// adding half the divisor then rounds halves away from zero. For 1 against 32 kopecks, (20000 +
// 32) / 64 gives 313, or 3.13 %; for -1 it gives -313.
std::optional<Money> percentOf(Money part, Money whole) {
  if (whole.isZero()) return std::nullopt;
  Wide n = static_cast<Wide>(part.kop) * 10000;
  Wide d = whole.kop;
  bool negative = (n < 0) != (d < 0);
  if (n < 0) n = -n;
  if (d < 0) d = -d;
  Wide q = (2 * n + d) / (2 * d);
  return Money(static_cast<std::int64_t>(negative ? -q : q));
}

void ExecutionFigures::add(const FactRecord& r, ExecutionKind kind, Money m) {
  std::int64_t month = r.month();
  if (month >= 1 && month <= 12) months_[static_cast<std::size_t>(month - 1)][kind] += m;
  // Sub-article, expense and tag stay blank or zero, so all records of an article share one key.
  if (period_.inPeriod(month)) articles_.at(CodeKey{CodeKey::code(r.kod()), {' ', ' ', ' '}, 0, 0})[kind] += m;
}

void ExecutionFigures::addPlan(const FactRecord& r) {
  ++records_;
  // One month and one article look-up for the record's three amounts.
  const std::int64_t month = r.month();
  const Money estimate = r.summa2(), appropriations = r.summa(), cash = r.summa1();
  auto addTo = [&](ExecutionAmounts& a) {
    a[Estimate] += estimate;
    a[Appropriations] += appropriations;
    a[Cash] += cash;
  };
  // Months outside the chosen period still count here, so the month and article tables may have
  // different totals.
  if (month >= 1 && month <= 12) addTo(months_[static_cast<std::size_t>(month - 1)]);
  if (period_.inPeriod(month)) addTo(articles_.at(CodeKey{CodeKey::code(r.kod()), {' ', ' ', ' '}, 0, 0}));
}

void ExecutionFigures::addActual(const FactRecord& r) {
  ++records_;
  add(r, Actual, r.summa());
}

// Both sides need the same period, since the later articles were already filtered by their own.
// Merging in table order keeps articles in first-met order.
void ExecutionFigures::add(const ExecutionFigures& later) {
  records_ += later.records_;
  for (std::size_t m = 0; m < 12; ++m)
    for (std::size_t k = 0; k < ExecutionKinds; ++k) months_[m][k] += later.months_[m][k];
  articles_.add(later.articles_);
}

std::array<ExecutionAmounts, 12> ExecutionFigures::cumulative() const {
  std::array<ExecutionAmounts, 12> c = months_;
  // Goes upward because each month adds the already accumulated one before it: 10, 5, 7 become 10,
  // 15, 22.
  for (std::size_t m = 1; m < 12; ++m)
    for (std::size_t k = 0; k < ExecutionKinds; ++k) c[m][k] += c[m - 1][k];
  return c;
}

namespace {

bool anyAmount(const ExecutionAmounts& a) {
  for (Money m : a)
    if (!m.isZero()) return true;
  return false;
}

std::vector<ExecutionRow> rowsOfMonths(const std::array<ExecutionAmounts, 12>& months) {
  std::vector<ExecutionRow> rows;
  for (int m = 1; m <= 12; ++m) rows.push_back({ui::SMONTH(m), months[static_cast<std::size_t>(m - 1)]});
  return rows;
}

}  // namespace

std::vector<ExecutionRow> articleRows(const ExecutionFigures& fig, const Lines& articleBook) {
  std::vector<ExecutionRow> rows;
  for (const auto& e : fig.articles().sorted()) {
    // Each amount is tested by itself, so 100 and -100 in different columns still keep the row.
    if (!anyAmount(e.amounts)) continue;
    const Text* entry = entryByCode(articleBook, e.key.kodText());
    rows.push_back({trimRight(entry ? *entry : Text(e.key.kodText())), e.amounts});
  }
  return rows;
}

std::vector<ExecutionRow> monthRows(const ExecutionFigures& fig) { return rowsOfMonths(fig.months()); }
std::vector<ExecutionRow> cumulativeRows(const ExecutionFigures& fig) { return rowsOfMonths(fig.cumulative()); }

// Percentages of this row come from the summed amounts, not from the rows' percentages.
ExecutionRow totalRow(const std::vector<ExecutionRow>& rows, const Text& label) {
  ExecutionRow total{label, {}};
  for (const auto& r : rows)
    for (std::size_t k = 0; k < ExecutionKinds; ++k) total.amounts[k] += r.amounts[k];
  return total;
}

// The order must match ExecutionKind, which indexes the amounts.
const std::array<Text, ExecutionKinds>& executionSeriesNames() {
  static const std::array<Text, ExecutionKinds> names = {ru("Утверждено по смете"), ru("Ассигнования (ЛБО)"),
                                                         ru("Кассовые расходы"), ru("Фактические расходы")};
  return names;
}

}  // namespace zatrax::reports
