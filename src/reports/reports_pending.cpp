/*
 * Each entry point here hands the caller's context and its own name to ui::notBuilt and does
 * nothing else.
 */
#include "reports/reports.h"
#include "ui/not_built.h"

namespace zatrax::reports {

void PRINT_FACTRI(ui::Context& ctx) { ui::notBuilt(ctx, "PRINT_FACTRI"); }
void PRINT_FACTRMO(ui::Context& ctx) { ui::notBuilt(ctx, "PRINT_FACTRMO"); }
void PRINT_FACTRER(ui::Context& ctx) { ui::notBuilt(ctx, "PRINT_FACTRER"); }
void PRINT_FACTG(ui::Context& ctx) { ui::notBuilt(ctx, "PRINT_FACTG"); }

}  // namespace zatrax::reports
