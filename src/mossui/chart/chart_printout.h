#pragma once
// The chart window on paper or in PDF: the title and heading, the chart scaled to the
// page width, then the table, continued on further pages with its header repeated.
#include <QPagedPaintDevice>

#include "ui/chart.h"

class QChartView;

namespace zatrax::mossui {

class ChartPrintout {
 public:
  ChartPrintout(const ui::Chart& chart, QChartView* view) : chart_(chart), view_(view) {}
  /// Paints onto the device (landscape pages set by the caller); false when the
  /// device could not be opened for painting.
  bool paint(QPagedPaintDevice& device) const;

 private:
  const ui::Chart& chart_;
  QChartView* view_;
};

}  // namespace zatrax::mossui
