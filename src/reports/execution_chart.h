#pragma once
// The chart window's figures for the budget execution report: four series by month
// and the table by article, from the same rows as the text.
#include "reports/execution_figures.h"
#include "ui/chart.h"

namespace zatrax::reports {

/// `heading`: the selection and period lines shown above the chart.
ui::Chart executionChart(const ExecutionFigures& fig, const Lines& articleBook, const Text& title,
                         const Lines& heading);

/// The table's columns: the four amounts and the two per cents.
std::vector<ui::ChartColumn> executionColumns();

}  // namespace zatrax::reports
