/*
 * Answers VVOD with the not-built notice and gives VIEW_INFO an empty text, so no panel shows.
 */
#include "entry/entry.h"
#include "ui/not_built.h"

namespace zatrax::entry {

void VVOD(ui::Context& ctx, int) { ui::notBuilt(ctx, "VVOD"); }

ui::Text VIEW_INFO(ui::Context&, const ui::Lines&, const ui::Lines&, const ui::Lines&, const ui::Lines&,
                   const ui::Lines&, const ui::Lines&) {
  return {};
}

}  // namespace zatrax::entry
