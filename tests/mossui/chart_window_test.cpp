/*
 * Checks a chart window built from one sample chart: its amount formatting, its table, switching
 * between monthly and cumulative values, and export to picture, PDF and spreadsheet. The sample's
 * figures follow a simple formula, so expected values can be worked out by hand. Tests that open
 * dialogs register a handler first and then send the key, because the dialog blocks until the
 * handler closes it. The save tests go on to check that focus returns to the chart afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "mossui/chart/amount_format.h"
#include "mossui/chart/chart_window.h"
#include "mossui/dialogs/message_dialog.h"
#include "mossui/qt_library.h"
#include "platform/cp866.h"
#include "qt_helpers.h"
#include "ui/tables.h"

using namespace zatrax;
using mossui::ChartWindow;
using platform::Money;
using platform::ru;

namespace {

// Tests depend on these exact figures and on the count of two rows plus a total, so a change here
// must be carried into their expected values.
ui::Chart sampleChart() {
  ui::Chart c;
  c.title = ru("Исполнение сметы");
  c.heading = {ru("ВСЕ УЧРЕЖДЕНИЯ"), ru("ЯНВАРЬ - МАЙ 2024 г.")};
  // SMONTH takes months from 1 to 12, while the array counts from 0.
  for (int m = 1; m <= 12; ++m) c.months[static_cast<std::size_t>(m - 1)] = ui::SMONTH(m);
  const char* names[] = {"Утверждено по смете", "Ассигнования (ЛБО)", "Кассовые расходы", "Фактические расходы"};
  for (int s = 0; s < 4; ++s) {
    ui::ChartSeries series{ru(names[s]), {}};
    // Amounts are in roubles, with series and months counted from zero. Series 1 in month 2 gives
    // 100000*2 + 1000*2 = 202000.
    for (int m = 0; m < 12; ++m) series.values[static_cast<std::size_t>(m)] = Money::rub(100000 * (s + 1) + 1000 * m);
    c.series.push_back(series);
  }
  c.table.labelHeader = ru("Статья");
  for (const char* h : names) c.table.columns.push_back({ru(h), false});
  c.table.columns.push_back({ru("Исполнение, %"), true});
  // Each row has four amounts and a percentage, matching the five columns above. The percentage is
  // kept in hundredths, so 7500 is shown as 75,00 %.
  c.table.rows.push_back({ru("210 Оплата труда"), {Money(100), Money(200), Money(300), Money(150), Money(7500)}, false});
  // The missing percentage must come out as an empty cell, and the final true marks the row for
  // highlighting.
  c.table.rows.push_back({ru("220 Услуги"), {Money(100), Money(200), Money(300), Money(250), std::nullopt}, true});
  c.table.total = ui::ChartRow{ru("Итого"), {Money(200), Money(400), Money(600), Money(400), Money(10000)}, true};
  c.table.markNote = ru("Цветом отмечены статьи с перерасходом");
  return c;
}

// Amounts are given in kopecks and grouped with a no-break space, so 123456789 becomes 1 234
// 567,89. For -5 the sign has to survive although the rouble part is zero. groupedRoubles() takes
// whole roubles instead.
TEST(AmountFormat, GroupsThousandsAndKeepsTheKopecks) {
  const QChar g(0x00A0);
  EXPECT_EQ(mossui::groupedAmount(Money(0)), QStringLiteral("0,00"));
  EXPECT_EQ(mossui::groupedAmount(Money(-5)), QStringLiteral("-0,05"));
  EXPECT_EQ(mossui::groupedAmount(Money(123456789)), QStringLiteral("1") + g + QStringLiteral("234") + g +
                                                         QStringLiteral("567,89"));
  EXPECT_EQ(mossui::groupedAmount(Money(100000)), QStringLiteral("1") + g + QStringLiteral("000,00"));
  EXPECT_EQ(mossui::percentText(Money(10525)), QStringLiteral("105,25 %"));
  EXPECT_EQ(mossui::groupedRoubles(-2500000), QStringLiteral("-2") + g + QStringLiteral("500") + g + QStringLiteral("000"));
}

// A window narrower than the month's figures line keeps its width in either mode.
TEST(ChartWindow, ALongFiguresLineWrapsInsteadOfWideningTheWindow) {
  ChartWindow w(sampleChart());
  w.show();
  w.resize(640, w.height());
  w.setMode(ChartWindow::Mode::Cumulative);
  QApplication::processEvents();
  // Guards the test itself: unless the line is really longer than 640 pixels, the width checks
  // below would prove nothing.
  ASSERT_GT(w.fontMetrics().horizontalAdvance(w.figuresText()), 640);
  // A window cannot be resized below its minimum size hint, so an unwrapped line would show up
  // here first.
  EXPECT_LE(w.minimumSizeHint().width(), 640);
  EXPECT_EQ(w.width(), 640);
  w.close();
}

TEST(ChartWindow, ShowsTheTableWithMarkedRowsAndTheTotal) {
  ChartWindow w(sampleChart());
  w.show();
  QTableWidget* t = w.table();
  // Two data rows and the total make three; the label column and five value columns make six.
  ASSERT_EQ(t->rowCount(), 3);
  ASSERT_EQ(t->columnCount(), 6);
  EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("210 Оплата труда"));
  EXPECT_EQ(t->item(0, 4)->text(), QStringLiteral("1,50"));
  EXPECT_EQ(t->item(0, 5)->text(), QStringLiteral("75,00 %"));
  EXPECT_EQ(t->item(1, 5)->text(), QString());
  // Row 1 is marked in the sample and row 0 is not, so their backgrounds have to differ.
  EXPECT_NE(t->item(1, 0)->background(), t->item(0, 0)->background());
  EXPECT_TRUE(t->item(2, 0)->font().bold());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Исполнение сметы"));
  w.close();
}

TEST(ChartWindow, SwitchesToCumulativeAndStepsThroughMonthsByKeyboard) {
  ChartWindow w(sampleChart());
  w.show();
  EXPECT_EQ(w.value(1, 2), Money::rub(202000));
  w.setMode(ChartWindow::Mode::Cumulative);
  // The cumulative value adds up January to March of series 1, which is 603000. The figures line
  // must show the same sum further down.
  EXPECT_EQ(w.value(1, 2), Money::rub(200000 + 201000 + 202000));
  w.chartView()->setFocus();
  QTest::keyClick(w.chartView(), Qt::Key_Right);
  // Two steps to the right end on month 2, so the window must start on month 0.
  QTest::keyClick(w.chartView(), Qt::Key_Right);
  EXPECT_EQ(w.currentMonth(), 2);
  EXPECT_TRUE(w.figuresText().contains(mossui::groupedAmount(Money::rub(603000)))) << w.figuresText().toStdString();
  EXPECT_TRUE(w.figuresText().startsWith(QStringLiteral("Март"))) << w.figuresText().toStdString();
  QTest::keyClick(w.chartView(), Qt::Key_End);
  EXPECT_EQ(w.currentMonth(), 11);
  w.setMode(ChartWindow::Mode::ByMonth);
  // Switching back must give the plain December figure, 200000 + 11*1000, with nothing left over
  // from the running sums.
  EXPECT_EQ(w.value(1, 11), Money::rub(211000));
  w.close();
}

TEST(ChartWindow, SavesPngAndPdfAndHandsTheTableToTheSpreadsheetWriter) {
  QTemporaryDir dir;
  ui::Chart c = sampleChart();
  std::filesystem::path written;
  c.writeSpreadsheet = [&](const std::filesystem::path& p) { written = p; };
  ChartWindow w(c);
  w.show();
  QString png = dir.filePath(QStringLiteral("chart.png"));
  ASSERT_TRUE(w.savePng(png));
  // An image that failed to load has width 0, so the check below also proves that the file is
  // readable.
  QImage image(png);
  EXPECT_GT(image.width(), 100);
  QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
  ASSERT_TRUE(w.savePdf(pdf));
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(5).startsWith("%PDF"));
  // A path whose folder does not exist has to be reported as false.
  EXPECT_FALSE(w.savePdf(dir.filePath(QStringLiteral("no/such/folder/chart.pdf"))));
  ASSERT_TRUE(w.saveSpreadsheet(dir.filePath(QStringLiteral("t.xlsx"))));
  EXPECT_EQ(written.filename(), "t.xlsx");
  w.close();
}

// The PNG says what it shows: the title and the period stand over the chart.
TEST(ChartWindow, ThePictureCarriesTheTitleAndThePeriodOverTheChart) {
  ChartWindow w(sampleChart());
  w.show();
  QImage chart = w.chartView()->grab().toImage();
  QImage picture = w.picture();
  ASSERT_EQ(picture.width(), chart.width());
  // The picture is the chart with a strip added on top, so the difference in height is the strip
  // that should hold the headings.
  const int band = picture.height() - chart.height();
  EXPECT_GT(band, 30) << "room for the title and the two heading lines";
  int dark = 0;
  // Counts pixels darker than mid-grey in the strip alone. A blank strip of the right height would
  // pass the size check but not this one.
  for (int y = 0; y < band; ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(picture.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 100) << "the band over the chart holds text";
  // The chart view has no tooltip of its own: it would stand over the bars' and points'
  // tooltips, which give the month's sum of the series pointed at.
  EXPECT_TRUE(w.chartView()->toolTip().isEmpty());
  w.close();
}

TEST(ChartWindow, WithoutAWriterTheSpreadsheetButtonIsOff) {
  ChartWindow w(sampleChart());
  QPushButton* sheet = nullptr;
  for (auto* b : w.findChildren<QPushButton*>())
    if (b->text().contains(QStringLiteral("Excel"))) sheet = b;
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->isEnabled());
}

TEST(ChartWindow, CtrlEOffersTheSpreadsheetInTheProgramFolderByTitleAndPeriod) {
  ui::Chart c = sampleChart();
  // The name contains dots, so the extension has to be appended to the whole of it. Treating "05"
  // as a suffix to replace would cut the period short.
  c.fileName = ru("Исполнение сметы 2024-01..05");
  bool written = false;
  c.writeSpreadsheet = [&](const std::filesystem::path&) { written = true; };
  ChartWindow w(c);
  w.show();
  w.activateWindow();
  // The shortcut is delivered reliably only to an active window, and activation arrives
  // asynchronously.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QString proposed;
  auto dialog = test::whenModal<QFileDialog>([&](QFileDialog* d) {
    proposed = d->selectedFiles().value(0);
    d->reject();
  });
  QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(proposed, QDir::current().filePath(QStringLiteral("Исполнение сметы 2024-01..05.xlsx")));
  EXPECT_FALSE(written);  // cancelled
  w.close();
}

// One export route: the test's name suffix, the letter pressed with Ctrl and the file to be
// created.
struct SaveCase {
  const char* name;
  Qt::Key key;
  const char* file;
};

class ChartSaveTest : public ::testing::TestWithParam<SaveCase> {};

// After the file dialog and the message that follows, the chart has the keys again:
// F2 switches the mode, and Enter does not close the window.
TEST_P(ChartSaveTest, AfterTheSaveAndItsMessageTheKeysWorkOnTheChart) {
  QTemporaryDir dir;
  ui::Chart c = sampleChart();
  // Opening the file for writing is enough to create it empty, which satisfies the existence check
  // later.
  c.writeSpreadsheet = [](const std::filesystem::path& p) { QFile(QString::fromStdString(p.string())).open(QIODevice::WriteOnly); };
  ChartWindow w(c);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.chartView()->setFocus();
  QString target = dir.filePath(QString::fromLatin1(GetParam().file));
  auto dialog = test::whenModal<QFileDialog>([&](QFileDialog* d) {
    d->selectFile(target);
    // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
    // possible, and being virtual it still runs the file dialog's own version.
    static_cast<QDialog*>(d)->accept();
  });
  bool told = false;
  // Both handlers must be in place before the key is sent, because that single key press leads
  // through the file dialog and then the message.
  auto message = test::whenModal<mossui::MessageDialog>([&](mossui::MessageDialog* m) {
    told = true;
    QTest::keyClick(m, Qt::Key_Return);
  });
  QTest::keyClick(&w, GetParam().key, Qt::ControlModifier);
  EXPECT_TRUE(told);
  EXPECT_TRUE(QFile::exists(target));
  // Activation reaches the window through the event queue on every platform.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }));
  // This is a fatal check because the keys below go to the focus widget, which could be null or a
  // button that reacts to Enter.
  ASSERT_EQ(QApplication::focusWidget(), w.chartView());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  EXPECT_EQ(w.mode(), ChartWindow::Mode::Cumulative);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(w.isVisible()) << "Enter closed the chart window";
  w.close();
}

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Saves, ChartSaveTest,
                         ::testing::Values(SaveCase{"Png", Qt::Key_G, "chart.png"},
                                           SaveCase{"Pdf", Qt::Key_S, "chart.pdf"},
                                           SaveCase{"Spreadsheet", Qt::Key_E, "table.xlsx"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartWindow, TheLibraryCallOpensTheWindowAndEscClosesIt) {
  mossui::QtLibrary lib;
  bool seen = false;
  // The call blocks until Esc closes the window, so the row count is read inside the handler while
  // the window still exists.
  auto guard = test::whenModal<ChartWindow>([&](ChartWindow* w) {
    seen = w->table()->rowCount() == 3;
    QTest::keyClick(w, Qt::Key_Escape);
  });
  lib.CHARTVIEW(sampleChart());
  EXPECT_TRUE(seen);
}

// The keys line names the window that follows the chart, if any, for its Esc.
TEST(ChartWindow, TheKeysLineSaysWhereEscGoesOn) {
  // The line must mention Esc exactly when a following window is named, and then end with that
  // window's name.
  for (const char* next : {"", "текстовый отчет"}) {
    ui::Chart c = sampleChart();
    c.next = ru(next);
    ChartWindow w(c);
    auto* keys = w.findChild<QLabel*>(QStringLiteral("keys"));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->text().contains(QStringLiteral("Esc")), *next != 0) << keys->text().toStdString();
    if (*next) EXPECT_TRUE(keys->text().endsWith(QString::fromUtf8("Esc — дальше: текстовый отчет")));
  }
}

}  // namespace
