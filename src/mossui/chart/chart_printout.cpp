/*
 * Lays out a chart and its table on a paged device from top to bottom, with one running position y
 * that each step moves down. The title and heading come first, then the chart view as it stands at
 * that moment, then the table. Before drawing, the row step checks the room left and, when it is
 * short, starts a new page and repeats the column header.
 */
#include "mossui/chart/chart_printout.h"

#include <QChartView>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "mossui/chart/amount_format.h"
#include "mossui/text.h"

namespace zatrax::mossui {
namespace {

QString cellText(const std::optional<platform::Money>& v, bool percent) {
  if (!v) return QString();
  return percent ? percentText(*v) : groupedAmount(*v);
}

}  // namespace

bool ChartPrintout::paint(QPagedPaintDevice& device) const {
  QPainter p;
  if (!p.begin(&device)) return false;
  const QRect page(0, 0, device.width(), device.height());
  QFont font = p.font();
  font.setPointSizeF(9);
  p.setFont(font);
  // Measured against the device, so that heights and widths come out in its own units at whatever
  // resolution it has.
  QFontMetrics fm(p.font(), &device);
  const int line = fm.height();
  int y = 0;

  QFont bold = font;
  bold.setBold(true);
  bold.setPointSizeF(12);
  p.setFont(bold);
  // drawText at a point takes y as the baseline, so y moves down before the text is drawn.
  y += QFontMetrics(bold, &device).height();
  p.drawText(0, y, toQ(chart_.title));
  p.setFont(font);
  for (const auto& h : chart_.heading) {
    y += line;
    p.drawText(0, y, toQ(h));
  }
  y += line / 2;

  // The chart keeps its on-screen proportions, at most half the page high.
  QRectF source = view_->viewport()->rect();
  // A page of 2000 by 1400 and a view of 1000 by 500 give min(700, 1000) = 700. The lower bound of
  // 1 keeps a view without width from dividing by zero.
  double height = std::min(page.height() / 2.0, page.width() * source.height() / std::max(1.0, source.width()));
  QRectF target(0, y, page.width(), height);
  view_->render(&p, target, source.toRect(), Qt::KeepAspectRatio);
  y += static_cast<int>(height) + line;

  // The table: the label column takes what the amount columns leave.
  const auto& t = chart_.table;
  const int cols = static_cast<int>(t.columns.size());
  const int cellWidth = fm.horizontalAdvance(QStringLiteral("0 000 000 000,00 ")) + line / 2;
  const int labelWidth = std::max(page.width() - cellWidth * cols, page.width() / 4);
  const int rowHeight = line * 3 / 2;
  auto header = [&] {
    QFont headFont = font;
    headFont.setBold(true);
    p.setFont(headFont);
    int hHeight = rowHeight * 2;
    p.drawText(QRect(0, y, labelWidth, hHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               toQ(t.labelHeader));
    for (int c = 0; c < cols; ++c)
      p.drawText(QRect(labelWidth + c * cellWidth, y, cellWidth - line / 2, hHeight),
                 Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, toQ(t.columns[static_cast<std::size_t>(c)].header));
    y += hHeight;
    p.drawLine(0, y, page.width(), y);
    p.setFont(font);
  };
  auto row = [&](const ui::ChartRow& r, bool isTotal) {
    if (y + rowHeight > page.height()) {
      device.newPage();
      y = 0;
      header();
    }
    QRect band(0, y, page.width(), rowHeight);
    if (r.marked) p.fillRect(band, QColor(255, 214, 214));
    QFont f = font;
    f.setBold(isTotal);
    p.setFont(f);
    p.drawText(QRect(0, y, labelWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(toQ(r.label), Qt::ElideRight, labelWidth - line / 2));
    // A row with fewer cells than there are columns leaves the rest blank.
    for (int c = 0; c < cols && c < static_cast<int>(r.cells.size()); ++c)
      p.drawText(QRect(labelWidth + c * cellWidth, y, cellWidth - line / 2, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                 cellText(r.cells[static_cast<std::size_t>(c)], t.columns[static_cast<std::size_t>(c)].percent));
    y += rowHeight;
    p.setFont(font);
  };
  // The header takes two row heights, so asking for four keeps it from standing alone at the foot
  // of a page.
  if (y + rowHeight * 4 > page.height()) {
    device.newPage();
    y = 0;
  }
  header();
  for (const auto& r : t.rows) row(r, false);
  if (t.total) {
    p.drawLine(0, y, page.width(), y);
    row(*t.total, true);
  }
  return p.end();
}

}  // namespace zatrax::mossui
