#pragma once
// The spreadsheet of the budget execution report, from the same rows as its text: the
// table by article with its total, then the months of the year and the cumulative
// amounts, each amount and per cent a numeric cell.
#include "reports/execution_figures.h"

namespace zatrax::reports {

/// Builds f.sheet (after the period and the selection are known).
void sheetExecution(ReportFrame& f, const ExecutionFigures& fig);

}  // namespace zatrax::reports
