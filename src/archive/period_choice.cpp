/*
 * Collects the year, month and table of a move; a 0 from a dialog means cancelled and stops the
 * questions, while values chosen before it stay in `choice`.
 */
#include "archive/archive.h"
#include "archive/table_names.h"

namespace zatrax::archive {

bool VIBOR(ui::Context& ctx, const ui::Text& title, ArchiveChoice& choice) {
  choice.gdr = ctx.ui.GOD();
  if (choice.gdr == 0) return false;
  choice.ms = ctx.ui.MES();
  if (choice.ms == 0) return false;
  choice.vibor = ctx.ui.SMENU(tableChoiceItems(), title, 0);
  return choice.vibor != 0;
}

}  // namespace zatrax::archive
