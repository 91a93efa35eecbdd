#pragma once
// What the chart window (CHARTVIEW) shows: amounts by month as series of a chart, and a
// table of rows under it. The figures are the program's; the window only draws them.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/cp866.h"
#include "platform/money.h"

namespace zatrax::ui {

/// One series of the chart: its name and its amount for each month, January first.
struct ChartSeries {
  platform::Text name;
  std::array<platform::Money, 12> values{};
};

/// A column of the table under the chart. A per-cent column holds hundredths of a per
/// cent in the Money's kopecks (105.25 % is Money(10525)).
struct ChartColumn {
  platform::Text header;
  bool percent = false;
};

/// A row of the table: its label and one cell per column (nullopt: left blank).
struct ChartRow {
  platform::Text label;
  std::vector<std::optional<platform::Money>> cells;
  bool marked = false;  ///< drawn in the warning colour
};

struct ChartTable {
  platform::Text labelHeader;  ///< the first column's header
  std::vector<ChartColumn> columns;
  std::vector<ChartRow> rows;
  std::optional<ChartRow> total;
  platform::Text markNote;  ///< what a marked row means, shown under the table
};

struct Chart {
  platform::Text title;
  std::vector<platform::Text> heading;  ///< the selection and period, one line each
  std::array<platform::Text, 12> months;
  std::vector<ChartSeries> series;
  ChartTable table;
  /// The proposed name of a saved file, without its extension: the title and the
  /// period ("Исполнение сметы 2025-01..06"). Empty: "chart".
  platform::Text fileName;
  /// Writes the table as a spreadsheet file (the button "to spreadsheet"); throws
  /// std::exception with a CP866 message on failure. Empty: no such button.
  std::function<void(const std::filesystem::path&)> writeSpreadsheet;
  /// The window the routine opens when this one closes ("текстовый отчет"), named in the
  /// window's keys line so that Esc brings no surprise. Empty: none follows.
  platform::Text next;
};

}  // namespace zatrax::ui
