#pragma once
// Puts a report on paper (or into a PDF): a monospace font of the size the print
// settings ask for, made smaller when the widest line would not fit across the sheet,
// the orientation from the settings, and one sheet per page or part of a page.
#include <QString>
#include <vector>

#include "mossui/viewer/print_settings.h"
#include "mossui/viewer/report_pages.h"

class QPrinter;

namespace zatrax::mossui {

class ReportPrinter {
 public:
  explicit ReportPrinter(PrintSettings settings) : settings_(settings) {}

  /// Sets the printer's orientation from the settings (before a print dialog opens).
  void prepare(QPrinter& printer) const;
  /// Prints `text` (the report as shown); returns the number of sheets printed.
  int print(QPrinter& printer, const QString& text) const;
  /// Writes `text` into a PDF file through a temporary file renamed over `file`.
  /// Returns the number of sheets, 0 when the file could not be written.
  int exportPdf(const QString& file, const QString& text) const;

 private:
  PrintSettings settings_;
};

}  // namespace zatrax::mossui
