#pragma once
// A report's spreadsheet checked against its text: saved by the script step
// {"XLSX": path}, read back by openpyxl and LibreOffice.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>


namespace zatrax::test {

/// The step that saves the next viewer's spreadsheet to `file`.
nlohmann::ordered_json xlsxStep(const std::filesystem::path& file);

/// Checks the spreadsheet `file` saved from the one viewer call in `shown` (the
/// transcript's calls of that viewer): the call names it, it holds the text's amounts as numeric cells, its totals add
/// up, it shows each of `texts` (UTF-8) in a cell of its own, and LibreOffice reads the
/// same cells. Returns what openpyxl read.
nlohmann::json expectReportSheet(const std::vector<nlohmann::ordered_json>& shown, const std::filesystem::path& file,
                                 const std::vector<std::string>& texts);

}  // namespace zatrax::test
