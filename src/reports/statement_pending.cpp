/*
 * Passes the report's name to ui::notBuilt and ignores the variant.
 */
#include "reports/reports.h"
#include "ui/not_built.h"

namespace zatrax::reports {

void PRINT_VEDAN(ui::Context& ctx, int) { ui::notBuilt(ctx, "PRINT_VEDAN"); }

}  // namespace zatrax::reports
