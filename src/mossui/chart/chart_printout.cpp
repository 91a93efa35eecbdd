/*
 * Paints a chart and its table onto a paged device, working downwards in device pixels.
 * ChartPrintout::paint opens the painter and calls title, chart and table in that order. Each part
 * starts at the shared position y_ and moves it on, so the order of the calls is the order on the
 * page. Only the table breaks pages: table and row ask the device for a new page when the space
 * runs out and set y_ back to 0.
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

// A missing amount prints as a blank, so it stays distinct from a real zero.
QString cellText(const std::optional<platform::Money>& v, bool percent) {
  if (!v) return QString();
  return percent ? percentText(*v) : groupedAmount(*v);
}

// One painting of the printout: the painter, the fonts and the line reached, with a
// function for each part of the page.
class Painting {
 public:
  Painting(QPainter& p, QPagedPaintDevice& device, const ui::Chart& chart)
      : p_(p), device_(device), chart_(chart), page_(0, 0, device.width(), device.height()), font_(p.font()) {
    font_.setPointSizeF(9);
    p_.setFont(font_);
    // Measured for the device, not the screen: 9 points take more pixels at print resolution, and
    // the row and column sizes derive from this height.
    const QFontMetrics fm(p_.font(), &device_);
    line_ = fm.height();
    const int cols = static_cast<int>(chart_.table.columns.size());
    // The label column takes what the amount columns leave.
    cellWidth_ = fm.horizontalAdvance(QStringLiteral("0 000 000 000,00 ")) + line_ / 2;
    // On a page 1600 wide with cells of 200, four columns leave 800 for the labels; the labels
    // never get less than a quarter, here 400.
    labelWidth_ = std::max(page_.width() - cellWidth_ * cols, page_.width() / 4);
    rowHeight_ = line_ * 3 / 2;
  }

  void title() {
    QFont bold = font_;
    bold.setBold(true);
    bold.setPointSizeF(12);
    p_.setFont(bold);
    // drawText at a point takes y as the baseline, so the position moves down before the text is
    // drawn.
    y_ += QFontMetrics(bold, &device_).height();
    p_.drawText(0, y_, toQ(chart_.title));
    p_.setFont(font_);
    for (const auto& h : chart_.heading) {
      y_ += line_;
      p_.drawText(0, y_, toQ(h));
    }
    y_ += line_ / 2;
  }

  // The chart keeps its on-screen proportions, at most half the page high.
  void chart(QChartView* view) {
    QRectF source = view->viewport()->rect();
    // For a 1000 x 400 view on a 1600 x 1100 page the width asks for 640, and half the page cuts
    // it to 550. The max keeps a view of no width from dividing by zero.
    double height = std::min(page_.height() / 2.0, page_.width() * source.height() / std::max(1.0, source.width()));
    QRectF target(0, y_, page_.width(), height);
    view->render(&p_, target, source.toRect(), Qt::KeepAspectRatio);
    y_ += static_cast<int>(height) + line_;
  }

  // The table, on a new page when not even its header and a few rows fit.
  void table() {
    const auto& t = chart_.table;
    // The header takes two of these four row heights, so two rows still fit below it.
    if (y_ + rowHeight_ * 4 > page_.height()) {
      device_.newPage();
      y_ = 0;
    }
    header();
    for (const auto& r : t.rows) row(r, false);
    if (t.total) {
      p_.drawLine(0, y_, page_.width(), y_);
      row(*t.total, true);
    }
  }

 private:
  void header() {
    const auto& t = chart_.table;
    QFont headFont = font_;
    headFont.setBold(true);
    p_.setFont(headFont);
    int hHeight = rowHeight_ * 2;
    p_.drawText(QRect(0, y_, labelWidth_, hHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                toQ(t.labelHeader));
    for (std::size_t c = 0; c < t.columns.size(); ++c)
      p_.drawText(QRect(labelWidth_ + static_cast<int>(c) * cellWidth_, y_, cellWidth_ - line_ / 2, hHeight),
                  Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, toQ(t.columns[c].header));
    y_ += hHeight;
    p_.drawLine(0, y_, page_.width(), y_);
    p_.setFont(font_);
  }

  // A row, on a new page with the header again when it does not fit.
  void row(const ui::ChartRow& r, bool isTotal) {
    const auto& t = chart_.table;
    if (y_ + rowHeight_ > page_.height()) {
      device_.newPage();
      y_ = 0;
      header();
    }
    // Taken after the page check, because a new page and its header change y_.
    QRect band(0, y_, page_.width(), rowHeight_);
    if (r.marked) p_.fillRect(band, QColor(255, 214, 214));
    QFont f = font_;
    f.setBold(isTotal);
    p_.setFont(f);
    const QFontMetrics fm(font_, &device_);
    p_.drawText(QRect(0, y_, labelWidth_, rowHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(toQ(r.label), Qt::ElideRight, labelWidth_ - line_ / 2));
    for (std::size_t c = 0; c < t.columns.size() && c < r.cells.size(); ++c)
      p_.drawText(QRect(labelWidth_ + static_cast<int>(c) * cellWidth_, y_, cellWidth_ - line_ / 2, rowHeight_),
                  Qt::AlignRight | Qt::AlignVCenter, cellText(r.cells[c], t.columns[c].percent));
    y_ += rowHeight_;
    p_.setFont(font_);
  }

  QPainter& p_;
  QPagedPaintDevice& device_;
  const ui::Chart& chart_;
  const QRect page_;
  QFont font_;
  int line_ = 0;
  int cellWidth_ = 0;
  int labelWidth_ = 0;
  int rowHeight_ = 0;
  int y_ = 0;
};

}  // namespace

bool ChartPrintout::paint(QPagedPaintDevice& device) const {
  QPainter p;
  if (!p.begin(&device)) return false;
  Painting painting(p, device, chart_);
  painting.title();
  painting.chart(view_);
  painting.table();
  // Ended here rather than by the destructor, so that a failure to finish also reaches the caller.
  return p.end();
}

}  // namespace zatrax::mossui
