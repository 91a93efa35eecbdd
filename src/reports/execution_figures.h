#pragma once
// The figures of the budget execution report (PRINT_ISPOLN), reckoned once in one pass
// over each table: the estimate, appropriations and cash expenditures of LIMIT.DB and
// the actual expenditures of FACT.DB, by month of the year and by article for the
// chosen months. The text report, the chart window and the spreadsheet are all drawn
// from these rows.
#include <array>
#include <optional>
#include <vector>

#include "reports/code_totals.h"
#include "reports/report_frame.h"

namespace zatrax::reports {

/// The four amounts in the order the report shows them.
enum ExecutionKind { Estimate, Appropriations, Cash, Actual, ExecutionKinds };
using ExecutionAmounts = std::array<Money, ExecutionKinds>;

/// Per cent of `part` against `whole` in hundredths (105.25 % is Money(10525)), rounded
/// half away from zero; nullopt when `whole` is zero.
std::optional<Money> percentOf(Money part, Money whole);

/// One line of a table: a label, the four amounts, and the execution in per cent
/// (actual / appropriations, cash / appropriations).
struct ExecutionRow {
  Text label;
  ExecutionAmounts amounts{};
  std::optional<Money> actualPercent() const { return percentOf(amounts[Actual], amounts[Appropriations]); }
  std::optional<Money> cashPercent() const { return percentOf(amounts[Cash], amounts[Appropriations]); }
  /// Actual expenditures exceed the appropriations.
  bool overspent() const { return amounts[Actual] > amounts[Appropriations]; }
};

class ExecutionFigures {
 public:
  explicit ExecutionFigures(const Period& period) : period_(period) {}

  /// A LIMIT.DB record of the year that passed the selection.
  void addPlan(const FactRecord& r);
  /// A FACT.DB record of the year that passed the selection (closing entry left out).
  void addActual(const FactRecord& r);

  /// Adds the figures of a later run of the same passes.
  void add(const ExecutionFigures& later);

  /// No record of the year passed the selection in either table.
  bool empty() const { return records_ == 0; }
  /// The amounts of each month of the year, January first.
  const std::array<ExecutionAmounts, 12>& months() const { return months_; }
  /// The amounts from January up to each month.
  std::array<ExecutionAmounts, 12> cumulative() const;
  /// Amounts of the chosen months by article code, articles in the order first met.
  const CodeTotals<ExecutionKinds>& articles() const { return articles_; }

 private:
  void add(const FactRecord& r, ExecutionKind kind, Money m);

  Period period_;
  std::size_t records_ = 0;
  std::array<ExecutionAmounts, 12> months_{};
  CodeTotals<ExecutionKinds> articles_;
};

/// The rows of the three tables. Articles: sorted by code, labelled with their book
/// entry, those whose four amounts are all zero left out. Months: all twelve.
std::vector<ExecutionRow> articleRows(const ExecutionFigures& fig, const Lines& articleBook);
std::vector<ExecutionRow> monthRows(const ExecutionFigures& fig);
std::vector<ExecutionRow> cumulativeRows(const ExecutionFigures& fig);
/// The sum of the rows, labelled `label`.
ExecutionRow totalRow(const std::vector<ExecutionRow>& rows, const Text& label);

/// The series names: "Утверждено по смете", "Ассигнования (ЛБО)", "Кассовые расходы",
/// "Фактические расходы".
const std::array<Text, ExecutionKinds>& executionSeriesNames();

}  // namespace zatrax::reports
