#pragma once
// Which role of the office a routine needs on a database server. On a folder every
// routine is open to whoever starts the program, as always.
#include <string>

#include "server/office_roles.h"
#include "ui/context.h"

namespace zatrax::app {

/// The least role that may run `routine` (a name of the routine registry).
server::OfficeRole roleNeeded(const std::string& routine);

/// Whether `routine` reads the server's tables as of one moment (one snapshot) from its
/// start: what it reads together is never half of a move or a restore.
bool readsAsOne(const std::string& routine);

/// Whether this copy's user may run `routine`: always on a folder.
bool mayRun(const ui::Context& ctx, const std::string& routine);

}  // namespace zatrax::app
