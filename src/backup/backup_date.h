#pragma once
// DATEZIP.DB: the date of the last successful copy.
#include <chrono>

#include "ui/context.h"

namespace zatrax::backup {

/// Records today as the date of the last copy (the table emptied, one record with the
/// date). Silently does nothing when the table cannot be opened exclusively (another
/// workstation uses it). Closes all tables.
void recordBackupDate(ui::Context& ctx);

}  // namespace zatrax::backup
