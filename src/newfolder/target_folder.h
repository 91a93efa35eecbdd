#pragma once
// The new program folder itself: its sub-folders and the guard against installing twice.
#include <filesystem>

#include "ui/context.h"

namespace zatrax::newfolder {

/// Makes the folder, then TEMP, RESOURCE and DB inside it, each under the wait message
/// "СОЗДАНИЕ ПАПОК..." and its path. A folder that exists already counts as made. On
/// failure the error box "ОШИБКА СОЗДАНИЯ ПАПКИ " and the path; the folders made stay.
bool makeFolders(ui::Context& ctx, const std::filesystem::path& target);

/// True when the program is installed in `target` already: its executable is there
/// under its real name, its DB holds an expense or plan table, or `target` is the
/// running program's own folder or holds its data folder. Asks only.
bool installedBefore(const ui::Context& ctx, const std::filesystem::path& target,
                     const std::filesystem::path& executable);

/// The two-line error box of a folder installed before.
void tellInstalledBefore(ui::Context& ctx);

}  // namespace zatrax::newfolder
