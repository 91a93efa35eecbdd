#pragma once
// The data check's reading: the reference books once each, then FACT.DB and LIMIT.DB
// opened shared, one pass over each, under the wait window. Nothing is written.
#include <optional>

#include "check/check_result.h"
#include "ui/context.h"

namespace zatrax::check {

/// Every record of FACT.DB and LIMIT.DB with its problems. nullopt when a table or a
/// book cannot be opened (held exclusively elsewhere, missing, damaged): the user was
/// told by the opening call; every table is closed and the wait window removed.
std::optional<CheckResult> runDataCheck(ui::Context& ctx);

}  // namespace zatrax::check
