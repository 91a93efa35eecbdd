/*
 * Turns a Sheet into an .xlsx file through the run-time table of libxlsxwriter calls. saveXlsx
 * leads: it opens a workbook under a temporary name, has the formats, column widths, rows and page
 * setup put in, closes it and renames the result over the target. Library errors travel back as
 * lxw_error and end as one CP866 message. Texts stay CP866 while they are trimmed, measured and
 * cut, since one byte is then one character, and are converted only when handed to the library.
 */
#include "sheet/xlsx_writer.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/disk_tools.h"
#include "sheet/xlsx_calls.h"

namespace zatrax::sheet {

namespace {

std::string trimRight(const Text& t) {
  std::size_t n = t.find_last_not_of(' ');
  return n == Text::npos ? std::string() : t.substr(0, n + 1);
}

// The worksheet's tab: at most 31 characters, none of []:*?/\ and not empty.
std::string tabName(const Text& name) {
  // Trimmed before the empty test, so a name of blanks gets the default too.
  Text t = trimRight(name);
  if (t.empty()) t = platform::ru("Отчет");
  for (char& ch : t)
    if (std::string_view("[]:*?/\\").find(ch) != std::string_view::npos) ch = '_';
  // Cut before the conversion: in CP866 31 bytes are 31 characters, whereas in UTF-8 a cut could
  // split a Cyrillic letter.
  if (t.size() > 31) t.resize(31);
  return platform::fromCp866(t);
}

// Characters an amount takes on screen with its thousands blanks: "-1 234 567.89".
double amountWidth(Money m) {
  std::string plain = platform::formatMoney(m);  // "-1234567.89"
  // Takes off the point, the two decimals and the minus. For "-1234567.89" that is 11 - 3 - 1 = 7
  // digits, which take (7 - 1) / 3 = 2 blanks, so the width is 13.
  std::size_t digits = plain.size() - 3 - (m.kop < 0 ? 1 : 0);
  return static_cast<double>(plain.size() + (digits - 1) / 3);
}

// Finds the longest value of each column, then lets a positive width given by the report replace
// it. Widths the report gives are used as they are, without the limits set on fitted ones.
std::vector<double> columnWidths(const Sheet& s) {
  std::vector<double> w(s.columns(), 0.0);
  for (const auto& r : s.rows) {
    // The title and the selection lines run across the sheet; they do not widen column A.
    if (r.kind == RowKind::Title || r.kind == RowKind::Heading) continue;
    for (std::size_t c = 0; c < r.cells.size(); ++c) {
      const Cell& cell = r.cells[c];
      double need = 0;
      if (cell.isText()) need = static_cast<double>(trimRight(cell.text).size());
      else if (cell.isAmount()) need = amountWidth(cell.amount);
      else if (cell.kind == Cell::Kind::Number) need = static_cast<double>(std::to_string(cell.number).size());
      if (r.kind == RowKind::Total || r.kind == RowKind::Header) need *= 1.1;  // bold is wider
      w[c] = std::max(w[c], need);
    }
  }
  for (std::size_t c = 0; c < w.size(); ++c) {
    // A bold amount of 13 characters needs 14.3, rounded up to 15 and widened to 17. A column
    // without values would get 2 and is raised to 4.
    if (c < s.widths.size() && s.widths[c] > 0) w[c] = s.widths[c];
    else w[c] = std::clamp(std::ceil(w[c]) + 2, 4.0, 100.0);
  }
  return w;
}

// The workbook owns these formats and frees them when it is closed, so they must not be used after
// workbook_close.
struct Formats {
  lxw_format* title;
  lxw_format* header;
  lxw_format* bold;
  lxw_format* amount;
  lxw_format* boldAmount;
  lxw_format* headerAmount;
};

// A cell takes a single format, so each combination of bold, frame and number format in use is
// prepared as one of its own.
Formats makeFormats(lxw_workbook* wb) {
  Formats f{};
  f.title = xlsx().workbook_add_format(wb);
  xlsx().format_set_bold(f.title);
  xlsx().format_set_font_size(f.title, 12);
  f.header = xlsx().workbook_add_format(wb);
  xlsx().format_set_bold(f.header);
  xlsx().format_set_border(f.header, LXW_BORDER_THIN);
  xlsx().format_set_text_wrap(f.header);
  xlsx().format_set_align(f.header, LXW_ALIGN_VERTICAL_TOP);
  f.bold = xlsx().workbook_add_format(wb);
  xlsx().format_set_bold(f.bold);
  f.amount = xlsx().workbook_add_format(wb);
  xlsx().format_set_num_format(f.amount, amountFormat);
  f.boldAmount = xlsx().workbook_add_format(wb);
  xlsx().format_set_bold(f.boldAmount);
  xlsx().format_set_num_format(f.boldAmount, amountFormat);
  f.headerAmount = xlsx().workbook_add_format(wb);
  xlsx().format_set_bold(f.headerAmount);
  xlsx().format_set_border(f.headerAmount, LXW_BORDER_THIN);
  xlsx().format_set_num_format(f.headerAmount, amountFormat);
  return f;
}

// Row i of the sheet lands in worksheet row i, so rows without cells still take up their place.
// The first error ends the writing and is returned.
lxw_error writeRows(lxw_worksheet* ws, const Sheet& s, const Formats& f) {
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    const Row& r = s.rows[i];
    auto row = static_cast<lxw_row_t>(i);
    // A null format means the workbook's default; body, heading and blank rows keep it for their
    // texts.
    lxw_format* textFormat = nullptr;
    lxw_format* amountFmt = f.amount;
    switch (r.kind) {
      case RowKind::Title: textFormat = f.title; amountFmt = f.boldAmount; break;
      case RowKind::Header: textFormat = f.header; amountFmt = f.headerAmount; break;
      case RowKind::Total: textFormat = f.bold; amountFmt = f.boldAmount; break;
      default: break;
    }
    if (r.level > 0) {
      lxw_row_col_options o{};
      o.level = static_cast<uint8_t>(r.level);
      if (lxw_error e = xlsx().worksheet_set_row_opt(ws, row, LXW_DEF_ROW_HEIGHT, nullptr, &o)) return e;
    }
    for (std::size_t c = 0; c < r.cells.size(); ++c) {
      const Cell& cell = r.cells[c];
      auto col = static_cast<lxw_col_t>(c);
      lxw_error e = LXW_NO_ERROR;
      switch (cell.kind) {
        // Empty header cells are written all the same, so that the frame has no gaps; in other
        // rows they are left out.
        case Cell::Kind::Empty:
          if (r.kind == RowKind::Header) e = xlsx().worksheet_write_blank(ws, row, col, f.header);
          break;
        case Cell::Kind::Text: {
          std::string t = trimRight(cell.text);
          e = t.empty() ? xlsx().worksheet_write_blank(ws, row, col, textFormat)
                        : xlsx().worksheet_write_string(ws, row, col, platform::fromCp866(t).c_str(), textFormat);
          break;
        }
        case Cell::Kind::Amount:
          // `kop` counts hundredths: 123456 becomes 1234.56. The division is left to this last
          // step.
          e = xlsx().worksheet_write_number(ws, row, col, static_cast<double>(cell.amount.kop) / 100.0, amountFmt);
          break;
        case Cell::Kind::Number:
          // Takes the text format, not the amount one, so 2025 does not show decimals.
          e = xlsx().worksheet_write_number(ws, row, col, static_cast<double>(cell.number), textFormat);
          break;
      }
      if (e) return e;
    }
  }
  return LXW_NO_ERROR;
}

void pageSetup(lxw_worksheet* ws, const Sheet& s) {
  if (s.orientation == Orientation::Landscape) xlsx().worksheet_set_landscape(ws);
  else xlsx().worksheet_set_portrait(ws);
  xlsx().worksheet_set_paper(ws, 9);  // A4
  xlsx().worksheet_set_margins(ws, 0.4, 0.4, 0.6, 0.6);
  // One page wide and, by the 0, as many pages long as needed.
  xlsx().worksheet_fit_to_pages(ws, 1, 0);
  // The second flag puts the outline symbols below the groups, matching total lines that follow
  // their rows.
  xlsx().worksheet_outline_settings(ws, LXW_TRUE, LXW_TRUE, LXW_FALSE, LXW_FALSE);
  // With header rows at indexes 3 and 4, rows 3 to 4 repeat in print and the panes freeze at 5, so
  // rows 0 to 4 stay on screen. Without a header neither is set.
  int first = -1, last = -1;
  for (std::size_t i = 0; i < s.rows.size(); ++i)
    if (s.rows[i].kind == RowKind::Header) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
    }
  if (first >= 0) {
    xlsx().worksheet_repeat_rows(ws, static_cast<lxw_row_t>(first), static_cast<lxw_row_t>(last));
    xlsx().worksheet_freeze_panes(ws, static_cast<lxw_row_t>(last + 1), 0);
  }
}

Text failed(const std::filesystem::path& path) {
  return platform::ru("Не удалось записать файл ") + platform::toCp866(path.filename().string()) + "!";
}

}  // namespace

std::optional<Text> saveXlsx(const Sheet& s, const std::filesystem::path& path) {
  std::string why;
  // Must come first: each later xlsx() call relies on the library being loaded.
  if (!loadXlsx(why))
    return platform::ru("Не удалось загрузить библиотеку записи файлов Excel (libxlsxwriter): ") + platform::toCp866(why);
  std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return failed(path);
  // Made in the target's own folder, so the final rename stays within one file system.
  std::filesystem::path part = platform::uniquePath(folder, ".", ".xlsx.part");

  lxw_workbook_options options{};
  std::string tmpdir = std::filesystem::temp_directory_path(ec).string();
  // Without a usable temporary folder the null leaves the choice to the library.
  options.tmpdir = ec ? nullptr : const_cast<char*>(tmpdir.c_str());
  lxw_workbook* wb = xlsx().workbook_new_opt(part.string().c_str(), &options);
  if (!wb) return failed(path);
  std::string title = platform::fromCp866(trimRight(s.title + (s.period.empty() ? "" : " " + s.period)));
  lxw_doc_properties props{};
  props.title = const_cast<char*>(title.c_str());
  xlsx().workbook_set_properties(wb, &props);
  lxw_worksheet* ws = xlsx().workbook_add_worksheet(wb, tabName(s.name).c_str());
  // A missing worksheet is turned into an error code, so it takes the same way through closing and
  // cleaning up as other failures.
  lxw_error err = ws ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
  if (ws) {
    Formats f = makeFormats(wb);
    std::vector<double> widths = columnWidths(s);
    for (std::size_t c = 0; c < widths.size() && !err; ++c)
      err = xlsx().worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
    if (!err) err = writeRows(ws, s, f);
    if (!err) pageSetup(ws, s);
  }
  // Called after an error too, because it also releases the workbook; its own error counts only
  // when nothing failed earlier.
  lxw_error closed = xlsx().workbook_close(wb);  // writes the file and frees the workbook
  if (!err) err = closed;
  // The order matters: the data are flushed before the rename, so the target's name is not given
  // to a file still unwritten on disk. When a step fails the later ones are skipped and the
  // temporary file is removed.
  if (err || !platform::syncFile(part) || !platform::renameOver(part, path)) {
    std::filesystem::remove(part, ec);
    return failed(path);
  }
  return std::nullopt;
}

}  // namespace zatrax::sheet
