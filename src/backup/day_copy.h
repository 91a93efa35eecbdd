#pragma once
// The copy of the day: the archive of the data folder in PATHZIP/DD-MM-YYYY/ZATRAX.ZIP.
#include <filesystem>
#include <optional>

#include "ui/context.h"

namespace zatrax::backup {

enum class CopyResult { Made, Failed, Declined };

/// Makes today's copy with its windows and dialogs (MADEZIPHDD); `ask` false skips the
/// question. Tells whether a complete copy was made.
CopyResult makeDayCopy(ui::Context& ctx, bool ask);

/// The roll-back copy made just before a restore: the same windows as the day's copy,
/// without the question, but in a folder of its own (rollBackFolderName), so that no
/// copy is ever replaced by it, the one being restored least of all. The archive's path,
/// or nullopt when it could not be made (the user was told).
std::optional<std::filesystem::path> makeRollBackCopy(ui::Context& ctx);

/// Where a copy away from ZIP is looked for or offered: the first writable removable
/// medium (/media/<user>/*, /run/media/<user>/*), else the home folder, else `fallback`.
std::filesystem::path removableOrHome(const std::filesystem::path& fallback);

/// The folder of today's copy.
std::filesystem::path todayFolder(const ui::Context& ctx);

}  // namespace zatrax::backup
