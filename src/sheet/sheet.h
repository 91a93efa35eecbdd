#pragma once
// A report as a spreadsheet: one worksheet of typed cells, built by the report from the
// same figures its text is written from (never read back from the text). Qt-free; the
// xlsx writer (sheet/xlsx_writer.h) turns it into a file, the viewer offers it as "В Excel".
//
// Texts are CP866 like every text inside the program; the writer converts them.
// Amounts are platform::Money and become numeric cells with the format "# ##0.00".
//
// A report builds it row by row:
//   sheet::Sheet s;
//   s.title = ru("Фактические расходы");  s.period = "2025-01..06";
//   s.orientation = sheet::Orientation::Landscape;
//   s.add(sheet::RowKind::Title).text(ru("ФАКТИЧЕСКИЕ РАСХОДЫ"));
//   s.add(sheet::RowKind::Heading).text(ru("ВСЕ УЧРЕЖДЕНИЯ"));
//   s.add(sheet::RowKind::Header).text(ru("Статья")).text(ru("Наименование")).text(ru("Сумма"));
//   s.add(sheet::RowKind::Body, 2).text("211").text(name).amount(sum);
//   s.add(sheet::RowKind::Total, 1).text(ru("ИТОГО СТАТЬЯ")).skip().amount(total);
// and hands it to the viewer before showing the text: ctx.ui.attachSheet(...).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/money.h"

namespace zatrax::sheet {

using platform::Money;
using platform::Text;

/// One cell: nothing, a text, an amount (numeric, "# ##0.00") or a whole number.
struct Cell {
  enum class Kind { Empty, Text, Amount, Number };
  Kind kind = Kind::Empty;
  Text text;                ///< Kind::Text (CP866)
  Money amount;             ///< Kind::Amount
  std::int64_t number = 0;  ///< Kind::Number

  static Cell empty() { return {}; }
  static Cell of(Text t) { Cell c; c.kind = Kind::Text; c.text = std::move(t); return c; }
  static Cell of(Money m) { Cell c; c.kind = Kind::Amount; c.amount = m; return c; }
  static Cell whole(std::int64_t n) { Cell c; c.kind = Kind::Number; c.number = n; return c; }
  bool isEmpty() const { return kind == Kind::Empty; }
  bool isAmount() const { return kind == Kind::Amount; }
  bool isText() const { return kind == Kind::Text; }
};

/// What a row is; the writer styles and lays out the sheet by it.
enum class RowKind {
  Title,    ///< the report's title (bold)
  Heading,  ///< selection and period lines under the title
  Header,   ///< column headers (bold, framed); repeated on every printed page, and
            ///< every row down to the last header row is frozen on screen
  Body,     ///< a line of the report's body
  Total,    ///< a total line ("ИТОГО …", "ВСЕГО …", "*** ИТОГ ПО КБК …"): bold
  Blank,    ///< an empty separating row
};

/// One row. `level` is the row's outline level (0..7): rows inside a group carry a
/// higher level than the total line that closes the group (the total stands below its
/// rows), so folding to level 1 leaves the article totals. 0: not in any group.
struct Row {
  RowKind kind = RowKind::Body;
  int level = 0;
  std::vector<Cell> cells;

  /// Appends a text cell (CP866; trailing blanks are dropped by the writer).
  Row& text(Text t) { cells.push_back(Cell::of(std::move(t))); return *this; }
  /// Appends a numeric amount cell, zero included.
  Row& amount(Money m) { cells.push_back(Cell::of(m)); return *this; }
  /// Appends an amount cell, or an empty cell for zero (as the text leaves it blank).
  Row& amountOrBlank(Money m) { cells.push_back(m.isZero() ? Cell::empty() : Cell::of(m)); return *this; }
  /// Appends a whole-number cell.
  Row& whole(std::int64_t n) { cells.push_back(Cell::whole(n)); return *this; }
  /// Appends n empty cells.
  Row& skip(int n = 1) { cells.resize(cells.size() + static_cast<std::size_t>(n < 0 ? 0 : n)); return *this; }
  /// The cell at column c (0-based), an empty one past the end.
  const Cell& at(std::size_t c) const;
};

enum class Orientation { Portrait, Landscape };

/// One worksheet of a report.
struct Sheet {
  Text name;     ///< worksheet tab (CP866); empty: "Отчет"; cut to 31 characters
  Text title;    ///< the report's title for the file name, e.g. "Фактические расходы"
  Text period;   ///< the period for the file name, e.g. "2025-01..06" (may be empty)
  Orientation orientation = Orientation::Portrait;
  /// Column widths in characters; a missing or zero width is fitted to the longest value.
  std::vector<double> widths;
  std::vector<Row> rows;

  /// Appends a row and returns it for its cells.
  Row& add(RowKind kind = RowKind::Body, int level = 0);
  /// True when no row holds a body or total line (nothing to show).
  bool empty() const;
  /// "title period.xlsx" (title alone without a period); characters a file name cannot
  /// hold become "_". CP866.
  Text fileName() const;
  /// The number of columns (the longest row).
  std::size_t columns() const;
};

/// The period of a file name: "2025-01..06", or "2025-03" for one month.
Text periodName(int year, int firstMonth, int lastMonth);

}  // namespace zatrax::sheet
