#pragma once
// The text of the budget execution report: the heading of the report frame, the table
// by article for the chosen months, and on a page of its own the tables by month and
// cumulative from January.
#include "reports/execution_figures.h"

namespace zatrax::reports {

/// Width of the report's dash lines.
constexpr int kExecutionWidth = 133;

/// Writes the title and the selection heading into f.out() (print settings already set).
void writeExecutionHeading(ReportFrame& f);
/// Writes the tables and the date line after the heading.
void writeExecutionBody(ReportFrame& f, const ExecutionFigures& fig);

/// The execution in per cent as the report writes it ("105.25"), empty when nullopt.
Text percentText(const std::optional<Money>& p);

}  // namespace zatrax::reports
