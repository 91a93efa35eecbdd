/*
 * Checks how a report's text becomes pages, sheets, a PDF, a searchable view and file names. The
 * <<EJECT>> mark runs through these tests: splitting drops it, the PDF starts a new sheet at it,
 * and the viewer shows a rule in its place but gives the mark back in its text. The rules for
 * splitting and naming are tables of cases, while fitting, searching and saving are tried on a
 * real viewer. Tests that save write to temporary folders, and those that meet a modal dialog arm
 * its handler before the call that opens it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "mossui/dialogs/message_dialog.h"
#include "mossui/viewer/print_settings.h"
#include "mossui/viewer/report_pages.h"
#include "mossui/viewer/report_printer.h"
#include "mossui/viewer/report_viewer.h"
#include "mossui/viewer/text_fit.h"
#include "platform/cp866.h"
#include "sheet/sheet.h"
#include "qt_helpers.h"

using namespace zatrax;
using mossui::PageLines;
using mossui::ReportPages;
using test::whenModal;

namespace {

// Holds a text and the pages it must give. Pages are lists of lines without line ends, and a text
// with no lines gives no pages rather than one blank page.
struct SplitCase {
  std::string text;
  std::vector<PageLines> pages;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, MarksEndPagesAndAreNeverPrinted) { EXPECT_EQ(ReportPages::split(GetParam().text), GetParam().pages); }

// The names are matched to the cases by index, so a case added or moved below needs the same
// change in this list. The name must be letters and digits, as the test framework requires.
std::string splitCaseName(const ::testing::TestParamInfo<SplitCase>& info) {
  static const char* const names[] = {"NoMark",         "OneMark",        "MarkBeforeSummaries",   "MarkAtTheEnd",
                                      "TwoMarksInARow", "MarkWithBlanksAndCrLf", "MarkInsideALine", "EmptyText"};
  return names[info.index];
}

// A mark counts only when it stands alone on its line, with blanks or a carriage return allowed
// around it; inside other text it is ordinary text. A mark at the end, or two in a row, makes no
// empty page: "a", mark, mark, "b" gives two pages, not three. Blank lines within a page are kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTest,
    ::testing::Values(SplitCase{"a\nb\n", {{"a", "b"}}},
                      SplitCase{"a\n<<EJECT>>\nb\n", {{"a"}, {"b"}}},
                      SplitCase{"ВСЕГО\n<<EJECT>>\nИТОГИ ПО СТАТЬЯМ\n\n001 x\n", {{"ВСЕГО"}, {"ИТОГИ ПО СТАТЬЯМ", "", "001 x"}}},
                      SplitCase{"a\n<<EJECT>>\n", {{"a"}}},
                      SplitCase{"a\n<<EJECT>>\n<<EJECT>>\nb", {{"a"}, {"b"}}},
                      SplitCase{"a\r\n  <<EJECT>>  \r\nb\r\n", {{"a"}, {"b"}}},
                      SplitCase{"x <<EJECT>> y\n", {{"x <<EJECT>> y"}}},
                      SplitCase{"", {}}),
    splitCaseName);

TEST(Sheets, LongPagesGoOnOverFurtherSheets) {
  std::vector<PageLines> pages = {{"1", "2", "3", "4", "5"}, {"6"}};
  // With two lines to a sheet, the five-line page takes three sheets (2 + 2 + 1). The next page
  // starts a sheet of its own, so "6" does not join "5" although there is room.
  auto sheets = ReportPages::sheets(pages, 2);
  EXPECT_EQ(sheets, (std::vector<PageLines>{{"1", "2"}, {"3", "4"}, {"5"}, {"6"}}));
  // Width is counted in characters, not bytes: "абв" takes six bytes in UTF-8 but counts as 3, so
  // "abcd" is the widest with 4.
  EXPECT_EQ(ReportPages::widest({{"абв", "abcd"}}), 4u);
}

// Builds a SPRINT value of ten elements in which only two are filled: the orientation at index 4
// and the font size at index 5, counting from zero.
ui::Value sprint(const char* orientation, int size) {
  std::vector<ui::Value> v(10);
  v[4] = ui::Value::of(platform::Text(orientation));
  v[5] = ui::Value::of(size);
  return ui::Value::array(v);
}

TEST(PrintSettings, OrientationAndFontSizeFromSprint) {
  ui::Settings s;
  s.set("SPRINT", sprint("L", 6));
  auto p = mossui::PrintSettings::from(&s);
  EXPECT_TRUE(p.landscape);
  EXPECT_EQ(p.fontPoints, 6);
  // The lower-case name replaces the value stored as "SPRINT", so setting names do not depend on
  // case.
  s.set("sprint", sprint("P", 8));
  p = mossui::PrintSettings::from(&s);
  EXPECT_FALSE(p.landscape);
  EXPECT_EQ(p.fontPoints, 8);
  // Without settings the result is still usable, with portrait orientation.
  EXPECT_FALSE(mossui::PrintSettings::from(nullptr).landscape);
}

// Counts page objects in the raw bytes of the PDF. The character after "/Type /Page" is part of
// each pattern, so that the "/Type /Pages" node of the page tree is not counted. A file that
// cannot be opened gives -1, which matches no real count.
int pdfPages(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  QByteArray pdf = f.readAll();
  return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page>") +
                          pdf.count("/Type /Page/"));
}

TEST(ReportPdf, OneSheetPerMarkedPage) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QString text = QStringLiteral("ФАКТИЧЕСКИЕ РАСХОДЫ\n") + QString(224, QLatin1Char('-')) +
                 QStringLiteral("\nВСЕГО\n<<EJECT>>\nИТОГИ ПО СТАТЬЯМ\n<<EJECT>>\nИТОГИ ПО КБК\n");
  QString file = tmp.filePath(QStringLiteral("report.pdf"));
  mossui::ReportPrinter printer(mossui::PrintSettings{true, 8});
  // Two marks make three pages, each short enough for one landscape sheet, so the count of sheets
  // equals the count of pages.
  EXPECT_EQ(printer.exportPdf(file, text), 3);
  EXPECT_EQ(pdfPages(file), 3);
  // No ".part" file may remain beside the report after a successful export.
  EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));

  // A page longer than a sheet goes on over the next one.
  QStringList many;
  // The text has no marks, so further sheets can come only from running out of height. The exact
  // count depends on font metrics, hence the check for more than one and the comparison with the
  // file itself.
  for (int i = 0; i < 300; ++i) many << QStringLiteral("строка %1").arg(i);
  QString file2 = tmp.filePath(QStringLiteral("long.pdf"));
  int sheets = mossui::ReportPrinter(mossui::PrintSettings{false, 8}).exportPdf(file2, many.join(QLatin1Char('\n')));
  EXPECT_GT(sheets, 1);
  EXPECT_EQ(pdfPages(file2), sheets);
}

TEST(ReportViewer, ReadsCp866AndCountsMarkedPages) {
  QTemporaryDir tmp;
  std::string path = tmp.filePath(QStringLiteral("R1.TXT")).toStdString();
  {
    // platform::ru gives the text in CP866, as a report file holds it. The block around the file
    // closes it, and so flushes it, before the viewer reads it back.
    std::string bytes = platform::ru("Отчет\n<<EJECT>>\nИтоги\n");
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  QString text;
  ASSERT_TRUE(mossui::ReportViewer::readFile(path, text));
  EXPECT_EQ(text, QStringLiteral("Отчет\n<<EJECT>>\nИтоги\n"));
  mossui::ReportViewer viewer(text, QString(), mossui::ReportViewer::Mode::View, {});
  EXPECT_EQ(viewer.pageCount(), 2);
  // Typed in lower case and found as "Итоги": the search ignores case for Cyrillic too.
  viewer.searchField()->setText(QStringLiteral("итоги"));
  EXPECT_TRUE(viewer.findNext());
  EXPECT_EQ(viewer.editor()->textCursor().selectedText(), QStringLiteral("Итоги"));
  // A file that does not exist is reported by the return value, with no exception.
  EXPECT_FALSE(mossui::ReportViewer::readFile(tmp.filePath(QStringLiteral("none.txt")).toStdString(), text));
}

TEST(ReportViewer, PageBreakIsShownAsARuleAndStillBreaksThePrintedPages) {
  const QString text = QStringLiteral("ВСЕГО\n<<EJECT>>\nИТОГИ ПО СТАТЬЯМ\n");
  for (auto mode : {mossui::ReportViewer::Mode::View, mossui::ReportViewer::Mode::Edit}) {
    mossui::ReportViewer viewer(text, QString(), mode, {});
    QString shown = viewer.editor()->toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("<<EJECT>>"))) << shown.toStdString();
    // The rule takes exactly the line the mark stood on, so the numbers of the lines after it do
    // not shift.
    EXPECT_EQ(shown.split(QLatin1Char('\n')).at(1), mossui::ReportViewer::pageRule());
    EXPECT_EQ(viewer.text(), text) << "printing and PDF get the mark back";
    EXPECT_EQ(viewer.pageCount(), 2);
  }
}

TEST(ReportViewer, StatusLineSaysThePagesAndWhereANewPageBegins) {
  const struct {
    QString text;
    // The status names the lines on which the page rules stand, not the first text lines after
    // them. In the third case the lines are a, rule, b, rule, c, which gives 2 and 4. One break
    // uses the singular wording and several use the plural.
    QString status;
  } cases[] = {{QStringLiteral("a\nb\n"), QStringLiteral("Страниц: 1.")},
               {QStringLiteral("ВСЕГО\n<<EJECT>>\nИТОГИ\n"), QStringLiteral("Страниц: 2 (новая страница — строка 2).")},
               {QStringLiteral("a\n<<EJECT>>\nb\n<<EJECT>>\nc"), QStringLiteral("Страниц: 3 (новые страницы — строки 2, 4).")}};
  for (const auto& c : cases) {
    mossui::ReportViewer viewer(c.text, QString(), mossui::ReportViewer::Mode::View, {});
    EXPECT_TRUE(viewer.statusLine()->text().startsWith(c.status)) << viewer.statusLine()->text().toStdString();
  }
}

// A report wider than the window opens fitted to its width while the text stays
// readable, narrowed rather than made smaller than readable (the widest statement on a
// 1280-pixel screen); Ctrl+0 ("По ширине") fits any report.
TEST(ReportViewer, WideReportOpensFittedToTheWindowWhileReadable) {
  // The four widths cover the four outcomes at opening. 60 characters fit as they are; 180 fit
  // with a smaller font; 224 also need narrowed letters; 300 would not fit at a readable size, so
  // the usual font stays and the text scrolls.
  const struct {
    int chars;
    bool fittedAtOpen, narrowed;
  } cases[] = {{60, false, false}, {180, true, false}, {224, true, true}, {300, false, false}};
  for (const auto& c : cases) {
    QString line(c.chars, QLatin1Char('x'));
    mossui::ReportViewer viewer(line + QStringLiteral("\nend\n"), QString(), mossui::ReportViewer::Mode::View, {});
    viewer.resize(1280, 700);
    // Taken before show(), because the fitting happens when the window opens and the usual size
    // would be lost after it.
    const double usual = viewer.fontPoints();
    viewer.show();
    QApplication::processEvents();
    auto fits = [&] {
      return QFontMetricsF(viewer.editor()->font()).horizontalAdvance(line) <= viewer.editor()->viewport()->width();
    };
    const int stretch = viewer.editor()->font().stretch();
    if (c.fittedAtOpen) {
      // Point size times stretch gives the effective width of the letters: 10 points at a stretch
      // of 90 count as 9. Comparing points alone would miss a line that was only narrowed.
      EXPECT_LT(viewer.fontPoints() * stretch / 100, usual) << c.chars;
      EXPECT_GE(viewer.fontPoints(), mossui::kReadablePoints) << c.chars;
      EXPECT_TRUE(fits()) << c.chars;
      EXPECT_EQ(viewer.editor()->horizontalScrollBar()->maximum(), 0) << c.chars;
    } else {
      EXPECT_EQ(viewer.fontPoints(), usual) << c.chars;
    }
    if (c.narrowed) {
      EXPECT_LT(stretch, 100) << c.chars;
      EXPECT_GE(stretch, mossui::kNarrowestStretch) << c.chars;
    } else {
      // A font whose stretch was never set may report 0 instead of 100; both mean that the letters
      // were not narrowed.
      EXPECT_TRUE(stretch == 100 || stretch == 0) << c.chars << ": " << stretch;
    }
    // Sent in all four cases, including the 300 characters left unfitted at opening. Only the fit
    // is checked here, not that the text stays readable.
    QTest::keyClick(viewer.editor(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(fits()) << c.chars << " after Ctrl+0";
    viewer.close();
  }
}

TEST(ReportViewer, SearchWithoutAMatchSaysSo) {
  mossui::ReportViewer viewer(QStringLiteral("ФАКТИЧЕСКИЕ РАСХОДЫ\nИТОГО\n"), QString(),
                              mossui::ReportViewer::Mode::View, {});
  viewer.searchField()->setText(QStringLiteral("пенсии"));
  EXPECT_FALSE(viewer.findNext());
  EXPECT_TRUE(viewer.statusLine()->text().startsWith(QStringLiteral("Не найдено"))) << viewer.statusLine()->text().toStdString();
  // A search that succeeds must also clear the message left by the failed one.
  viewer.searchField()->setText(QStringLiteral("итого"));
  EXPECT_TRUE(viewer.findNext());
  EXPECT_FALSE(viewer.statusLine()->text().contains(QStringLiteral("Не найдено")));
}

// The title is the one given to the viewer and may be empty, in which case the name starts from
// the report's own heading. The field called name only labels the case in test output.
struct PdfNameCase {
  const char* name;
  const char* text;
  const char* title;
  const char* file;
};

class PdfNameTest : public ::testing::TestWithParam<PdfNameCase> {};

TEST_P(PdfNameTest, MadeOfTheTitleAndThePeriod) {
  const auto& c = GetParam();
  EXPECT_EQ(mossui::ReportViewer::pdfFileName(QString::fromUtf8(c.text), QString::fromUtf8(c.title)),
            QString::fromUtf8(c.file));
}

// A viewer title wins and keeps its case, while a heading in capitals is lowered after its first
// letter. The period is a line of months with a year; a date line such as "на 01 Апрель 2024 г."
// is passed over for the real period below it. Characters unfit for a file name become
// underscores, so "ИТОГИ: 1/2" gives "Итоги_ 1_2.pdf". An empty text still gets a name.
INSTANTIATE_TEST_SUITE_P(
    Reports, PdfNameTest,
    ::testing::Values(
        PdfNameCase{"TitleAndMonths",
                    "\n     ФАКТИЧЕСКИЕ РАСХОДЫ\n\n     ВСЕ КБК\n\n     ФЕВРАЛЬ - МАРТ 2024 г.\n\n-----\n", "",
                    "Фактические расходы, февраль - март 2024.pdf"},
        PdfNameCase{"OneMonth", "     ФАКТИЧЕСКИЕ РАСХОДЫ\n\n     МАРТ 2024 г.\n", "",
                    "Фактические расходы, март 2024.pdf"},
        PdfNameCase{"ViewerTitleFirst", "     ФАКТИЧЕСКИЕ РАСХОДЫ\n     ЯНВАРЬ - МАРТ 2024 г.\n",
                    "Фактические расходы (с дополнительными итогами)",
                    "Фактические расходы (с дополнительными итогами), январь - март 2024.pdf"},
        PdfNameCase{"StatementDateWordsAreNoPeriod",
                    "  ВЕДОМОСТЬ АНАЛИТИЧЕСКОГО УЧЕТА\n  на 01 Апрель 2024 г.\n\n     ФЕВРАЛЬ - МАРТ 2024 г.\n", "",
                    "Ведомость аналитического учета, февраль - март 2024.pdf"},
        PdfNameCase{"NoPeriod", "ИТОГИ: 1/2\n", "", "Итоги_ 1_2.pdf"},
        PdfNameCase{"EmptyText", "", "", "Отчет.pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

// The title and the period of months 1 to 6 of 2025 are what the save dialogs turn into
// "Фактические расходы 2025-01..06". The single row is there only to give the file some content.
std::shared_ptr<sheet::Sheet> smallSheet() {
  auto s = std::make_shared<sheet::Sheet>();
  s->title = platform::ru("Фактические расходы");
  s->period = sheet::periodName(2025, 1, 6);
  s->add(sheet::RowKind::Body).text(platform::ru("Итог")).amount(platform::Money(12345));
  return s;
}

TEST(ReportViewer, OffersTheSpreadsheetOnlyWhenTheReportHasOne) {
  mossui::ReportViewer plain(QStringLiteral("x"), QString(), mossui::ReportViewer::Mode::View, {});
  EXPECT_FALSE(plain.xlsxAction()->isVisible());
  // Checked besides visibility, because a disabled action ignores its shortcut as well.
  EXPECT_FALSE(plain.xlsxAction()->isEnabled());

  QTemporaryDir tmp;
  mossui::ReportViewer viewer(QStringLiteral("x"), QString(), mossui::ReportViewer::Mode::View, {});
  viewer.offerSheet(smallSheet(), tmp.path().toStdString());
  QAction* a = viewer.xlsxAction();
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(a->text(), QStringLiteral("В Excel"));
  EXPECT_EQ(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));

  // The save dialog starts in the given folder with the title and the period.
  QString proposed;
  QString target = tmp.filePath(QStringLiteral("отчет"));
  // Both guards are armed before the trigger, which returns only after the save dialog and the
  // message that follows it have closed. Each waits for its own class of dialog, so neither can
  // answer the other's.
  auto dialog = whenModal<QFileDialog>([&](QFileDialog* d) {
    // The proposed name is read first, since selectFile replaces the selection.
    proposed = d->selectedFiles().value(0);
    d->selectFile(target);
    static_cast<QDialog*>(d)->accept();  // QFileDialog hides accept()
  });
  QString told;
  auto done = whenModal<mossui::MessageDialog>([&told](mossui::MessageDialog* d) {
    told = d->findChild<QLabel*>(QStringLiteral("text"))->text();
    d->accept();
  });
  a->trigger();
  EXPECT_EQ(proposed, tmp.filePath(QStringLiteral("Фактические расходы 2025-01..06.xlsx")));
  // The name was chosen without an extension, so this file exists only if ".xlsx" was added to it.
  EXPECT_TRUE(QFile::exists(target + QStringLiteral(".xlsx")));
  EXPECT_TRUE(told.startsWith(QStringLiteral("Отчет сохранен в файл"))) << told.toStdString();
}

TEST(ReportViewer, PdfAndSpreadsheetOfferOneName) {
  const QString text = QStringLiteral("     ФАКТИЧЕСКИЕ РАСХОДЫ\n\n     ЯНВАРЬ - ИЮНЬ 2025 г.\n");
  mossui::ReportViewer plain(text, QString(), mossui::ReportViewer::Mode::View, {});
  EXPECT_EQ(plain.pdfDefaultName(), QStringLiteral("Фактические расходы, январь - июнь 2025.pdf"));
  mossui::ReportViewer viewer(text, QString(), mossui::ReportViewer::Mode::View, {});
  viewer.offerSheet(smallSheet(), std::filesystem::temp_directory_path());
  // Once a sheet is offered, the PDF takes its name from the sheet's title and period instead of
  // the text, so the two files differ only in their extension.
  EXPECT_EQ(viewer.pdfDefaultName(), QStringLiteral("Фактические расходы 2025-01..06.pdf"));
}

TEST(ReportViewer, FailedSpreadsheetSaysSo) {
  QTemporaryDir tmp;
  mossui::ReportViewer viewer(QStringLiteral("x"), QString(), mossui::ReportViewer::Mode::View, {});
  viewer.offerSheet(smallSheet(), tmp.path().toStdString());
  QString told;
  auto box = whenModal<mossui::MessageDialog>([&told](mossui::MessageDialog* d) {
    told = d->findChild<QLabel*>(QStringLiteral("text"))->text();
    d->accept();
  });
  // The parent folders do not exist and saving does not create them, so the write fails. The
  // message names only the last part of the path, and its handler must be armed before this call,
  // which waits for the box to close.
  EXPECT_FALSE(viewer.saveXlsx(tmp.filePath(QStringLiteral("нет/такой/папки.xlsx"))));
  EXPECT_TRUE(told.startsWith(QStringLiteral("Не удалось записать файл папки.xlsx!"))) << told.toStdString();
}

}  // namespace
