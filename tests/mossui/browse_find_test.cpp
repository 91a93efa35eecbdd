// Find and filter in the Qt browse, keys only: Ctrl+F, typing, F3, Shift+F3, Esc, the
// filter form (Ctrl+Shift+F) with its bad-input message, and the focus back on the grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>
#include <thread>

#include "mossui/browse/background_search.h"
#include "mossui/browse/browse_view.h"
#include "mossui/browse/browse_window.h"
#include "mossui/browse/filter_dialog.h"
#include "mossui/browse/search_bar.h"
#include "mossui/browse/table_model.h"
#include "mossui/qt_library.h"
#include "platform/dbf_table.h"
#include "qt_helpers.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax;
using platform::ru;
using test::whenModal;

namespace {

// Drives the browse window by key events and checks what a user would see: the current row, the
// notes, the filter's status and the widget in focus. The fixture makes a table of four rows in a
// temporary folder; a test calls open() first, then sends keys to the grid, the search field or
// the filter form. The window works on the fixture's own table object, so the table's position and
// contents can be checked beside the grid. The last two tests do without the fixture and try the
// search bar and the background search alone.
class BrowseFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Table::create(dir / "T.DB", {platform::charField("NAME", 10), platform::numField("SUMMA", 12, 2),
                                           platform::numField("ORG", 3)});
    table = platform::Table::open(dir / "T.DB", platform::OpenMode::Exclusive);
    struct R {
      const char* name;
      std::int64_t kop;
      int org;
    };
    // Amounts are in hundredths: 1250 is 12.50. Institution 2 has records 2 and 4, together 20.00
    // + 12.50 = 32.50; institution 1 has records 1 and 3. The totals expected below rest on these
    // numbers.
    for (R r : {R{"Первая", 1000, 1}, R{"Вторая", 2000, 2}, R{"Третья", 3000, 1}, R{"Четвертая", 1250, 2}}) {
      table->appendBlank();
      table->setStr("NAME", ru(r.name));
      table->setMoney("SUMMA", platform::Money(r.kop));
      table->setNum("ORG", r.org);
    }
    // Filling ends on the last record, so the table is put back on the first before a browse is
    // opened.
    table->goTo(1);
    spec.title = ru("Проба");
    spec.columns = {{ru("Наименование"), "NAME", {}, true, 10},
                    {ru("Сумма"), "SUMMA", {}, true, 12},
                    {ru("Учреждение"), "ORG", {}, false, 3}};
    // The code takes the first three characters of an entry, padded with blanks on the left, and
    // codeWidth must agree with that.
    spec.columns[2].choices = {ru("  1 Школа"), ru("  2 Сад")};
    spec.columns[2].codeWidth = 3;
  }
  // The window refers to the table, so it has to go first. The table in turn goes before the
  // temporary folder that holds its file.
  void TearDown() override {
    window.reset();
    table.reset();
  }
  // Qt reports a focus widget just for the active window, so the window is activated, its grid
  // focused and the pending events handled before a test checks the focus. The helpers below go
  // through the window pointer and need this call first.
  mossui::BrowseWindow& open() {
    window = std::make_unique<mossui::BrowseWindow>(lib, *table, spec);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    window->view()->setFocus();
    QCoreApplication::processEvents();
    return *window;
  }
  QLineEdit* field() const { return window->searchBar()->field(); }
  QString note() const { return window->searchBar()->note()->text(); }
  QString status() const { return window->searchBar()->status()->text(); }
  // Counted from 0 among the rows shown: without a filter row 2 is record 3.
  int row() const { return window->view()->currentIndex().row(); }
  // Fills in the filter form with `fill` and leaves it with `key`.
  void filterWith(const std::function<void(mossui::FilterDialog*)>& fill) {
    // Tells a form that was filled in from one that never opened, in which case the checks inside
    // the callback would be silently passed over.
    bool seen = false;
    // Must be set up before the key is sent: the modal form runs inside that key click, which
    // returns once the form is closed. The callback therefore has to close the form by a key or by
    // reject().
    auto guard = whenModal<mossui::FilterDialog>([&](mossui::FilterDialog* d) {
      seen = true;
      fill(d);
    });
    QTest::keyClick(test::focusOf(window.get()), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(seen) << "Ctrl+Shift+F opens the filter form";
    // The window is made active again once its events are handled.
    QCoreApplication::processEvents();
  }

  // Declared before the path taken from it, as members are initialized in the order of
  // declaration, and destroyed after the table and the window.
  test::TempFolder temp{"zatrax-find"};
  const fs::path dir = temp.path;
  std::unique_ptr<platform::Table> table;
  ui::BrowseSpec spec;
  mossui::QtLibrary lib;
  std::unique_ptr<mossui::BrowseWindow> window;
};

TEST_F(BrowseFindTest, CtrlFTypingF3AndEscFindRowsAndGiveTheKeysBack) {
  open();
  QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(QApplication::focusWidget(), field());
  // Typed in lower case, while the table has "Третья": the search ignores case.
  test::typeText(field(), QStringLiteral("тре"));
  EXPECT_EQ(row(), 2) << "found as it is typed";
  EXPECT_EQ(table->recNo(), 3u) << "the table stands on the row found";
  // There is one match, so the search runs past the end, starts over and comes back to the same
  // row; the note is what shows that it wrapped.
  QTest::keyClick(field(), Qt::Key_F3);
  EXPECT_EQ(row(), 2);
  EXPECT_EQ(note(), QStringLiteral("Поиск продолжен с начала"));
  QTest::keyClick(field(), Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), window->view()) << "Esc leaves the search line";
  EXPECT_EQ(row(), 2) << "and keeps the row found";
  EXPECT_TRUE(window->isVisible()) << "the first Esc does not close the browse";
}

TEST_F(BrowseFindTest, AmountsInAnyFormShiftF3GoesBackAndNothingFoundIsSaid) {
  open();
  QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier);
  // A decimal comma and no trailing zero still find 12.50 in record 4, which is row 3.
  test::typeText(field(), QStringLiteral("12,5"));
  EXPECT_EQ(row(), 3);
  // Sent to the grid and not to the search field, so the key must work from there too. The single
  // match is found again after wrapping from the beginning to the end.
  QTest::keyClick(window->view(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(row(), 3);
  EXPECT_EQ(note(), QStringLiteral("Поиск продолжен с конца"));
  // With the old text selected, the typing replaces it instead of adding to it.
  field()->selectAll();
  test::typeText(field(), QStringLiteral("20"));
  EXPECT_EQ(row(), 1) << "20 finds 20.00";
  // Makes the text "20x", which matches nothing; the current row must then stay where it was.
  test::typeText(field(), QStringLiteral("x"));
  EXPECT_EQ(note(), QStringLiteral("Не найдено"));
  EXPECT_EQ(row(), 1);
}

TEST_F(BrowseFindTest, TheFilterFormKeepsTheRowsTotalsThemAndTheGridGetsTheKeys) {
  open();
  filterWith([](mossui::FilterDialog* d) {
    auto* list = qobject_cast<QComboBox*>(d->fields().back());
    ASSERT_NE(list, nullptr) << "the institution line offers its list";
    list->setFocus();
    // Index 0 comes before the two choices, so choice "  2 Сад" has index 2.
    list->setCurrentIndex(2);  // "  2 Сад"
    QTest::keyClick(list, Qt::Key_Return);
  });
  EXPECT_EQ(window->model()->rowCount(), 2);
  EXPECT_EQ(status(), QStringLiteral("Отобрано: 2 из 4, сумма: 32,50"));
  EXPECT_EQ(QApplication::focusWidget(), window->view()) << "the keys go back to the grid";
  // Rows are numbered within the filter: shown row 1 is record 4 of the table.
  EXPECT_EQ(window->model()->index(1, 0).data().toString(), QStringLiteral("Четвертая"));

  // The form opens again with the filter as set, and changes it.
  filterWith([](mossui::FilterDialog* d) {
    EXPECT_EQ(qobject_cast<QComboBox*>(d->fields().back())->currentIndex(), 2);
    // Field 1 is the lower bound of the amount. With 15 added to the institution already set,
    // 20.00 stays and 12.50 drops out, which leaves one row.
    auto* from = qobject_cast<QLineEdit*>(d->fields()[1]);
    from->setFocus();
    test::typeText(from, QStringLiteral("15"));
    QTest::keyClick(from, Qt::Key_Return);
  });
  EXPECT_EQ(window->model()->rowCount(), 1);
  EXPECT_EQ(status(), QStringLiteral("Отобрано: 1 из 4, сумма: 20,00"));

  // Esc on the empty search line shows every row again.
  QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier);
  // The search field has no text here, so Esc takes off the filter as well as giving the focus
  // back.
  QTest::keyClick(field(), Qt::Key_Escape);
  EXPECT_EQ(window->model()->rowCount(), 4);
  EXPECT_EQ(status(), QString());
  EXPECT_EQ(QApplication::focusWidget(), window->view());
}

TEST_F(BrowseFindTest, BadInputIsToldInTheFormAndChangesNothing) {
  open();
  filterWith([](mossui::FilterDialog* d) {
    auto* from = qobject_cast<QLineEdit*>(d->fields()[1]);
    auto* to = qobject_cast<QLineEdit*>(d->fields()[2]);
    from->setText(QStringLiteral("50"));
    to->setText(QStringLiteral("10"));
    // The bounds 50 and 10 are both numbers but in the wrong order, so the form refuses them as a
    // pair.
    QTest::keyClick(to, Qt::Key_Return);
    EXPECT_TRUE(d->isVisible()) << "the form stays open";
    EXPECT_EQ(d->message()->text(), QStringLiteral("В колонке \"Сумма\" значение \"от\" больше значения \"до\"!"));
    // The second character is the letter o, not a zero. The message must change to the new error,
    // though the lower bound of 50 is still in place.
    to->setText(QStringLiteral("1o"));
    QTest::keyClick(to, Qt::Key_Return);
    EXPECT_EQ(d->message()->text(), QStringLiteral("В колонке \"Сумма\" не число: \"1o\"!"));
    // Leaves the form without applying it; the checks after it make sure that no part of the
    // refused input became a filter.
    QTest::keyClick(to, Qt::Key_Escape);
  });
  EXPECT_EQ(window->model()->rowCount(), 4);
  EXPECT_EQ(status(), QString());
  EXPECT_EQ(QApplication::focusWidget(), window->view());
}

// Up and Down go from line to line, keeping to "от" or "до"; Tab and Shift+Tab from
// field to field down the form; "от" and "до" stand on one line.
TEST_F(BrowseFindTest, UpAndDownMoveBetweenTheFormsLinesTabBetweenItsFields) {
  open();
  filterWith([](mossui::FilterDialog* d) {
    const auto& f = d->fields();
    ASSERT_EQ(f.size(), 4);  // name, amount from and to, institution
    // Activation reaches the form through the event queue.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }));
    EXPECT_EQ(QApplication::focusWidget(), f[0]);
    // Both positions are mapped to the form, so that they compare even if the fields have
    // different parents.
    EXPECT_EQ(f[1]->mapTo(d, QPoint()).y(), f[2]->mapTo(d, QPoint()).y()) << "\"от\" and \"до\" on one line";
    // A chain, where a step starts on the field the previous one reached. Down from 1 goes to 3,
    // as field 2 is on the same line; Up from 3 gives 1 again, while Up from 2 gives 0, the one
    // field of the name line.
    const struct {
      int from;
      Qt::Key key;
      Qt::KeyboardModifiers mods;
      int to;
    } steps[] = {{0, Qt::Key_Down, Qt::NoModifier, 1}, {1, Qt::Key_Down, Qt::NoModifier, 3},
                 {3, Qt::Key_Up, Qt::NoModifier, 1},   {1, Qt::Key_Tab, Qt::NoModifier, 2},
                 {2, Qt::Key_Down, Qt::NoModifier, 3}, {3, Qt::Key_Tab, Qt::ShiftModifier, 2},
                 {2, Qt::Key_Up, Qt::NoModifier, 0},   {0, Qt::Key_Tab, Qt::NoModifier, 1}};
    for (const auto& s : steps) {
      // Stops at the first broken link, since the later steps would start from a wrong field.
      ASSERT_EQ(QApplication::focusWidget(), f[s.from]);
      QTest::keyClick(f[s.from], s.key, s.mods);
      EXPECT_EQ(QApplication::focusWidget(), f[s.to]) << "from field " << s.from << " by key " << s.key;
    }
    d->reject();
  });
}

// Typed characters pick the list's entry they begin, the blanks before its code aside;
// what begins none (a range typed into a list) is told on Enter, as is a form with no
// condition at all; an entry chosen from the opened list is taken.
TEST_F(BrowseFindTest, AListTakesWhatItsEntriesBeginAndAFormThatFiltersNothingSaysSo) {
  open();
  filterWith([](mossui::FilterDialog* d) {
    auto* list = qobject_cast<QComboBox*>(d->fields().back());
    ASSERT_NE(list, nullptr);
    // Enter on the untouched form: no condition is set, so it stays open with a message.
    QTest::keyClick(d->fields()[0], Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->message()->text().startsWith(QStringLiteral("Не задано ни одного условия отбора"))) << d->message()->text().toStdString();

    list->setFocus();
    test::typeText(list, QStringLiteral("2"));
    EXPECT_EQ(list->currentIndex(), 2) << "\"2\" begins \"  2 Сад\"";
    // No entry begins with "2-" or "2-1", so the choice falls back to the last character typed.
    // The whole text is still remembered, and Enter refuses it by quoting "2-1" instead of
    // filtering by institution 1.
    test::typeText(list, QStringLiteral("-1"));
    EXPECT_EQ(list->currentIndex(), 1) << "the last character alone: \"  1 Школа\"";
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(d->isVisible()) << "the form stays open";
    EXPECT_EQ(d->message()->text(),
              QStringLiteral("В строке \"Учреждение\" набрано \"2-1\", но в списке нет такого значения. Значение "
                             "выбирают из списка (F4); диапазон \"от\" - \"до\" задается только для чисел."));
    list->setCurrentIndex(2);  // "  2 Сад" chosen from the opened list
    // Qt sends this signal when the user picks an entry, not when the index is set by code, so the
    // test sends it itself. After it the typed "2-1" no longer counts and Enter is accepted.
    emit list->activated(2);
    QTest::keyClick(list, Qt::Key_Return);
  });
  EXPECT_EQ(window->model()->rowCount(), 2);
  EXPECT_EQ(status(), QStringLiteral("Отобрано: 2 из 4, сумма: 32,50"));
}

// The list in focus shows it: its value on the selection colour (as the style shades
// it), far from the colour of a list out of focus.
TEST_F(BrowseFindTest, AListInFocusShowsItsFocus) {
  open();
  filterWith([](mossui::FilterDialog* d) {
    auto* list = qobject_cast<QComboBox*>(d->fields().back());
    // Widgets may be drawn differently in an inactive window, so the colours are compared once the
    // form is active.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }));
    // Draws the list into an image and takes the pixel at its centre, so the test sees the colour
    // as painted and not the palette's setting.
    auto middle = [&] { return list->grab().toImage().pixelColor(list->width() / 2, list->height() / 2); };
    const QColor away = middle();
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    const QColor focused = middle();
    // The sum of the differences in red, green and blue, from 0 for equal colours to 765 for black
    // against white.
    const int apart = std::abs(away.red() - focused.red()) + std::abs(away.green() - focused.green()) +
                      std::abs(away.blue() - focused.blue());
    EXPECT_GT(apart, 150) << away.name().toStdString() << " and " << focused.name().toStdString();
    EXPECT_GT(focused.blue(), focused.red() + 60) << "a shade of the selection colour: " << focused.name().toStdString();
    d->reject();
  });
}

TEST_F(BrowseFindTest, DeletingAndAddingUnderAFilterFollowTheShownRows) {
  open();
  filterWith([](mossui::FilterDialog* d) {
    auto* list = qobject_cast<QComboBox*>(d->fields().back());
    list->setCurrentIndex(1);  // "  1 Школа": records 1 and 3
    QTest::keyClick(list, Qt::Key_Return);
  });
  ASSERT_EQ(window->model()->rowCount(), 2);
  // Row 1 under this filter is record 3, with 30.00. A deletion that took the shown row for a
  // record number would hit another record.
  window->view()->setCurrentIndex(window->model()->index(1, 0));
  {
    // The confirmation is modal and blocks the Delete key click, so its answer is prepared
    // beforehand.
    auto guard = whenModal<QDialog>([](QDialog* d) {
      // "Удалить запись" of the library's own deletion
      for (auto* b : d->findChildren<QPushButton*>())
        if (b->text().contains(QStringLiteral("Удалить"))) b->click();
    });
    QTest::keyClick(window->view(), Qt::Key_Delete);
  }
  // The record is gone from the count and not just hidden. Of institution 1 the first record
  // remains, hence 1 of 3 and 10,00.
  EXPECT_EQ(table->recCount(), 3u);
  EXPECT_EQ(window->model()->rowCount(), 1);
  EXPECT_EQ(status(), QStringLiteral("Отобрано: 1 из 3, сумма: 10,00"));
  // The new record is number 4 after the three left. It gets institution 1 from the filter;
  // otherwise it would not meet the condition it is shown under.
  QTest::keyClick(window->view(), Qt::Key_Insert);
  EXPECT_EQ(window->model()->rowCount(), 2);
  EXPECT_EQ(table->recNo(), 4u);
  EXPECT_EQ(table->num("ORG"), 1) << "the filter's institution is in the new row";
}

// A filter's long status (the plan entry's three sums) wraps beside the search field,
// which keeps the room of its hint.
TEST(SearchBarTest, ALongFilterStatusLeavesTheFieldItsHint) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // The layout hands the bar to the window, which deletes it.
  auto* bar = new mossui::SearchBar(QStringLiteral("код, наименование, сумма"));
  layout->addWidget(bar);
  window.resize(1200, 100);
  bar->status()->setText(QStringLiteral("Отобрано: 206 из 977, сумма: Утверждено по смете 47 830 300,00; Ассигнования "
                                        "(ЛБО) 47 063 239,00; Кассовые расходы 44 383 148,09"));
  window.show();
  QCoreApplication::processEvents();
  const QFontMetrics fm(bar->field()->font());
  // The long status must not squeeze the field below the width of its hint text.
  EXPECT_GE(bar->field()->width(), fm.horizontalAdvance(bar->field()->placeholderText()));
  EXPECT_LE(bar->status()->geometry().right(), bar->width()) << "the status is not cut";
  // More than one and a half text lines high means at least two lines.
  EXPECT_GT(bar->status()->height(), bar->status()->fontMetrics().height() * 3 / 2) << "it wraps";
}

// A search that does not end by itself: its progress line comes up, Esc stops it and
// the line goes again.
TEST(BackgroundSearchTest, ALongSearchShowsItsProgressAndEscStopsIt) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* line = new QLabel;
  layout->addWidget(line);
  line->hide();
  window.show();
  QString shown;
  QTimer watch;
  watch.setInterval(5);
  // The timer fires while run() is still at work, so the keys arrive in the middle of the search.
  // It waits for the line to appear and keeps its text; a text already kept stops later ticks from
  // sending the keys again.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!line->isVisible() || !shown.isEmpty()) return;
    shown = line->text();
    QTest::keyClick(&window, Qt::Key_A);  // other keys wait
    QTest::keyClick(&window, Qt::Key_Escape);
  });
  watch.start();
  bool stopped = false;
  mossui::BackgroundSearch(line).run(QStringLiteral("Поиск..."), [&](const ui::ScanProgress& progress) {
    // Has no end of its own: the test finishes because progress returns false after Esc. The
    // remainder keeps the reported value between 0 and 99 of 100 however long it runs.
    for (std::uint64_t done = 0;; ++done) {
      if (!progress(done % 100, 100)) {
        stopped = true;
        return;
      }
      // A short pause in place of real work, so that the loop does not take up a processor while
      // it waits for Esc.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // The flag is set inside the search, so it shows that the work itself ended and not just that
  // its progress line was hidden.
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Поиск... "))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("Esc — прервать"))) << shown.toStdString();
  EXPECT_FALSE(line->isVisible());
}

}  // namespace
