/*
 * Defines the one-argument NEW_DIR as a bare call to ui::notBuilt, so it cannot be linked together
 * with new_dir.cpp.
 */
#include "newfolder/newfolder.h"
#include "ui/not_built.h"

namespace zatrax::newfolder {

void NEW_DIR(ui::Context& ctx) { ui::notBuilt(ctx, "NEW_DIR"); }

}  // namespace zatrax::newfolder
