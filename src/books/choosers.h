#pragma once
// Choosing a code from a display list ("code name" lines) for the current record.
#include <string_view>

#include "ui/context.h"

namespace zatrax::books {

/// Position (1-based) of the first line that begins with `code`; 0 when none does.
int findLine(const ui::Lines& list, std::string_view code);

/// Shows `list` in the library's menu (no title, `start` preselected); the chosen
/// position, or 0 when the menu was cancelled.
int chooseLine(ui::Library& lib, const ui::Lines& list, int start);

}  // namespace zatrax::books
