/*
 * Passes the names of the menu, copy and restore routines to ui::notBuilt; DATEZIPCONTROL is
 * empty, so it shows nothing.
 */
#include "backup/backup.h"
#include "ui/not_built.h"

namespace zatrax::backup {

void CREATEZIP(ui::Context& ctx) { ui::notBuilt(ctx, "CREATEZIP"); }
void MADEZIPHDD(ui::Context& ctx, bool) { ui::notBuilt(ctx, "MADEZIPHDD"); }
void REZIP(ui::Context& ctx) { ui::notBuilt(ctx, "REZIP"); }
void DATEZIPCONTROL(ui::Context&) {}

}  // namespace zatrax::backup
