#pragma once
// The change journal through a restore: a copy's journal comes back with the entries
// made since the copy after its own, and the restore itself as the last entry.
#include <filesystem>
#include <string>
#include <vector>

#include "ui/context.h"

namespace zatrax::backup {

/// Prepares the journal of a restore before anything is replaced. `restored` are the
/// names of the copy's files extracted into `work`; when the copy holds a journal, the
/// one in `work` becomes the copy's entries, then those of the present journal made
/// since, then the "R" entry; otherwise the "R" entry goes to the present journal.
/// Throws platform::DbfError when the journal cannot be written.
void carryJournal(ui::Context& ctx, const std::filesystem::path& work, const std::vector<std::string>& restored,
                  const ui::Text& copyName);

}  // namespace zatrax::backup
