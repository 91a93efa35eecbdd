#pragma once
// The report viewer (TXTVIEW) and editor (TEXTEDIT, EDITOR): the CP866 report file in a
// monospace font, scrolled both ways, with zoom and "По ширине" (a report wider than the
// window opens fitted to it while it stays readable: mossui/viewer/text_fit.h), search, printing through the print
// dialog and export to PDF by the print settings. The editor lets the text be changed
// before printing; the file itself is not rewritten. A report that has a spreadsheet is
// also offered "В Excel".
#include <QDialog>
#include <filesystem>
#include <memory>

#include "sheet/sheet.h"

#include "mossui/viewer/print_settings.h"
#include "mossui/viewer/text_fit.h"

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QLabel;
class QToolBar;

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
  /// Finds the next occurrence of the search text; false (and "Не найдено" in the
  /// status line) when there is none.
  bool findNext();
  /// The PDF's default file name: the title (the viewer's, else the report's first
  /// line) and the period of the heading, e.g. "Фактические расходы, февраль - март 2024.pdf".
  static QString pdfFileName(const QString& text, const QString& title);
  /// The name the PDF save dialog offers: the spreadsheet's name when the report has
  /// one, else pdfFileName().
  QString pdfDefaultName() const;
  /// The line that stands for a page-break mark on the screen.
  static QString pageRule();
  QLabel* statusLine() const { return status_; }
  QLineEdit* searchField() const { return search_; }
  QPlainTextEdit* editor() const { return edit_; }
  /// "По ширине" (Ctrl+0): the font size (and narrowing) at which the widest line fits
  /// the window.
  void fitWidth();
  /// The text's font size now.
  double fontPoints() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The window's parts, made once by the constructor.
  static QLabel* makeHeading(const QString& title);
  void makeText(const QString& text, Mode mode);
  void fillToolbar(QToolBar* bar);

  QString breakLines() const;
  int widestLine() const;
  TextFit fitting() const;
  void apply(const TextFit& fit);
  void updateStatus();
  bool found(bool yes);
  static QString withRules(QString text);
  void markRules();

  PrintSettings print_;
  QString title_;
  std::shared_ptr<const sheet::Sheet> sheet_;
  std::filesystem::path sheetFolder_;
  QAction* xlsx_ = nullptr;
  QPlainTextEdit* edit_;
  QLineEdit* search_;
  QLabel* status_;
  bool fitted_ = false;
};

}  // namespace zatrax::mossui
