#pragma once
// The report viewer (TXTVIEW) and editor (TEXTEDIT, EDITOR): the CP866 report file in a
// monospace font, scrolled both ways, with zoom, search, printing through the print
// dialog and export to PDF by the print settings. The editor lets the text be changed
// before printing; the file itself is not rewritten. A report that has a spreadsheet is
// also offered "В Excel".
#include <QDialog>
#include <filesystem>
#include <memory>

#include "sheet/sheet.h"

#include "mossui/viewer/print_settings.h"

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QLabel;

namespace zatrax::mossui {

class ReportViewer : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { View, Edit };

  ReportViewer(const QString& text, const QString& title, Mode mode, PrintSettings print, QWidget* parent = nullptr);

  /// Reads a report file (CP866); an unreadable file gives nullopt-like empty + false.
  static bool readFile(const std::filesystem::path& file, QString& text);

  QString text() const;
  /// The number of printed pages the text makes (marks and paper length counted).
  int pageCount() const;
  /// Prints through the print dialog.
  void printReport();
  /// Asks for a file name and writes the report as PDF.
  void exportPdf();
  /// Offers the report's spreadsheet: shows "В Excel" (Ctrl+E), whose save dialog starts
  /// in `folder` with the sheet's file name.
  void offerSheet(std::shared_ptr<const sheet::Sheet> sheet, const std::filesystem::path& folder);
  /// Asks for a file name and writes the spreadsheet (nothing without a sheet).
  void exportXlsx();
  /// Writes the spreadsheet to `file` and tells the user how it went; false on failure.
  bool saveXlsx(const QString& file);
  QAction* xlsxAction() const { return xlsx_; }
  /// Finds the next occurrence of the search text; false when there is none.
  bool findNext();
  QLineEdit* searchField() const { return search_; }
  QPlainTextEdit* editor() const { return edit_; }

 private:
  void updateStatus();

  PrintSettings print_;
  std::shared_ptr<const sheet::Sheet> sheet_;
  std::filesystem::path sheetFolder_;
  QAction* xlsx_ = nullptr;
  QPlainTextEdit* edit_;
  QLineEdit* search_;
  QLabel* status_;
};

}  // namespace zatrax::mossui
