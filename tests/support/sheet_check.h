#pragma once
// Spreadsheets as a reader no code of ours wrote sees them (Python's openpyxl from
// Debian), and the checks every report's spreadsheet must pass against its text.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zatrax::test {

/// What openpyxl reads from the file (tests/support/xlsx_cells.py): {"title",
/// "sheets": [{"title", "orientation", "fitToPage", "fitToWidth", "fitToHeight",
/// "printTitleRows", "freeze", "widths", "rows": [{"row", "level", "cells": [{"col",
/// "numeric", "value", "bold", "format"}]}]}]}. Fails the test (and returns null) when
/// the file cannot be read.
nlohmann::json readXlsx(const std::filesystem::path& file);

/// The amounts of a report text: every blank-separated word like "-1234.56", in kopecks.
std::vector<std::int64_t> textAmounts(const std::string& text);
/// The amount cells (numeric, format "# ##0.00") of the first sheet, in kopecks.
std::vector<std::int64_t> sheetAmounts(const nlohmann::json& book);
/// The text cells of the first sheet, in order.
std::vector<std::string> sheetTexts(const nlohmann::json& book);

/// The checks of every report's spreadsheet against the report's text:
/// the same amounts (as multisets), each amount cell numeric with "# ##0.00", every bold
/// row with amounts whose group (the rows just above it with a deeper outline level) is
/// not empty equals, column by column, the sum of the plain rows of its group, and the
/// header rows are repeated and frozen.
void expectSheetMatchesText(const nlohmann::json& book, const std::string& text);

/// A CSV of the file made by LibreOffice headless (UTF-8, comma separated); nullopt
/// when soffice is not installed.
std::optional<std::string> libreOfficeCsv(const std::filesystem::path& file, const std::filesystem::path& scratch);

/// The rows of a CSV text (comma, double quotes).
std::vector<std::vector<std::string>> parseCsv(const std::string& csv);

/// LibreOffice's reading of the file (its CSV) against openpyxl's: every text cell the
/// same, every number the same to the kopeck. Says so on standard output, and checks
/// nothing, when LibreOffice is not installed.
void expectLibreOfficeAgrees(const std::filesystem::path& file, const nlohmann::json& book,
                             const std::filesystem::path& scratch);

}  // namespace zatrax::test
