/*
 * Answers the three archive entry points by passing each one's name to ui::notBuilt, touching no
 * table itself.
 */
#include "archive/archive.h"
#include "ui/not_built.h"

namespace zatrax::archive {

void D_IN_ARCHIV(ui::Context& ctx) { ui::notBuilt(ctx, "D_IN_ARCHIV"); }
void D_FROM_ARCHIV(ui::Context& ctx) { ui::notBuilt(ctx, "D_FROM_ARCHIV"); }
void VIEW_ARCHIV(ui::Context& ctx) { ui::notBuilt(ctx, "VIEW_ARCHIV"); }

}  // namespace zatrax::archive
