#pragma once
// The two working tables and their archive twins, as the archive screens offer them.
#include <string>

#include "ui/library.h"

namespace zatrax::archive {

/// The table list of the period choice and of the viewer: item 1 the actual
/// expenditures, item 2 the estimate, appropriation and cash table.
ui::Lines tableChoiceItems();

/// The working table of a choice (1: "FACT.DB", 2: "LIMIT.DB").
std::string workingTable(int vibor);
/// Its archive twin (1: "AFACT.DB", 2: "ALIMIT.DB").
std::string archiveTable(int vibor);

}  // namespace zatrax::archive
