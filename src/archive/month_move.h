#pragma once
// Moving the records of one month from one table of the data folder to its twin.
#include <optional>
#include <string>
#include <vector>

#include "platform/money.h"
#include "ui/context.h"

namespace zatrax::archive {

/// What one move carried: the records and the total of each amount field of the table
/// (SUMMA of the actual expenditures; SUMMA2, SUMMA, SUMMA1 of the plan table).
struct MovedMonth {
  std::size_t records = 0;
  std::vector<std::pair<ui::Text, platform::Money>> totals;  ///< label, total
};

/// Moves every record of `year`/`month` from `source` to `target` (file names in
/// PATHDB), fields by name, values exactly as stored.
///
/// Both tables are opened exclusively (target first) before anything moves; when one
/// cannot be opened the user is told which, and neither changes. The records reach
/// the target and the target is flushed to disk before they are deleted from the
/// source, so a failure at any point leaves the month in the source, never nowhere.
/// Closes every table before it returns; what moved when the move was carried out.
std::optional<MovedMonth> moveMonth(ui::Context& ctx, const std::string& source, const std::string& target, int year,
                                    int month);

/// Ends a move with what it carried (MADEINFORM): `heading` and the period, then the
/// records and each total; "За выбранный период данных нет" when nothing matched.
void tellMoved(ui::Context& ctx, const ui::Text& heading, const ui::Text& table, int year, int month,
               const MovedMonth& moved);

}  // namespace zatrax::archive
