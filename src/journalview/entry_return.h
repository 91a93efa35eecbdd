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
/// Asks first, showing the record as it is and as it will be ("Не возвращать" first, the
/// default). True when returned.
bool returnEntry(ui::Context& ctx, const journal::Entry& e);

/// False when the table shows nothing of a "=" or "-" entry's change: it holds the record
/// as it was before and not as the entry left it. That is a change that never reached the
/// table (the program stopped between the entry and the change), or one returned or
/// undone since: the journal's later entries tell which (EntryHistory). Nothing when it
/// cannot be told (another kind of entry, the table held elsewhere or gone).
std::optional<bool> changeSeenInTable(const std::filesystem::path& pathDb, const journal::Entry& e);

}  // namespace zatrax::journalview
