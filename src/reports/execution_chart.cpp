/*
 * Turns the summed execution figures into the data of a chart. The series hold the twelve months
 * of the year, while the table holds the articles of the chosen months, because the figures keep
 * those two sums apart. Cells carry no names, so executionColumns and chartRow must keep the same
 * order: four amounts, then actual per cent, then cash per cent.
 */
#include "reports/execution_chart.h"

#include "ui/tables.h"

using zatrax::platform::ru;

namespace zatrax::reports {
namespace {

ui::ChartRow chartRow(const ExecutionRow& r) {
  ui::ChartRow c{r.label, {}, r.overspent()};
  for (Money m : r.amounts) c.cells.push_back(m);
  // Pushed even when it holds no value, so that the cash per cent stays under its own column.
  c.cells.push_back(r.actualPercent());
  c.cells.push_back(r.cashPercent());
  return c;
}

}  // namespace

std::vector<ui::ChartColumn> executionColumns() {
  std::vector<ui::ChartColumn> columns;
  for (const Text& name : executionSeriesNames()) columns.push_back({name, false});
  columns.push_back({ru("Исполнение, % (факт / ЛБО)"), true});
  columns.push_back({ru("Исполнение, % (касса / ЛБО)"), true});
  return columns;
}

ui::Chart executionChart(const ExecutionFigures& fig, const Lines& articleBook, const Text& title,
                         const Lines& heading) {
  ui::Chart chart;
  chart.title = title;
  chart.heading = heading;
  for (int m = 1; m <= 12; ++m) chart.months[static_cast<std::size_t>(m - 1)] = ui::SMONTH(m);
  for (std::size_t k = 0; k < ExecutionKinds; ++k) {
    ui::ChartSeries s{executionSeriesNames()[k], {}};
    for (std::size_t m = 0; m < 12; ++m) s.values[m] = fig.months()[m][k];
    chart.series.push_back(std::move(s));
  }
  chart.table.labelHeader = ru("Статья");
  chart.table.columns = executionColumns();
  auto rows = articleRows(fig, articleBook);
  for (const auto& r : rows) chart.table.rows.push_back(chartRow(r));
  // Summed from the rows just shown, so the total's per cents come from the summed amounts.
  chart.table.total = chartRow(totalRow(rows, ru("Итого")));
  chart.table.markNote = ru("Цветом отмечены статьи, где фактические расходы превышают ассигнования (ЛБО)");
  return chart;
}

}  // namespace zatrax::reports
