#pragma once
// The new program folder gets the help file of the running program's version.
#include <filesystem>

#include "ui/context.h"

namespace zatrax::newfolder {

/// `db`/ZATRAX.MHT, spelt as an existing file of that name in any letter case is.
std::filesystem::path helpFilePlace(const std::filesystem::path& db);

/// Writes the program's own help file at `target`, beside and renamed over, so that it
/// is whole or absent; false when it could not be written.
bool writeHelpFile(const std::filesystem::path& target);

/// Writes the program's own help file as `db`/ZATRAX.MHT (replacing a help file of that
/// name in any letter case that the data copy brought along), under the wait message
/// of a copy. The file is written beside and renamed over, so it is whole or absent.
/// When it cannot be written: the error box "ОШИБКА СОЗДАНИЯ <path>" and false.
bool layHelpFile(ui::Context& ctx, const std::filesystem::path& db);

}  // namespace zatrax::newfolder
