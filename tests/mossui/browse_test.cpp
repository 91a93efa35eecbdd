/*
 * Drives a table-browsing window with simulated keys and checks the result in the table itself, in
 * the window's model and in its text panel. The fixture creates a small table in a temporary
 * folder and a column spec; a test adjusts the spec, opens the window, puts the cursor on a cell
 * and sends keys. View rows count from zero and table records from one, and the table's current
 * record is shared by the window, the panel callback and the test helpers. Later tests cover the
 * geometry of frozen columns and the fitting of column widths to a given space.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "mossui/browse/browse_view.h"
#include "mossui/browse/column_fit.h"
#include "mossui/browse/browse_window.h"
#include "mossui/browse/frozen_overlay.h"
#include "mossui/browse/table_model.h"
#include "mossui/dialogs/message_dialog.h"
#include "mossui/qt_library.h"
#include "platform/dbf_table.h"
#include "qt_helpers.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax;
using platform::ru;
using test::whenModal;

namespace {

// The values serve as indexes into both spec.columns and the model, so their order must match the
// column list built in SetUp.
enum Column { NameColumn, SummaColumn, KodColumn };

// Holds one table, one spec and at most one window per test. The spec's panel callback captures
// this fixture, so it reads the table the fixture currently owns.
class BrowseTest : public ::testing::Test {
 protected:
  // Every record starts with 1000 in SUMMA, which reads back as "10.00", and with KOD blank. The
  // tests use these two starting values to show that nothing was written.
  void SetUp() override {
    platform::Table::create(dir / "T.DB", {platform::charField("NAME", 10), platform::numField("SUMMA", 12, 2),
                                           platform::charField("KOD", 3)});
    table = platform::Table::open(dir / "T.DB", platform::OpenMode::Exclusive);
    for (const char* n : {"Первая", "Вторая", "Третья"}) {
      table->appendBlank();
      table->setStr("NAME", ru(n));
      table->setMoney("SUMMA", platform::Money(1000));
    }
    // The last appended record is still current here, so the table is put back on the first one
    // before a window opens on it.
    table->goTo(1);
    spec.title = ru("Проба");
    // KOD differs from the other two columns: it has an action and its direct-edit flag is false,
    // so Enter runs the callback instead of opening an editor.
    spec.columns = {{ru("Наименование"), "NAME", {}, true, 10},
                    {ru("Сумма"), "SUMMA", {}, true, 12},
                    {ru("Код"), "KOD", [](ui::Browse& b) { b.table().setStr("KOD", "ABC"); }, false, 3}};
    // The text comes from whatever record the table stands on, so it is right only while the
    // window keeps the table on the cursor's row. The tests expect panelText() to return it with
    // plain "\n" and without the final line break.
    spec.panel = [this] { return ru("ИМЯ: ") + platform::trim(table->str("NAME")) + "\r\nSUMMA: " + platform::trim(table->str("SUMMA")) + "\r\n"; };
    spec.panelLines = 2;
    spec.panelFont = "12.Courier";
  }
  // The window is built on a reference to the table, so it has to go first. The table is then
  // closed before the temporary folder is destroyed with the fixture.
  void TearDown() override {
    window.reset();
    table.reset();
  }
  // Must run before select() or any key press, because those helpers dereference the window.
  // Calling it again would replace the earlier window.
  mossui::BrowseWindow& open() {
    window = std::make_unique<mossui::BrowseWindow>(lib, *table, spec);
    window->show();
    return *window;
  }
  // Both arguments count from zero, so select(1, ...) puts the cursor on record 2 in these tests.
  void select(int row, int column) {
    window->view()->setCurrentIndex(window->model()->index(row, column));
  }
  // Leaves the table standing on rec. A check of recNo() therefore has to come before any call to
  // this helper, or it would see the helper's move and not the window's.
  std::string cell(std::uint32_t rec, const char* field) {
    table->goTo(rec);
    return platform::fromCp866(platform::trim(table->str(field)));
  }
  // The cell editor now open (a closed one may linger until it is deleted).
  QLineEdit* openEditor() {
    QList<QLineEdit*> all = window->view()->findChildren<QLineEdit*>();
    // A frozen cell is edited inside the overlay, so its children are searched as well. The
    // pointer is tested first because a view may have no overlay.
    if (window->view()->overlay()) all += window->view()->overlay()->findChildren<QLineEdit*>();
    for (auto* e : all)
      if (e->isVisible()) return e;
    return nullptr;
  }
  // Types into the current cell as a user does: the first key opens the editor.
  void typeIntoCurrent(const QString& text) {
    auto* view = window->view();
    // For "123.45" the view receives "1" and the editor that opens receives "23.45". A
    // one-character text leaves nothing for the editor except Return.
    test::typeText(view, text.left(1));
    QLineEdit* editor = openEditor();
    // A fatal assertion returns only from this helper. The calling test carries on, and its own
    // checks then run against an unchanged cell.
    ASSERT_NE(editor, nullptr) << "no cell editor opened";
    test::typeText(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its value over once the key has been handled.
    QCoreApplication::processEvents();
    // The second round picks up work that was queued while the first one ran.
    QCoreApplication::processEvents();
  }
  /// Runs `act` and returns the text of the error box it leads to (closed at once).
  QString messageOf(const std::function<void()>& act) {
    QString shown;
    bool seen = false;
    // The handler is registered before act() because a modal box holds up its caller until it is
    // closed. The guard stays in a variable so that it lives through both the action and the wait
    // below.
    auto guard1 = whenModal<mossui::MessageDialog>([&](mossui::MessageDialog* d) {
      shown = d->findChild<QLabel*>(QStringLiteral("text"))->text();
      seen = true;
      d->reject();
    });
    act();
    // The box may appear only after act() has returned, so the event loop is run for up to 100
    // steps of 10 ms, about a second. If no box comes, the result is an empty string.
    for (int i = 0; i < 100 && !seen; ++i) QTest::qWait(10);
    return shown;
  }

  // Members are destroyed in reverse order, so the folder outlives the table and the window. It
  // must also stay ahead of dir, which is initialised from its path.
  test::TempFolder temp{"zatrax-browse"};
  const fs::path dir = temp.path;
  std::unique_ptr<platform::Table> table;
  ui::BrowseSpec spec;
  mossui::QtLibrary lib;
  std::unique_ptr<mossui::BrowseWindow> window;
};

// The edit is checked in three places, since each could lag behind the others: the stored field,
// the model's cell and the panel. The panel has to change although the cursor has not left the
// row.
TEST_F(BrowseTest, TypedAmountIsWrittenAndThePanelFollows) {
  open();
  select(1, SummaColumn);
  typeIntoCurrent(QStringLiteral("123.45"));
  EXPECT_EQ(cell(2, "SUMMA"), "123.45");
  EXPECT_EQ(window->model()->index(1, SummaColumn).data().toString(), QStringLiteral("123.45"));
  EXPECT_EQ(window->panelText(), QStringLiteral("ИМЯ: Вторая\nSUMMA: 123.45"));
  select(0, NameColumn);
  typeIntoCurrent(QStringLiteral("Новая"));
  EXPECT_EQ(cell(1, "NAME"), "Новая");
}

TEST_F(BrowseTest, BadAmountIsRefusedWithAMessageAndTheStoredValueStays) {
  open();
  // The inputs fail in different ways: no number at all, too many digits, and two decimal points.
  // SUMMA is 12 wide with 2 decimals, which leaves 9 digits before the point, while the second
  // input has 11. In each case the first character must still open the editor.
  for (const char* bad : {"abc", "12345678901", "1.2.3"}) {
    select(2, SummaColumn);
    QString message = messageOf([&] { typeIntoCurrent(QString::fromUtf8(bad)); });
    EXPECT_FALSE(message.isEmpty()) << bad;
    EXPECT_EQ(cell(3, "SUMMA"), "10.00") << bad;
  }
}

// The action writes through b.table(), so the value lands in record 2 only if the window has moved
// the table to the selected row before calling it.
TEST_F(BrowseTest, ActionColumnRunsItsActionOnEnterAndIsNotTypedInto) {
  open();
  select(1, KodColumn);
  QTest::keyClick(window->view(), Qt::Key_Return);
  EXPECT_EQ(cell(2, "KOD"), "ABC");
  EXPECT_EQ(cell(1, "KOD"), "") << "only the current record";
  EXPECT_EQ(window->model()->index(1, KodColumn).data().toString(), QStringLiteral("ABC"));
}

TEST_F(BrowseTest, TypingInACodeColumnOpensItsListAndNeverMovesTheRow) {
  int opened = 0;
  // The counting stub takes the place of the fixture's action, so any write to KOD is out of the
  // picture and only the number of calls matters.
  spec.columns[KodColumn].edit = [&opened](ui::Browse&) { ++opened; };
  open();
  select(0, KodColumn);
  test::typeText(window->view(), QStringLiteral("Т"));
  EXPECT_EQ(opened, 1) << "a character opens the column's list";
  EXPECT_EQ(openEditor(), nullptr);
  EXPECT_EQ(window->view()->currentIndex().row(), 0);
  // A column neither typed into nor chosen from: typing does nothing at all (the
  // view's type-ahead search would jump to "Вторая" or "Третья").
  spec.columns[NameColumn].directEdit = false;
  // The flag was cleared after open(), so the checks below hold only if the window reads the
  // fixture's spec live and not a copy made when it was built.
  select(0, NameColumn);
  test::typeText(window->view(), QStringLiteral("ВТ"));
  QTest::keyClick(window->view(), Qt::Key_2);
  EXPECT_EQ(window->view()->currentIndex().row(), 0);
  EXPECT_EQ(openEditor(), nullptr);
  EXPECT_EQ(cell(1, "NAME"), "Первая");
  EXPECT_EQ(opened, 1);
}

// Moves with real arrow keys instead of select(), so the whole path from key to cursor to table
// record to panel text is exercised.
TEST_F(BrowseTest, PanelFollowsTheCurrentRow) {
  open();
  EXPECT_EQ(window->panelText(), QStringLiteral("ИМЯ: Первая\nSUMMA: 10.00"));
  QTest::keyClick(window->view(), Qt::Key_Down);
  QTest::keyClick(window->view(), Qt::Key_Down);
  EXPECT_EQ(window->panelText(), QStringLiteral("ИМЯ: Третья\nSUMMA: 10.00"));
  EXPECT_EQ(table->recNo(), 3u) << "the table stands on the current row for the routines";
}

// Down on the last row appends a record and moves onto it, taking the count from 3 to 4. Insert
// then makes it 5, and the model's row count must keep pace with the table's.
TEST_F(BrowseTest, InsertAndDownOnTheLastRowAddBlankRows) {
  open();
  select(2, NameColumn);
  QTest::keyClick(window->view(), Qt::Key_Down);
  EXPECT_EQ(table->recCount(), 4u);
  EXPECT_EQ(window->view()->currentIndex().row(), 3);
  QTest::keyClick(window->view(), Qt::Key_Insert);
  EXPECT_EQ(table->recCount(), 5u);
  EXPECT_EQ(window->model()->rowCount(), 5);
  EXPECT_EQ(cell(5, "NAME"), "");
}

// Delete, Insert and Enter on the action column each have to answer with a message, while typing a
// digit opens no editor.
TEST_F(BrowseTest, ReadOnlyRefusesEveryChange) {
  spec.readOnly = true;
  open();
  select(0, SummaColumn);
  QTest::keyClick(window->view(), Qt::Key_5);
  EXPECT_EQ(openEditor(), nullptr);
  EXPECT_EQ(messageOf([&] { QTest::keyClick(window->view(), Qt::Key_Delete); }),
            QStringLiteral("Изменение данных в режиме просмотра невозможно!"));
  EXPECT_EQ(messageOf([&] { QTest::keyClick(window->view(), Qt::Key_Insert); }),
            QStringLiteral("Добавление записей в режиме просмотра невозможно!"));
  select(2, NameColumn);
  // No box is expected from Down on the last row, so it is sent without messageOf(). The record
  // count below shows that it appended nothing.
  QTest::keyClick(window->view(), Qt::Key_Down);
  select(0, KodColumn);
  EXPECT_EQ(messageOf([&] { QTest::keyClick(window->view(), Qt::Key_Return); }),
            QStringLiteral("Изменение данных в режиме просмотра невозможно!"));
  EXPECT_EQ(table->recCount(), 3u);
  EXPECT_EQ(cell(1, "SUMMA"), "10.00");
  EXPECT_EQ(cell(1, "KOD"), "");
}

TEST_F(BrowseTest, DeleteRunsTheDeletionRoutineOnTheCurrentRecord) {
  std::vector<std::uint32_t> asked;
  // The routine only notes the record number and removes nothing, so the test can check that it
  // was called exactly once and with the table on record 2.
  spec.deleteRow = [&asked](ui::Browse& b) {
    asked.push_back(b.table().recNo());
    return true;
  };
  open();
  select(1, NameColumn);
  QTest::keyClick(window->view(), Qt::Key_Delete);
  EXPECT_EQ(asked, (std::vector<std::uint32_t>{2}));
}

TEST_F(BrowseTest, DeleteWithoutARoutineAsksAndPacks) {
  open();
  select(1, NameColumn);
  // Right moves away from the button that has the focus at first, and Return presses the one
  // reached. The focus widget is looked up again for the second key because the first may have
  // changed it; the dialog itself is the fallback.
  auto guard2 = whenModal<mossui::MessageDialog>([](mossui::MessageDialog* d) {
    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Right);
    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
  });
  QTest::keyClick(window->view(), Qt::Key_Delete);
  EXPECT_EQ(table->recCount(), 2u);
  EXPECT_EQ(cell(1, "NAME"), "Первая");
  // Packing renumbers the records, so the former record 3 is now record 2.
  EXPECT_EQ(cell(2, "NAME"), "Третья");
  EXPECT_EQ(window->model()->rowCount(), 2);
  EXPECT_EQ(window->view()->currentIndex().row(), 0) << "the cursor goes to the record before";
}

TEST_F(BrowseTest, CommandsRunOnTheCurrentRecord) {
  std::uint32_t ranOn = 0;
  // The command changes the table behind the model's back and then calls refreshAll(). The final
  // check on the model's cell covers that refresh, not just the write.
  spec.commands = {{ru("Внесение заключительной записи"), "AaddEndRec", [&ranOn](ui::Browse& b) {
                      ranOn = b.table().recNo();
                      b.table().setStr("KOD", "ZZZ");
                      b.refreshAll();
                    }}};
  open();
  select(2, NameColumn);
  QPushButton* button = nullptr;
  // The caption is matched by a part of it, so extra text on the button does not matter.
  for (auto* b : window->findChildren<QPushButton*>())
    if (b->text().contains(QStringLiteral("Внесение заключительной записи"))) button = b;
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(ranOn, 3u);
  EXPECT_EQ(window->model()->index(2, KodColumn).data().toString(), QStringLiteral("ZZZ"));
}

TEST_F(BrowseTest, FrozenColumnsStayInTheOverlay) {
  // Columns 0 and 1 belong to the overlay and column 2 to the grid. Their widths must agree, or
  // the overlay would not cover exactly the columns it stands for.
  spec.frozenColumns = 2;
  open();
  auto* overlay = window->view()->overlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->isColumnHidden(NameColumn));
  EXPECT_FALSE(overlay->isColumnHidden(SummaColumn));
  EXPECT_TRUE(overlay->isColumnHidden(KodColumn));
  EXPECT_EQ(overlay->columnWidth(SummaColumn), window->view()->columnWidth(SummaColumn));
  // Typing into a frozen cell edits it where it is seen.
  select(0, SummaColumn);
  typeIntoCurrent(QStringLiteral("7"));
  EXPECT_EQ(cell(1, "SUMMA"), "7.00");
}

// Many rows, a frozen part with one-line headings beside a grid whose headings break
// into two lines.
class FrozenGeometryTest : public BrowseTest {
 protected:
  // Gives 203 records and nine columns, numbered 0 to 8, of which the first two are frozen. Fields
  // are repeated freely because these tests look at headings, widths and positions, not at values.
  void SetUp() override {
    BrowseTest::SetUp();
    for (int i = 0; i < 200; ++i) table->appendBlank();
    table->goTo(1);
    spec.columns = {{ru("Год"), "NAME", {}, false, 4},
                    {ru("Месяц"), "KOD", {}, false, 4},
                    {ru("Расход учреждения по подстатье"), "SUMMA", {}, false, 10}};
    for (int i = 0; i < 6; ++i) spec.columns.push_back({ru("Утверждено по смете"), "SUMMA", {}, false, 15});
    spec.frozenColumns = 2;
    spec.readOnly = true;
  }
  // The y of a row's top in window coordinates, in the frozen part and in the grid.
  std::pair<int, int> rowTops(int row) {
    // Column 0 is measured in the overlay and column 2, the first one not frozen, in the grid.
    // Each viewport has its own origin, so both points are mapped to the window before they can be
    // compared.
    auto* view = window->view();
    auto* overlay = view->overlay();
    QRect frozen = overlay->visualRect(window->model()->index(row, 0));
    QRect grid = view->visualRect(window->model()->index(row, 2));
    return {overlay->viewport()->mapTo(window.get(), frozen.topLeft()).y(),
            view->viewport()->mapTo(window.get(), grid.topLeft()).y()};
  }
};

TEST_F(FrozenGeometryTest, FrozenRowsStayLevelWithTheGridWhileScrolling) {
  open();
  window->resize(700, 500);
  QCoreApplication::processEvents();
  auto* view = window->view();
  // Rows start right below the heading. One-line headings in the frozen part must therefore be as
  // tall as the two-line ones in the grid, or every row would be shifted.
  EXPECT_EQ(view->overlay()->horizontalHeader()->height(), view->horizontalHeader()->height());
  select(0, 2);
  for (int page = 0; page < 4; ++page) {
    QTest::keyClick(view, Qt::Key_PageDown);
    QCoreApplication::processEvents();
    int current = view->currentIndex().row();
    // Rows above, at and below the cursor are compared, since an offset between the two parts
    // could show at the edge of the page only.
    for (int row : {current - 2, current, current + 1}) {
      auto [frozen, grid] = rowTops(row);
      EXPECT_EQ(frozen, grid) << "row " << row << " after " << page + 1 << " PgDn";
    }
  }
  view->scrollTo(window->model()->index(150, 2), QAbstractItemView::PositionAtCenter);
  QCoreApplication::processEvents();
  for (int row : {148, 150, 152}) {
    auto [frozen, grid] = rowTops(row);
    EXPECT_EQ(frozen, grid) << "row " << row;
  }
}

TEST_F(FrozenGeometryTest, HeadingsAreNeverCut) {
  open();
  auto* view = window->view();
  QFontMetrics fm(view->horizontalHeader()->font());
  for (int c = 0; c < window->model()->columnCount(); ++c) {
    QString heading = window->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // The model returns a heading with its line breaks already in place, so each line is measured
    // by itself against the column width.
    for (const QString& line : heading.split(QLatin1Char('\n')))
      EXPECT_LE(fm.horizontalAdvance(line), view->columnWidth(c)) << line.toStdString();
  }
}

TEST_F(FrozenGeometryTest, OpensWithTheFirstGridColumnWhole) {
  open();
  QCoreApplication::processEvents();
  auto* view = window->view();
  ASSERT_EQ(view->currentIndex().column(), 0);
  ASSERT_GT(view->horizontalScrollBar()->maximum(), 0) << "the grid is wider than the window";
  EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
  // The view keeps columns 0 and 1 in its own layout beneath the overlay. Column 2 is fully
  // visible only when it starts at or after their combined width.
  EXPECT_GE(view->columnViewportPosition(2), view->columnWidth(0) + view->columnWidth(1));
}

TEST_F(FrozenGeometryTest, AGridCellNeverHidesUnderTheFrozenPart) {
  open();
  window->resize(500, 400);
  QCoreApplication::processEvents();
  auto* view = window->view();
  int frozenWidth = view->columnWidth(0) + view->columnWidth(1);
  select(3, 8);
  QCoreApplication::processEvents();
  ASSERT_GT(view->horizontalScrollBar()->value(), 0);
  // Walking back from the far right makes the view scroll left. A cell at viewport position 0
  // would count as visible to an ordinary scroll area, yet here the overlay would cover it, so the
  // limit is the frozen width.
  for (int c : {7, 4, 2}) {
    select(3, c);
    QCoreApplication::processEvents();
    EXPECT_GE(view->columnViewportPosition(c), frozenWidth) << "column " << c;
  }
}

TEST_F(BrowseTest, MbrowReturnsOnEscape) {
  bool shown = false;
  // Starts as true so that the test fails if the handler never runs. It has to be read inside the
  // handler, because MBROW returns only after the window is gone.
  bool stillOpen = true;
  auto guard3 = whenModal<mossui::BrowseWindow>([&](mossui::BrowseWindow* w) {
    shown = true;
    QTest::keyClick(w->view(), Qt::Key_Escape);
    stillOpen = w->isVisible();
  });
  const std::uint32_t count = table->recCount();
  lib.MBROW(*table, spec);
  EXPECT_TRUE(shown) << "the browse window never came up";
  EXPECT_FALSE(stillOpen) << "Esc left the window open";
  EXPECT_EQ(table->recCount(), count) << "Esc changed the table";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The three lists run in parallel, one entry per column: the wished width, the least width allowed
// and the result.
struct FitCase {
  std::vector<int> natural, floor;
  int available;
  std::vector<int> expected;
};

TEST(ColumnFit, NarrowColumnsByWhatEachCanGive) {
  // In the second case 20 must go and the slack is 60 and 10: 20*60/70 is about 17 and 20*10/70
  // about 3, giving 83 and 47. In the last case 100 is split three ways as 33, 33 and 34, so the
  // sum is exactly 200.
  const FitCase cases[] = {
      {{100, 50}, {40, 40}, 200, {100, 50}},          // fits: unchanged
      {{100, 50}, {40, 40}, 130, {83, 47}},           // 20 taken, about 60:10 of the slack
      {{100, 50, 30}, {100, 20, 30}, 150, {100, 20, 30}},  // only the column with room gives
      {{100, 50}, {90, 45}, 100, {90, 45}},           // floors hold: still too wide
      {{100, 100, 100}, {0, 0, 0}, 200, {67, 67, 66}},  // rounding never takes more than needed
  };
  for (const auto& c : cases) {
    auto got = mossui::fitWidths(c.natural, c.floor, c.available);
    EXPECT_EQ(got, c.expected) << "available " << c.available;
  }
}

// The plan-amount entry's columns on a screen narrower than their given widths: they
// fit, and on a screen too narrow even for their content they keep it: headings break
// into more lines and are never cut, and neither a code nor an amount loses a digit.
TEST_F(BrowseTest, ColumnsFitTheScreenWithHeadingsOnMoreLines) {
  // KOD holds 3 characters but is given widths up to 40, so these columns have much room to give
  // before their content is touched.
  spec.columns = {{ru("Год"), "KOD", {}, false, 4},
                  {ru("Источник финансирования"), "KOD", {}, false, 30},
                  {ru("Журнал операций"), "NAME", {}, false, 14},
                  {ru("Расход учреждения по подстатье"), "KOD", {}, false, 40},
                  {ru("Утверждено по смете"), "SUMMA", {}, false, 12},
                  {ru("Кассовые расходы"), "SUMMA", {}, false, 12}};
  spec.frozenColumns = 2;
  open();
  auto* view = window->view();
  const int natural = view->horizontalHeader()->length();
  QFontMetrics header(view->horizontalHeader()->font());
  QFontMetrics cells(view->font());
  // The first width can be met by narrowing. The second is below what the content needs, so there
  // the total may exceed it and only the per-column minimums are checked.
  for (int available : {natural * 3 / 4, 100}) {
    view->fitColumns(available);
    QCoreApplication::processEvents();
    if (available > 100) {
      EXPECT_LE(view->horizontalHeader()->length(), available);
    }
    int mostLines = 0;
    for (int c = 0; c < window->model()->columnCount(); ++c) {
      QString heading = window->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
      mostLines = std::max(mostLines, static_cast<int>(heading.count(QLatin1Char('\n'))) + 1);
      for (const QString& line : heading.split(QLatin1Char('\n')))
        EXPECT_LE(header.horizontalAdvance(line), view->columnWidth(c)) << line.toStdString();
      // Joining the lines with spaces must give back the original heading, which proves that
      // breaks fall only at spaces and no word is split or lost.
      EXPECT_EQ(heading.split(QLatin1Char('\n')).join(QLatin1Char(' ')), window->model()->heading(c));
      // The widest content is estimated as contentChars() zeros in the cell font, which is
      // measured separately from the heading font.
      EXPECT_GE(view->columnWidth(c), cells.horizontalAdvance(QString(window->model()->contentChars(c), QLatin1Char('0'))))
          << c;
    }
    if (available == 100) {
      EXPECT_GE(mostLines, 3) << "the long heading took three lines";
    }
    EXPECT_EQ(view->overlay()->columnWidth(1), view->columnWidth(1)) << "the frozen part follows";
    EXPECT_EQ(view->overlay()->horizontalHeader()->height(), view->horizontalHeader()->height());
  }
}

// Opened on this screen, a window whose columns can fit needs no sideways scrolling.
TEST_F(BrowseTest, AWindowOpensWithItsColumnsFittedToTheScreen) {
  // Adds five columns with wide settings and long headings to the fixture's three, so the window
  // has to narrow them when it opens.
  for (int i = 0; i < 5; ++i) spec.columns.push_back({ru("Утверждено по смете в тысячах рублей"), "KOD", {}, false, 30});
  open();
  QCoreApplication::processEvents();
  auto* view = window->view();
  ASSERT_LE(window->width(), window->screen()->availableGeometry().width());
  EXPECT_LE(view->horizontalHeader()->length(), view->viewport()->width());
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

}  // namespace
