#pragma once
// Change news (WILLDELT.DB with its read marker) and help (ZATRAX.mht).
#include "ui/context.h"

namespace zatrax::app {

/// Library start-up: SVEDREAD becomes false when the last record's READDELT is not "+".
void PBEGIN(ui::Context& ctx);
/// Shows the change news and sets SVEDREAD true.
void NEWSPROGRAMM(ui::Context& ctx);
/// Records the news of the installed version as read (at quit).
void WRITESVEDREAD(ui::Context& ctx);
/// Opens the help file with the desktop's viewer.
void SALHLP(ui::Context& ctx);

}  // namespace zatrax::app
