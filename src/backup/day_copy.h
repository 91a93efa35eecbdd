#pragma once
// The copy of the day: the archive of the data folder in PATHZIP/DD-MM-YYYY/ZATRAX.ZIP.
#include <filesystem>

#include "ui/context.h"

namespace zatrax::backup {

enum class CopyResult { Made, Failed, Declined };

/// Makes today's copy with its windows and dialogs (MADEZIPHDD); `ask` false skips the
/// question. Tells whether a complete copy was made.
CopyResult makeDayCopy(ui::Context& ctx, bool ask);

/// The folder of today's copy.
std::filesystem::path todayFolder(const ui::Context& ctx);

}  // namespace zatrax::backup
