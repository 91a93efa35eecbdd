#pragma once
// Putting the data files of a copy back into the data folder.
#include <filesystem>

#include "ui/context.h"

namespace zatrax::backup {

/// Reads the archive `zip`, refuses it when it is damaged or holds anything but data files,
/// shows it (TESTANDSHOWARCHIVE, under the name `shown`) and, when the user goes on,
/// extracts it into a work folder beside the data, checks every file, and only then puts
/// each one in place of its data file by a rename. Every refusal and failure before the
/// renames is told to the user and leaves the data folder as it was. True when restored.
/// `copyName` names the copy in the change journal (its date).
bool restoreDataFiles(ui::Context& ctx, const std::filesystem::path& zip, const std::filesystem::path& shown,
                      const ui::Text& copyName);

}  // namespace zatrax::backup
