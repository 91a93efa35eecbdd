#pragma once
// Names of the daily copies: the folder DD-MM-YYYY under PATHZIP, and reading a date
// back from the last ten characters of a name or a menu line.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp866.h"

namespace zatrax::backup {

/// The folder name of the copy of `day`: "01-02-2010" for 1 February 2010.
std::string dayFolderName(std::chrono::year_month_day day);

/// The folder name of a roll-back copy, made just before a restore: "OTKAT-HHMMSS-" and
/// the day's name, so that the date stays at the end and no copy of the day is replaced.
std::string rollBackFolderName(std::chrono::year_month_day day, int hour, int minute, int second);
/// True for a roll-back copy's folder name; `time` gets "HH:MM:SS".
bool isRollBackFolder(std::string_view name, std::string* time = nullptr);

/// The date written in the last ten characters of `text` as DD, a separator, MM, a
/// separator, YYYY ("01-02-2010", "01.02.2010"); nullopt when they are no valid date.
std::optional<std::chrono::year_month_day> dateAtEnd(std::string_view text);

/// A date in the program's format, or the empty date "  .  .    " when there is none.
platform::Text shownDate(const std::optional<std::chrono::year_month_day>& day);

/// Days from `day` to `today`; a missing date counts as the empty date, far in the past.
long daysSince(std::chrono::year_month_day today, const std::optional<std::chrono::year_month_day>& day);

}  // namespace zatrax::backup
