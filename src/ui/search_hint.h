#pragma once
// What the search line of a browse says it finds: the browse's own columns, so that a
// book without sums does not promise to find a sum.
#include "ui/library.h"

namespace zatrax::ui {

/// The spec's own `search` when it has one, else its column headers in order, joined
/// by ", ", each starting with a small letter unless it is an abbreviation ("КБК"):
/// "номер, наименование" for the institutions.
Text searchHint(const BrowseSpec& spec);

}  // namespace zatrax::ui
