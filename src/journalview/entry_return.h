#pragma once
// "Вернуть": a record put back as an entry of the journal found it, itself recorded.
#include <filesystem>
#include <optional>

#include "journal/journal_table.h"
#include "ui/context.h"

namespace zatrax::journalview {

/// Puts the record of `e` back as it was before: a deleted one appended again, a changed
/// one given its image before, an added one deleted; a changed or added record only while
/// the table still holds it as the entry left it. Refuses, saying why, when the entry
/// cannot be returned, the table is in use elsewhere, or the month is in the archive.
/// True when returned.
bool returnEntry(ui::Context& ctx, const journal::Entry& e);

/// False when the change of a "=" or "-" entry never reached its table (the program
/// stopped between the entry and the change): the table holds the record as it was
/// before and not as the entry left it. Nothing when that cannot be told (another kind of
/// entry, the table held elsewhere or gone).
std::optional<bool> changeReached(const std::filesystem::path& pathDb, const journal::Entry& e);

}  // namespace zatrax::journalview
