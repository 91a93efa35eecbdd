#pragma once
// The browse columns and titles of the two archive tables.
#include <vector>

#include "ui/library.h"

namespace zatrax::archive {

/// Columns of AFACT.DB (vibor 1) or ALIMIT.DB (vibor 2): no edit action, no direct editing.
std::vector<ui::BrowseColumn> viewerColumns(int vibor);
/// "Просмотр архива (...)" with the table's name.
ui::Text viewerTitle(int vibor);

}  // namespace zatrax::archive
