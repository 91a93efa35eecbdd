/*
 * Shows twelve months of one or more series in a dialog, as bars by month or as lines of running
 * sums, with one month's exact figures and a table below. The constructor builds the widgets once;
 * after that the display depends on mode_ and month_. setMode rebuilds the whole QChart and renews
 * the figures, while setCurrentMonth renews only the figures. Bars, lines, amount axis, tooltips
 * and figures all read their amounts through value(), so they agree in either mode. PNG, PDF and
 * print paint the live view and so show the mode on screen.
 */
#include "mossui/chart/chart_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QDir>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "mossui/chart/amount_format.h"
#include "mossui/chart/chart_printout.h"
#include "mossui/dialogs/file_dialog.h"
#include "mossui/dialogs/message_dialog.h"
#include "mossui/focus/focus_return.h"
#include "mossui/text.h"

namespace zatrax::mossui {
namespace {

// One colour per series, the same in both modes: plan in blues, spending in warm tones.
const QColor kSeriesColours[] = {QColor(0x8E, 0xA9, 0xC8), QColor(0x1F, 0x5F, 0xA8), QColor(0x3C, 0x9D, 0x4E),
                                 QColor(0xD9, 0x6A, 0x1E)};
// The printout fills its marked rows with the same tint, written there as its own literal; change
// both together.
const QColor kMarkedRow(255, 214, 214);

// The colours repeat when they run out: series 4 gets the colour of series 0.
QColor seriesColour(std::size_t s) { return kSeriesColours[s % std::size(kSeriesColours)]; }

// A step of 1, 2 or 5 times a power of ten giving about six lines over the range.
double niceStep(double range) {
  // Amounts that are all zero give a range of 0, whose logarithm is not finite; a step of 1 still
  // yields a usable axis.
  if (range <= 0) return 1;
  double raw = range / 6;
  // For a range of 1 000 000, raw is about 166 667 and power 100 000. Once power is too small and
  // twice is enough, so the step is 200 000.
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (raw <= f * power) return f * power;
  // The floor keeps raw below 10 * power, so the loop normally returns; this covers rounding in
  // log10 and pow.
  return 10 * power;
}

// Floating point serves only the drawing: 123456 kopecks become 1234.56. Amounts shown as exact
// text are formatted from Money instead.
double roubles(platform::Money m) { return static_cast<double>(m.kop) / 100.0; }

}  // namespace

// The window works on its own const copy of the chart, chart_, so lambdas and table code may refer
// to it for the window's whole life. The widgets are created without a parent and get the dialog
// as theirs when they enter its layout. rebuildChart and setCurrentMonth come last because they
// fill view_ and figures_.
ChartWindow::ChartWindow(const ui::Chart& chart, QWidget* parent)
    : QDialog(parent),
      chart_(chart),
      view_(new QChartView),
      byMonth_(new QRadioButton(tr8("По &месяцам"))),
      cumulative_(new QRadioButton(tr8("&Нарастающим итогом с января"))),
      figures_(new QLabel),
      table_(new QTableWidget) {
  setObjectName(QStringLiteral("ChartWindow"));
  setWindowTitle(toQ(chart_.title));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  auto* layout = new QVBoxLayout(this);
  makeHeading(layout);
  layout->addLayout(makeModes());
  makeChartView();
  layout->addWidget(view_, 3);
  makeFigures();
  layout->addWidget(figures_);
  // The note explains the marking, so it appears only when at least one row, the total included,
  // is marked.
  const bool anyMarked = fillTable();
  layout->addWidget(table_, 2);
  if (anyMarked && !chart_.table.markNote.empty()) {
    auto* note = new QLabel(toQ(chart_.table.markNote));
    note->setStyleSheet(QStringLiteral("QLabel { color: #800000; }"));
    layout->addWidget(note);
  }
  layout->addLayout(makeButtons());

  rebuildChart();
  setCurrentMonth(0);
  // A 1366 x 768 area gives a window of 1325 x 691; the lower limits are 800 x 600. The fixed
  // rectangle stands in when the widget has no screen.
  QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
  // Nearly the whole width: on the smallest screens the articles' names need it.
  resize(std::max(800, screen.width() * 97 / 100), std::max(600, screen.height() * 9 / 10));
  // Lets the arrow keys step through the months at once, since eventFilter acts only on keys sent
  // to the view.
  view_->setFocus();
}

void ChartWindow::makeHeading(QVBoxLayout* layout) {
  auto* head = new QLabel(toQ(chart_.title));
  QFont hf = head->font();
  hf.setBold(true);
  hf.setPointSize(hf.pointSize() + 2);
  head->setFont(hf);
  layout->addWidget(head);
  if (!chart_.heading.empty()) {
    QStringList lines = toQ(chart_.heading);
    layout->addWidget(new QLabel(lines.join(QStringLiteral("   ·   "))));
  }
}

QHBoxLayout* ChartWindow::makeModes() {
  auto* modes = new QHBoxLayout;
  auto* group = new QButtonGroup(this);
  group->addButton(byMonth_);
  group->addButton(cumulative_);
  // Checked before the signals are connected, so this does not call setMode. It must agree with
  // the initial value of mode_.
  byMonth_->setChecked(true);
  modes->addWidget(new QLabel(tr8("Показать (F2):")));
  modes->addWidget(byMonth_);
  modes->addWidget(cumulative_);
  modes->addStretch(1);
  // Said here, not as the chart's own tooltip, which would stand over the tooltips of
  // the bars and points.
  QString keys = tr8("Стрелки влево и вправо на графике — месяцы; цифры месяца — под графиком");
  if (!chart_.next.empty()) keys += tr8("; Esc — дальше: ") + toQ(chart_.next);
  auto* arrows = new QLabel(keys);
  arrows->setObjectName(QStringLiteral("keys"));
  arrows->setWordWrap(true);  // never widens the window past a small screen
  modes->addWidget(arrows, 1);
  // A switch toggles both buttons, one off and one on; only the one going on sets the mode.
  connect(byMonth_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) setMode(Mode::ByMonth);
  });
  connect(cumulative_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) setMode(Mode::Cumulative);
  });
  return modes;
}

void ChartWindow::makeChartView() {
  view_->setObjectName(QStringLiteral("chart"));
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setFocusPolicy(Qt::StrongFocus);
  view_->setMinimumHeight(300);
  // The filter sees the keys before the view does, which makes a QChartView subclass unnecessary.
  view_->installEventFilter(this);
}

void ChartWindow::makeFigures() {
  figures_->setObjectName(QStringLiteral("figures"));
  figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The cumulative figures' line is longer: wrapped, it never widens the window past
  // the screen.
  figures_->setWordWrap(true);
}

// The table: label, the columns, then the total row in bold. True when a row is marked.
bool ChartWindow::fillTable() {
  const auto& t = chart_.table;
  table_->setObjectName(QStringLiteral("table"));
  table_->setColumnCount(static_cast<int>(t.columns.size()) + 1);
  // The labels take column 0, so amount column c of the chart is column c + 1 of the widget.
  QStringList headers{toQ(t.labelHeader)};
  // A bracketed part goes to a second header line, so that the amount columns stay
  // narrow and the articles' names show whole.
  for (const auto& c : t.columns) headers << toQ(c.header).replace(QStringLiteral(" ("), QStringLiteral("\n("));
  table_->setHorizontalHeaderLabels(headers);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table_->setWordWrap(true);
  // Pointers into chart_, which is const and outlives this call; the total, if there is one, joins
  // as the last row.
  std::vector<const ui::ChartRow*> rows;
  for (const auto& r : t.rows) rows.push_back(&r);
  if (t.total) rows.push_back(&*t.total);
  table_->setRowCount(static_cast<int>(rows.size()));
  bool anyMarked = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // With two rows and a total, rows.size() is 3 and only index 2 is set in bold. Without a total
    // no row is.
    fillTableRow(static_cast<int>(i), *rows[i], t.total && i + 1 == rows.size());
    anyMarked = anyMarked || rows[i]->marked;
  }
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  return anyMarked;
}

// Fills one row through put, which applies the marking and the bold type to the label and the
// amounts alike. Marking and total are independent, so a marked total gets both.
void ChartWindow::fillTableRow(int row, const ui::ChartRow& r, bool total) {
  const auto& t = chart_.table;
  auto put = [&](int col, const QString& text, Qt::Alignment align) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    if (r.marked) {
      item->setBackground(kMarkedRow);
      item->setForeground(QColor(0x80, 0, 0));
    }
    if (total) {
      QFont f = item->font();
      f.setBold(true);
      item->setFont(f);
    }
    // The table takes ownership of the item.
    table_->setItem(row, col, item);
  };
  put(0, toQ(r.label), Qt::AlignLeft);
  // A row with fewer cells than columns leaves the rest without items, and surplus cells are
  // ignored. A cell that is present but has no amount gets an empty text, which still carries the
  // marked background.
  for (std::size_t c = 0; c < t.columns.size() && c < r.cells.size(); ++c) {
    const auto& v = r.cells[c];
    put(static_cast<int>(c) + 1, !v ? QString() : t.columns[c].percent ? percentText(*v) : groupedAmount(*v),
        Qt::AlignRight);
  }
}

// Mnemonics, and shortcuts that work whatever the keyboard layout.
QHBoxLayout* ChartWindow::makeButtons() {
  // Builds the button row. The helper ties each button to its action and, if a key is given, to a
  // shortcut of the window.
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* text, QKeySequence key, auto action) {
    auto* b = new QPushButton(tr8(text));
    // Otherwise a push button in a QDialog is auto-default, and Enter could press it.
    b->setAutoDefault(false);
    if (!key.isEmpty()) {
      b->setToolTip(key.toString(QKeySequence::NativeText));
      auto* shortcut = new QShortcut(key, this);
      // The shortcut goes through click(), which does nothing on a disabled button, so disabling
      // the button also disables its key.
      connect(shortcut, &QShortcut::activated, b, &QPushButton::click);
    }
    // A save is a file dialog and a message: afterwards the keys belong to the chart
    // again, also without a window manager.
    connect(b, &QPushButton::clicked, this, [action] {
      FocusReturn back;
      action();
    });
    buttons->addWidget(b);
    return b;
  };
  auto* toggle = new QShortcut(QKeySequence(Qt::Key_F2), this);
  connect(toggle, &QShortcut::activated, this,
          [this] { setMode(mode_ == Mode::ByMonth ? Mode::Cumulative : Mode::ByMonth); });
  button("Сохранить &PNG", QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
    QString f = askFile(tr8("Сохранить график в PNG"), QStringLiteral(".png"), tr8("Рисунок PNG (*.png)"));
    // An empty name ends the save without a message; otherwise the result is reported, success or
    // failure.
    if (!f.isEmpty()) tell(savePng(f), tr8("График"), f);
  });
  button("Сохранить P&DF", QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
    QString f = askFile(tr8("Сохранить в PDF"), QStringLiteral(".pdf"), tr8("Документ PDF (*.pdf)"));
    if (!f.isEmpty()) tell(savePdf(f), tr8("График с таблицей"), f);
  });
  button("&Печать", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printAll(); });
  QPushButton* sheet = button("В &Excel", QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
    QString f = askFile(tr8("Сохранить таблицу"), QStringLiteral(".xlsx"), tr8("Книга Excel (*.xlsx)"));
    // saveSpreadsheet shows its own error, so only success is told here; passing false on would
    // bring up a second message.
    if (!f.isEmpty() && saveSpreadsheet(f)) tell(true, tr8("Таблица"), f);
  });
  // Without a writer function the button is grey and Ctrl+E has no effect.
  sheet->setEnabled(static_cast<bool>(chart_.writeSpreadsheet));
  buttons->addStretch(1);
  // Not the default button: Enter on the chart must not close the window by surprise.
  button("&Закрыть", QKeySequence(), [this] { accept(); });
  return buttons;
}

ChartWindow::~ChartWindow() = default;

// For months of 10, 20 and 30 roubles, month 2 gives 30 by month and 60 cumulatively. By month,
// at() throws when the month is absent, and the chart asks for all twelve, so each series needs
// twelve values. The running sum stops at the end of the values instead.
platform::Money ChartWindow::value(std::size_t series, std::size_t month) const {
  const auto& v = chart_.series.at(series).values;
  if (mode_ == Mode::ByMonth) return v.at(month);
  platform::Money sum;
  for (std::size_t m = 0; m <= month && m < v.size(); ++m) sum += v[m];
  return sum;
}

void ChartWindow::setMode(Mode mode) {
  if (mode == mode_) return;
  // Set before the radio button is checked: setChecked fires toggled, which calls setMode again,
  // and that nested call must find the mode already equal and return. Otherwise the chart would be
  // rebuilt twice.
  mode_ = mode;
  (mode == Mode::ByMonth ? byMonth_ : cumulative_)->setChecked(true);
  rebuildChart();
  // The month stays the same, but its figures depend on the mode and must be written anew.
  setCurrentMonth(month_);
}

void ChartWindow::setCurrentMonth(int month) {
  // Callers may pass one month too far: -1 stays at January and 12 at December. figuresText relies
  // on this range when it indexes the months.
  month_ = std::clamp(month, 0, 11);
  figures_->setText(figuresText());
}

QString ChartWindow::figuresText() const {
  QString text = toQ(chart_.months[static_cast<std::size_t>(month_)]);
  if (mode_ == Mode::Cumulative) text += tr8(" (с начала года)");
  text += QStringLiteral(":");
  for (std::size_t s = 0; s < chart_.series.size(); ++s)
    text += QStringLiteral("   ") + toQ(chart_.series[s].name) + QStringLiteral(" ") +
            groupedAmount(value(s, static_cast<std::size_t>(month_)));
  return text;
}

// Builds a complete new chart for the current mode and swaps it into the view. The axes are added
// before the series, because a series can be attached only to an axis already in the same chart.
void ChartWindow::rebuildChart() {
  auto* chart = new QChart;
  chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
  chart->legend()->setVisible(true);
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setTitle(mode_ == Mode::ByMonth ? tr8("Суммы по месяцам, руб.") : tr8("Суммы нарастающим итогом с января, руб."));
  auto* axisX = makeMonthAxis();
  auto* axisY = makeAmountAxis();
  chart->addAxis(axisX, Qt::AlignBottom);
  chart->addAxis(axisY, Qt::AlignLeft);
  if (mode_ == Mode::ByMonth) addBars(chart, axisX, axisY);
  else addLines(chart, axisX, axisY);
  QChart* old = view_->chart();
  // setChart hands the previous chart back to the caller, so it is deleted here, and only after
  // the view has let go of it. Its axes and series go with it, and so do their hover connections.
  view_->setChart(chart);
  delete old;
}

QBarCategoryAxis* ChartWindow::makeMonthAxis() const {
  QStringList months;
  for (const auto& m : chart_.months) months << toQ(m);
  auto* axis = new QBarCategoryAxis;
  axis->append(months);
  return axis;
}

// Round steps from below the lowest value to above the highest (zero always shown).
QCategoryAxis* ChartWindow::makeAmountAxis() const {
  // Both limits start at 0, which keeps the zero line on the axis when all amounts have the same
  // sign.
  double low = 0, high = 0;
  for (std::size_t s = 0; s < chart_.series.size(); ++s)
    for (std::size_t m = 0; m < 12; ++m) {
      low = std::min(low, roubles(value(s, m)));
      high = std::max(high, roubles(value(s, m)));
    }
  auto* axis = new QCategoryAxis;
  // A category axis normally centres a label between two limits; here each label names the value
  // at its own line.
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // For amounts from -50 000 to 1 180 000 the step is 500 000, and the axis runs from -500 000 to
  // 1 500 000 with five labels.
  double step = niceStep(high - low);
  double from = std::floor(low / step) * step;
  // When all amounts are zero both ends would be 0; the max makes the axis run from 0 to 1.
  double to = std::max(from + step, std::ceil(high / step) * step);
  // Repeated addition can carry v slightly past the top, so half a step of tolerance keeps the
  // last label.
  for (double v = from; v <= to + step / 2; v += step) axis->append(groupedRoubles(v), v);
  axis->setRange(from, to);
  axis->setStartValue(from);
  return axis;
}

// The month, the series and its amount, as a hovered bar or point shows them.
QString ChartWindow::tip(std::size_t s, int m) const {
  // The months are indexed without a check, so m must be 0 to 11: addBars passes the index of a
  // bar, addLines a clamped month.
  return toQ(chart_.months[static_cast<std::size_t>(m)]) + QStringLiteral("\n") + toQ(chart_.series[s].name) +
         QStringLiteral(": ") + groupedAmount(value(s, static_cast<std::size_t>(m))) + tr8(" руб.");
}

// One QBarSeries holds a set for each chart series, which places their bars side by side within a
// month.
void ChartWindow::addBars(QChart* chart, QAbstractAxis* axisX, QAbstractAxis* axisY) {
  auto* bars = new QBarSeries;
  for (std::size_t s = 0; s < chart_.series.size(); ++s) {
    auto* set = new QBarSet(toQ(chart_.series[s].name));
    set->setColor(seriesColour(s));
    set->setBorderColor(seriesColour(s).darker(120));
    // Appended in month order, so the index that hovered reports is the month itself.
    for (std::size_t m = 0; m < 12; ++m) *set << roubles(value(s, m));
    connect(set, &QBarSet::hovered, this, [this, s](bool on, int index) {
      if (!on) return QToolTip::hideText();
      // Hovering also selects the month: the tooltip gives one series, the line under the chart
      // all of them.
      setCurrentMonth(index);
      QToolTip::showText(QCursor::pos(), tip(s, index), view_);
    });
    bars->append(set);
  }
  // The series must belong to the chart before its axes can be attached.
  chart->addSeries(bars);
  bars->attachAxis(axisX);
  bars->attachAxis(axisY);
}

void ChartWindow::addLines(QChart* chart, QAbstractAxis* axisX, QAbstractAxis* axisY) {
  for (std::size_t s = 0; s < chart_.series.size(); ++s) {
    auto* line = new QLineSeries;
    line->setName(toQ(chart_.series[s].name));
    QPen pen(seriesColour(s));
    pen.setWidth(3);
    line->setPen(pen);
    line->setPointsVisible(true);
    // A bar category axis centres category n on x = n, so x from 0 to 11 puts the points over the
    // month labels.
    for (int m = 0; m < 12; ++m) line->append(m, roubles(value(s, static_cast<std::size_t>(m))));
    connect(line, &QLineSeries::hovered, this, [this, s](const QPointF& point, bool on) {
      if (!on) return QToolTip::hideText();
      // The pointer may touch the line between two months: 4.4 counts as month 4 and 4.6 as month
      // 5. The tip then shows that month's own amount, not one read off the slope.
      int m = std::clamp(static_cast<int>(std::lround(point.x())), 0, 11);
      setCurrentMonth(m);
      QToolTip::showText(QCursor::pos(), tip(s, m), view_);
    });
    chart->addSeries(line);
    line->attachAxis(axisX);
    line->attachAxis(axisY);
  }
}

// Handles the month keys for the view and returns true, so that the view does not act on them as
// well. Other keys pass on. Stepping past either end needs no check here, because setCurrentMonth
// clamps.
bool ChartWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Left: setCurrentMonth(month_ - 1); return true;
      case Qt::Key_Right: setCurrentMonth(month_ + 1); return true;
      case Qt::Key_Home: setCurrentMonth(0); return true;
      case Qt::Key_End: setCurrentMonth(11); return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The dialog starts in the program folder, as the report viewer's, with the chart's
// file name and `extension`.
QString ChartWindow::askFile(const QString& title, const QString& extension, const QString& filter) {
  // A chart without a file name of its own is offered as "chart" plus the extension.
  QString base = chart_.fileName.empty() ? QStringLiteral("chart") : toQ(chart_.fileName);
  return askFileName(this, FileMode::Save, title, QDir::current().filePath(base + extension), filter);
}

void ChartWindow::tell(bool ok, const QString& what, const QString& file) {
  if (ok)
    MessageDialog(MessageDialog::Kind::Information, what, {tr8("Сохранено в файл"), file}, {}, this).ask();
  else
    MessageDialog(MessageDialog::Kind::Error, what, {tr8("Не удалось записать файл"), file}, {}, this).ask();
}

// Both go through QSaveFile: a failed write leaves an earlier file of that name whole.
// The chart as on screen under the report's title and heading (the period), so that a
// picture sent on its own still says what it shows.
QImage ChartWindow::picture() const {
  const QPixmap chart = view_->grab();
  QFont titleFont = font();
  titleFont.setBold(true);
  titleFont.setPointSize(titleFont.pointSize() + 2);
  const QFontMetrics tm(titleFont), hm(font());
  const QStringList heading = toQ(chart_.heading);
  const int margin = 8;
  // With a margin of 8, a title 20 high and two heading lines of 16, the strip above the chart is
  // 8 + 20 + 32 + 8 = 68 high.
  const int top = margin + tm.height() + static_cast<int>(heading.size()) * hm.height() + margin;
  QImage image(chart.width(), chart.height() + top, QImage::Format_RGB32);
  // A new QImage has undefined pixels, and the strip is otherwise painted only where there is
  // text.
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(Qt::black);
  p.setFont(titleFont);
  p.drawText(QRect(margin, margin, image.width() - 2 * margin, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             toQ(chart_.title));
  p.setFont(font());
  int y = margin + tm.height();
  for (const QString& line : heading) {
    p.drawText(QRect(margin, y, image.width() - 2 * margin, hm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += hm.height();
  }
  p.drawPixmap(0, top, chart);
  return image;
}

bool ChartWindow::savePng(const QString& file) {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  // Returning without commit makes QSaveFile discard what was written.
  if (!picture().save(&out, "PNG")) return false;
  return out.commit();
}

bool ChartWindow::savePdf(const QString& file) {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  {
    QPdfWriter pdf(&out);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setResolution(150);
    pdf.setTitle(toQ(chart_.title));
    if (!ChartPrintout(chart_, view_).paint(pdf)) return false;
  }
  return out.commit();
}

void ChartWindow::printAll() {
  QPrinter printer(QPrinter::HighResolution);
  // Set before the dialog opens, so landscape is its starting choice. The dialog stores the user's
  // settings in the same printer, which is then painted on; cancelling prints nothing.
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(toQ(chart_.title));
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(tr8("Печать графика и таблицы"));
  if (dialog.exec() != QDialog::Accepted) return;
  if (!ChartPrintout(chart_, view_).paint(printer))
    MessageDialog(MessageDialog::Kind::Error, tr8("Печать"), {tr8("Принтер недоступен")}, {}, this).ask();
}

// Without a writer this returns false and shows nothing. A std::exception from the writer becomes
// a message with its text; exceptions of other types pass through to the caller.
bool ChartWindow::saveSpreadsheet(const QString& file) {
  if (!chart_.writeSpreadsheet) return false;
  try {
    chart_.writeSpreadsheet(std::filesystem::path(file.toStdString()));
    return true;
  } catch (const std::exception& e) {
    MessageDialog(MessageDialog::Kind::Error, tr8("Таблица"), {tr8("Не удалось записать файл"), file, toQ(e.what())},
                  {}, this)
        .ask();
    return false;
  }
}

}  // namespace zatrax::mossui
