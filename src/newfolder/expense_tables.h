#pragma once
// The expense, plan and archive tables of a new program folder start empty.
#include <filesystem>

#include "ui/context.h"

namespace zatrax::newfolder {

/// Empties AFACT.DB, ALIMIT.DB, FACT.DB and LIMIT.DB in `db`, in that order, each opened
/// exclusively; a missing one is created empty with its layout. False (after the
/// user was told why) when one of them cannot be emptied.
bool emptyExpenseTables(ui::Context& ctx, const std::filesystem::path& db);

}  // namespace zatrax::newfolder
