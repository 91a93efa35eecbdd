#pragma once
// The actual-expenditure reports and the analytical accounting statement.
#include "ui/context.h"

namespace zatrax::reports {

void PRINT_FACTR(ui::Context& ctx);
void PRINT_FACTRI(ui::Context& ctx);
void PRINT_FACTRMO(ui::Context& ctx);
void PRINT_FACTRER(ui::Context& ctx);
void PRINT_FACTG(ui::Context& ctx);
/// 1: the statement; 2: the statement with cash expenditures.
void PRINT_VEDAN(ui::Context& ctx, int variant);
/// Budget execution: the plan against the actual expenditures by month and by article,
/// a chart window and a text report.
void PRINT_ISPOLN(ui::Context& ctx);

}  // namespace zatrax::reports
