#pragma once
// Writes a report's spreadsheet as an .xlsx file (libxlsxwriter). Qt-free.
#include <filesystem>
#include <optional>

#include "sheet/sheet.h"

namespace zatrax::sheet {

/// The number format of every amount cell.
inline constexpr const char* amountFormat = "# ##0.00";

/// Writes `s` to `path`. The file is written beside the target under a fresh name,
/// flushed and renamed over it, so a failed write leaves no half-written file and an
/// existing file as it was. nullopt when written; else the message for the user (CP866).
///
/// The layout: amount cells numeric with amountFormat; title and header rows and total
/// rows bold; each row's outline level as given (totals below their rows); header rows
/// repeated on every printed page and every row down to the last header row frozen;
/// fitted to the page width, landscape when asked; column widths as given or fitted.
std::optional<Text> saveXlsx(const Sheet& s, const std::filesystem::path& path);

}  // namespace zatrax::sheet
