#pragma once
// The report viewer (TXTVIEW) and editor (TEXTEDIT, EDITOR): the CP866 report file in a
// monospace font, scrolled both ways, with zoom, search, printing through the print
// dialog and export to PDF by the print settings. The editor lets the text be changed
// before printing; the file itself is not rewritten.
#include <QDialog>
#include <filesystem>

#include "mossui/viewer/print_settings.h"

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
  /// Finds the next occurrence of the search text; false (and "Не найдено" in the
  /// status line) when there is none.
  bool findNext();
  /// The PDF's default file name: the title (the viewer's, else the report's first
  /// line) and the period of the heading, e.g. "Фактические расходы, февраль - март 2024.pdf".
  static QString pdfFileName(const QString& text, const QString& title);
  /// The line that stands for a page-break mark on the screen.
  static QString pageRule();
  QLabel* statusLine() const { return status_; }
  QLineEdit* searchField() const { return search_; }
  QPlainTextEdit* editor() const { return edit_; }

 private:
  void updateStatus();
  bool found(bool yes);
  static QString withRules(QString text);
  void markRules();

  PrintSettings print_;
  QString title_;
  QPlainTextEdit* edit_;
  QLineEdit* search_;
  QLabel* status_;
};

}  // namespace zatrax::mossui
