#pragma once
// Moving months between the working tables and the archive, and the archive viewer.
#include "ui/context.h"

namespace zatrax::archive {

void D_IN_ARCHIV(ui::Context& ctx);
void D_FROM_ARCHIV(ui::Context& ctx);
void VIEW_ARCHIV(ui::Context& ctx);

}  // namespace zatrax::archive
