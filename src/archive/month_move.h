#pragma once
// Moving the records of one month from one table of the data folder to its twin.
#include <string>

#include "ui/context.h"

namespace zatrax::archive {

/// Moves every record of `year`/`month` from `source` to `target` (file names in
/// PATHDB), fields by name, values exactly as stored.
///
/// Both tables are opened exclusively (target first) before anything moves; when one
/// cannot be opened the user is told which, and neither changes. The records reach
/// the target and the target is flushed to disk before they are deleted from the
/// source, so a failure at any point leaves the month in the source, never nowhere.
/// Closes every table before it returns; true when the move was carried out.
bool moveMonth(ui::Context& ctx, const std::string& source, const std::string& target, int year, int month);

}  // namespace zatrax::archive
