#pragma once
// The chart window (CHARTVIEW): the series by month as a chart, switchable between
// the amounts of each month and the amounts from January, with the table under it.
// Keyboard: F2 (or Alt+М / Alt+Н) switches the mode, Left/Right/Home/End on the chart
// step through the months and show their exact figures, the table scrolls with the
// arrows, Ctrl+G PNG, Ctrl+S PDF, Ctrl+P print, Ctrl+E spreadsheet ("В Excel"), Esc closes.
#include <QDialog>
#include <QImage>

#include "ui/chart.h"

class QAbstractAxis;
class QBarCategoryAxis;
class QCategoryAxis;
class QChart;
class QChartView;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

namespace zatrax::mossui {

class ChartWindow : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { ByMonth, Cumulative };

  ChartWindow(const ui::Chart& chart, QWidget* parent = nullptr);
  ~ChartWindow() override;

  void setMode(Mode mode);
  Mode mode() const { return mode_; }
  /// The month whose figures are shown under the chart (0 = January).
  void setCurrentMonth(int month);
  int currentMonth() const { return month_; }
  /// The values drawn for series s in month m, in the current mode.
  platform::Money value(std::size_t series, std::size_t month) const;
  QString figuresText() const;

  /// The PNG's picture: the report's title and heading (the period) over the chart.
  QImage picture() const;
  /// Writes picture() as a PNG file; false when the file could not be written.
  bool savePng(const QString& file);
  /// Writes the chart and the table as a PDF document.
  bool savePdf(const QString& file);
  /// Prints the chart and the table through the print dialog.
  void printAll();
  /// Writes the table as a spreadsheet through the program's writer; false on failure
  /// (the message shown).
  bool saveSpreadsheet(const QString& file);

  QTableWidget* table() const { return table_; }
  QChartView* chartView() const { return view_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window's parts, made once by the constructor.
  void makeHeading(QVBoxLayout* layout);
  QHBoxLayout* makeModes();
  void makeChartView();
  void makeFigures();
  bool fillTable();
  void fillTableRow(int row, const ui::ChartRow& r, bool total);
  QHBoxLayout* makeButtons();
  // The chart of the current mode, made again on every switch.
  void rebuildChart();
  QBarCategoryAxis* makeMonthAxis() const;
  QCategoryAxis* makeAmountAxis() const;
  void addBars(QChart* chart, QAbstractAxis* axisX, QAbstractAxis* axisY);
  void addLines(QChart* chart, QAbstractAxis* axisX, QAbstractAxis* axisY);
  QString tip(std::size_t series, int month) const;
  QString askFile(const QString& title, const QString& extension, const QString& filter);
  void tell(bool ok, const QString& what, const QString& file);

  const ui::Chart chart_;
  Mode mode_ = Mode::ByMonth;
  int month_ = 0;
  QChartView* view_;
  QRadioButton* byMonth_;
  QRadioButton* cumulative_;
  QLabel* figures_;
  QTableWidget* table_;
};

}  // namespace zatrax::mossui
