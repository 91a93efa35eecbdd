#pragma once
// Change news (WILLDELT.DB with its read marker). Help is app/help.h.
#include "ui/context.h"

namespace zatrax::app {

/// Library start-up: SVEDREAD becomes false when the last record's READDELT is not "+".
void PBEGIN(ui::Context& ctx);
/// Shows the change news and sets SVEDREAD true.
void NEWSPROGRAMM(ui::Context& ctx);
/// Records the news of the installed version as read (at quit).
void WRITESVEDREAD(ui::Context& ctx);

}  // namespace zatrax::app
