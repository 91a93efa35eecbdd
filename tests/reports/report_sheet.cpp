/*
 * Builds the script step that saves a viewer's spreadsheet, and checks the saved file against the
 * text recorded for that viewer.
 */
#include "report_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/sheet_check.h"

namespace zatrax::test {

nlohmann::ordered_json xlsxStep(const std::filesystem::path& file) { return {{"XLSX", file.string()}}; }

nlohmann::json expectReportSheet(const std::vector<nlohmann::ordered_json>& c, const std::filesystem::path& file,
                                 const std::vector<std::string>& texts) {
  EXPECT_EQ(c.size(), 1u);
  // EXPECT_EQ lets the function go on, so c[0] needs this guard.
  if (c.empty()) return nullptr;
  EXPECT_EQ(c[0]["xlsx"], file.string());
  nlohmann::json book = readXlsx(file);
  // The null book goes back to the caller, who has to test for it.
  if (book.is_null()) return book;
  expectSheetMatchesText(book, c[0]["text"].get<std::string>());
  auto cells = sheetTexts(book);
  for (const auto& text : texts)
    EXPECT_NE(std::find(cells.begin(), cells.end(), text), cells.end()) << "no cell \"" << text << "\"";
  expectLibreOfficeAgrees(file, book, file.parent_path() / (file.stem().string() + "-lo"));
  return book;
}

}  // namespace zatrax::test
