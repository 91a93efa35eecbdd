#pragma once
// Data entry: the entry run over FACT.DB (mode 1) or LIMIT.DB (mode 2).
#include "ui/context.h"

namespace zatrax::entry {

void VVOD(ui::Context& ctx, int mode);

/// The information panel of the current record of the current table (CR LF after
/// each line; empty for a blank row).
ui::Text VIEW_INFO(ui::Context& ctx, const ui::Lines& akod, const ui::Lines& abill, const ui::Lines& aorg,
                   const ui::Lines& apodkod, const ui::Lines& astat, const ui::Lines& arazdel);

}  // namespace zatrax::entry
