/*
 * Paints report text on a QPrinter, one sheet per printer page, and makes PDFs through the same
 * painting. print() settles the font before it cuts the sheets, because the line height decides
 * how many lines fit. prepare() has to run earlier, as print() takes the page layout from the
 * printer as it stands.
 */
#include "mossui/viewer/report_printer.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include "mossui/fonts.h"

namespace zatrax::mossui {

void ReportPrinter::prepare(QPrinter& printer) const {
  printer.setPageOrientation(settings_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

int ReportPrinter::print(QPrinter& printer, const QString& text) const {
  auto pages = ReportPages::split(text.toStdString());
  QPainter painter;
  if (!painter.begin(&printer)) return 0;
  QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
  area.moveTo(0, 0);
  QFont font = monoFont(settings_.fontPoints);
  painter.setFont(font);
  // The font's size is in points; shrink it until the widest line fits across the sheet.
  std::size_t widest = std::max<std::size_t>(1, ReportPages::widest(pages));
  // Each pass takes 7% off, so 8 pt becomes 7.44 and then about 6.92. It ends at a fit or at 3 pt
  // and below, which even 24 pt reaches in about 29 passes.
  for (int guard = 0; guard < 40; ++guard) {
    QFontMetricsF fm(font, &printer);
    if (fm.horizontalAdvance(QString(static_cast<qsizetype>(widest), QLatin1Char('0'))) <= area.width() ||
        font.pointSizeF() <= 3.0)
      break;
    font.setPointSizeF(font.pointSizeF() * 0.93);
  }
  painter.setFont(font);
  QFontMetricsF fm(font, &printer);
  int linesPerSheet = std::max(1, static_cast<int>(area.height() / fm.lineSpacing()));
  auto sheets = ReportPages::sheets(pages, linesPerSheet);
  int printed = 0;
  for (const auto& sheet : sheets) {
    // begin() has already opened the first page, so a new one is needed only from the second sheet
    // on.
    if (printed > 0) printer.newPage();
    // drawText() takes the baseline, so the first line sits one ascent below the top.
    double y = fm.ascent();
    for (const auto& line : sheet) {
      painter.drawText(QPointF(0, y), QString::fromStdString(line));
      y += fm.lineSpacing();
    }
    ++printed;
  }
  painter.end();
  return printed;
}

int ReportPrinter::exportPdf(const QString& file, const QString& text) const {
  QString part = file + QStringLiteral(".part");
  int sheets = 0;
  {
    // The block destroys the printer before the part file is checked and renamed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(part);
    printer.setPageSize(QPageSize(QPageSize::A4));
    prepare(printer);
    sheets = print(printer, text);
  }
  if (sheets == 0 || !QFile::exists(part)) {
    QFile::remove(part);
    return 0;
  }
  // QFile::rename() does not replace an existing file, so the old one must go first.
  QFile::remove(file);
  if (!QFile::rename(part, file)) {
    QFile::remove(part);
    return 0;
  }
  return sheets;
}

}  // namespace zatrax::mossui
