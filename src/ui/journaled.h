#pragma once
// The change journal as the routines see it: the tables they let the user change are
// watched, so that every change of a record is in the journal before it is in the table.
#include "platform/dbf_error.h"
#include "platform/dbf_table.h"
#include "platform/who.h"
#include "ui/context.h"

namespace zatrax::ui {

/// Who works at this copy, as the journal and the list of running copies name them: the
/// USERNAME setting when there is one, else the account's name; the host.
platform::Who whoWorksHere(const Context& ctx);

/// Sets up this copy's journal writer for the data folder (the journal itself is made
/// when missing, silently: a folder without one is normal).
void startJournal(Context& ctx);

/// True for a failure of the journal itself that setting it aside can mend (a damaged
/// or unwritable journal, not one held by another workstation).
bool journalBroken(const platform::DbfError& e);

/// Offers, after `why`, to set the journal aside and start a new one whose first entry
/// names the old; tells what was done. True when a new journal was started.
bool offerNewJournal(Context& ctx, const Lines& why);

/// Watches `table` for the journal when this copy keeps one.
void journaled(Context& ctx, platform::Table& table);

}  // namespace zatrax::ui
