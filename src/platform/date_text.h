#pragma once
// Dates as the user types them: DD.MM.YYYY, read alike by the table engine's typed
// fields and the journal window's filter.
#include <chrono>
#include <optional>
#include <string_view>

namespace zatrax::platform {

/// The date written in `text` as "D.M.Y" (day and month of one or two digits, the year
/// of up to four, nothing after it); nullopt when it is not in that form. The date may
/// still not be one of the calendar (31.02.2024): the caller asks ok().
std::optional<std::chrono::year_month_day> readDayMonthYear(std::string_view text);

}  // namespace zatrax::platform
