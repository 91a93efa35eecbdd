/*
 * Drives the dialogs behind the QtLibrary calls with simulated keys and checks what those calls
 * give back. A call such as SMENU or XGET blocks until its dialog closes, so a test first arms a
 * handler with whenModal or everyModal and then makes the call; the handler works on the open
 * dialog and has to close it. What the handler sees is copied into locals captured by reference
 * and checked once the call has returned. The who-list and long-list windows are instead shown
 * without blocking and get their keys directly, while the picture and file-filter rules are tested
 * as plain functions.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QTreeView>
#include <QHeaderView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "mossui/dialogs/archive_dialog.h"
#include "mossui/dialogs/choice_list_dialog.h"
#include "mossui/dialogs/file_dialog.h"
#include "mossui/dialogs/file_filter.h"
#include "mossui/dialogs/form_dialog.h"
#include "mossui/dialogs/list_menu_dialog.h"
#include "mossui/dialogs/long_list_dialog.h"
#include "mossui/dialogs/message_dialog.h"
#include "mossui/dialogs/picture.h"
#include "mossui/dialogs/wait_window.h"
#include "mossui/dialogs/who_list_dialog.h"
#include "mossui/qt_library.h"
#include "platform/progress.h"
#include "qt_helpers.h"

using namespace zatrax;
using platform::ru;
using test::focusOf;
using test::everyModal;
using test::whenModal;

namespace {

// The focused widget is looked up anew on each call, not remembered: once Return has moved the
// cursor to the next form field, the next text goes into that field.
void keys(QWidget* w, const QString& text) { test::typeText(focusOf(w), text); }
void key(QWidget* w, Qt::Key k) { QTest::keyClick(focusOf(w), k); }

// Results of SMENU and XMENU are positions in this list counted from 1. The End case and the
// choose-all tests rely on there being exactly four lines, and the start value 9 on its lying
// beyond the end.
const ui::Lines kList = {ru("01 Первый"), ru("02 Второй"), ru("03 Третий"), ru("04 Четвертый")};

struct SmenuCase {
  int start;
  std::vector<Qt::Key> keys;
  // Chosen line counted from 1; 0 is kept for Escape.
  int expected;
};

class SmenuTest : public ::testing::TestWithParam<SmenuCase> {};

TEST_P(SmenuTest, ReturnsTheChosenLine) {
  auto c = GetParam();
  mossui::QtLibrary lib;
  // The handler must be armed before SMENU is called, because the lines after the call do not run
  // until the dialog has closed. The case is captured by value, so the handler does not depend on
  // the test's local.
  auto guard1 = whenModal<mossui::ListMenuDialog>([c](mossui::ListMenuDialog* d) {
    for (auto k : c.keys) key(d, k);
  });
  EXPECT_EQ(lib.SMENU(kList, ru("Выбор"), c.start), c.expected);
}

// Names are found by position, so this table and the values below must keep the same order and
// length; a new case needs its name at the same place, as the index is not checked. Google Test
// wants these names unique and made of letters and digits.
std::string smenuCaseName(const ::testing::TestParamInfo<SmenuCase>& info) {
  static const char* const names[] = {"EnterOnTheDefault", "DownTwice", "StartAtTheFourth", "UpFromTheThird",
                                      "StartBeyondTheList", "Escape",   "End"};
  return names[info.index];
}

// For example, start 3 with Up and Enter gives 2, and start 2 with Escape gives 0, not the line it
// stood on. Key_Return and the keypad's Key_Enter both confirm.
INSTANTIATE_TEST_SUITE_P(
    Keys, SmenuTest,
    ::testing::Values(SmenuCase{0, {Qt::Key_Return}, 1}, SmenuCase{0, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 3},
                      SmenuCase{4, {Qt::Key_Return}, 4}, SmenuCase{3, {Qt::Key_Up, Qt::Key_Enter}, 2},
                      SmenuCase{9, {Qt::Key_Return}, 1}, SmenuCase{2, {Qt::Key_Escape}, 0},
                      SmenuCase{1, {Qt::Key_End, Qt::Key_Return}, 4}),
    smenuCaseName);

TEST(Xmenu, MarkedLinesInOrder) {
  mossui::QtLibrary lib;
  QString subject;
  auto guard2 = whenModal<mossui::ChoiceListDialog>([&](mossui::ChoiceListDialog* d) {
    // The label is looked up by object name. If it is missing, subject stays empty and the
    // comparison after the call fails, with no null pointer touched.
    if (auto* s = d->findChild<QLabel*>(QStringLiteral("subject"))) subject = s->text();
    key(d, Qt::Key_Down);
    key(d, Qt::Key_Down);
    key(d, Qt::Key_Space);  // line 3, the cursor goes on to 4
    key(d, Qt::Key_Home);
    key(d, Qt::Key_Space);  // line 1
    key(d, Qt::Key_Return);
  });
  // Lines were marked as 3, then 1, yet come back as {1, 3}: the result follows the list, not the
  // order of marking.
  EXPECT_EQ(lib.XMENU(kList, ru("Фактические расходы"), ru("Выбор источников финансирования")),
            (std::vector<int>{1, 3}));
  EXPECT_EQ(subject, QStringLiteral("Выбор источников финансирования")) << "the list says what it lists";
}

TEST(Xmenu, ChooseAllAndUnmark) {
  mossui::QtLibrary lib;
  auto guard3 = whenModal<mossui::ChoiceListDialog>([](mossui::ChoiceListDialog* d) {
    // click() does not itself take the keyboard focus, so the Down and Space that follow still
    // work on the list.
    d->findChild<QPushButton*>(QStringLiteral("chooseAll"))->click();
    key(d, Qt::Key_Down);
    key(d, Qt::Key_Space);  // unmarks line 2
    key(d, Qt::Key_Return);
  });
  EXPECT_EQ(lib.XMENU(kList, ru("Все")), (std::vector<int>{1, 3, 4}));

  // The second dialog gets its own handler. Plus does here what the button did above: it marks all
  // four lines.
  auto guard4 = whenModal<mossui::ChoiceListDialog>([](mossui::ChoiceListDialog* d) {
    key(d, Qt::Key_Plus);
    key(d, Qt::Key_Return);
  });
  EXPECT_EQ(lib.XMENU(kList, ru("Все")), (std::vector<int>{1, 2, 3, 4}));
}

TEST(Xmenu, EscapeChoosesNothingEvenWithLinesMarked) {
  mossui::QtLibrary lib;
  auto guard5 = whenModal<mossui::ChoiceListDialog>([](mossui::ChoiceListDialog* d) {
    // Everything is marked first, so the empty result can come from Escape alone and not from a
    // lack of marks.
    key(d, Qt::Key_Plus);
    key(d, Qt::Key_Escape);
  });
  EXPECT_TRUE(lib.XMENU(kList, ru("Все")).empty());
}

TEST(Xmenu, EnterWithNothingMarkedChoosesTheCurrentLine) {
  mossui::QtLibrary lib;
  auto guard6 = whenModal<mossui::ChoiceListDialog>([](mossui::ChoiceListDialog* d) {
    key(d, Qt::Key_Down);
    key(d, Qt::Key_Return);
  });
  EXPECT_EQ(lib.XMENU(kList, ru("Один")), (std::vector<int>{2}));
}

// Caption, value shown at first, and picture for each field. Several tests share this form, and
// their key sequences depend on its three fields, their order and the starting values 2024, 1 and
// 3.
const std::vector<ui::FormField> kPeriod = {
    {ru("Год"), "2024", "9999"}, {ru("от месяца"), "1", "99"}, {ru("до месяца"), "3", "99"}};

TEST(Xget, TypedValuesComeBackInFieldOrder) {
  mossui::QtLibrary lib;
  // Return moves to the next field and, on the last one, confirms the form, so three fields take
  // three Returns.
  auto guard7 = whenModal<mossui::FormDialog>([](mossui::FormDialog* d) {
    keys(d, QStringLiteral("2023"));  // the shown value is selected: typing replaces it
    key(d, Qt::Key_Return);
    keys(d, QStringLiteral("2"));
    key(d, Qt::Key_Return);
    keys(d, QStringLiteral("11"));
    key(d, Qt::Key_Return);
  });
  auto v = lib.XGET(ru("Фактические расходы"), ru("Выбор периода"), kPeriod);
  // An empty result means the form was cancelled, so the test has to stop here before the value is
  // dereferenced.
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (std::vector<platform::Text>{"2023", "2", "11"}));
}

TEST(Xget, DigitPicturesTakeOnlyDigitsUpToTheirLength) {
  mossui::QtLibrary lib;
  auto guard8 = whenModal<mossui::FormDialog>([](mossui::FormDialog* d) {
    // The letters are dropped as they are typed and the digits 2, 0, 2, 5 remain, which just fill
    // the four places of "9999".
    keys(d, QStringLiteral("2a0b2x5"));
    key(d, Qt::Key_Return);
    // The picture "99" has two places, so the third digit is refused and "12" stays.
    keys(d, QStringLiteral("123"));
    key(d, Qt::Key_Return);
    // Fields are counted from 0 here, so this is the third one, "до месяца".
    d->field(2)->clear();
    key(d, Qt::Key_Return);
  });
  auto v = lib.XGET(ru("Т"), ru("П"), kPeriod);
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (std::vector<platform::Text>{"2025", "12", "0"})) << "an emptied number reads as 0";
}

TEST(Xget, FreeTextAndOneCharacterPicture) {
  mossui::QtLibrary lib;
  // The second value is padded with 60 spaces and has an empty picture, which means free text.
  std::vector<ui::FormField> fields = {{ru("ДИСК УСТАНОВКИ:"), "c", "X"},
                                       {ru("ПАПКА УСТАНОВКИ:"), ru("ZATRAX24") + std::string(60, ' '), ""}};
  auto guard9 = whenModal<mossui::FormDialog>([](mossui::FormDialog* d) {
    // The "d" replaces the selected "c"; the "e" then finds the single place taken and is refused.
    keys(d, QStringLiteral("de"));
    key(d, Qt::Key_Return);
    // End drops the selection, so the typing adds to the shown value and does not replace it. The
    // result has no gap before "_Новая", which holds only if the padding is cut off before the
    // value is shown.
    key(d, Qt::Key_End);
    keys(d, QStringLiteral("_Новая"));
    key(d, Qt::Key_Return);
  });
  auto v = lib.XGET(ru("Создание новой папки программы"), ru("ВОЗМОЖНЫЕ ДИСКИ: C,"), fields);
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (std::vector<platform::Text>{"d", ru("ZATRAX24_Новая")}));
}

TEST(Xget, RefusedValuesStayInTheFormWithTheCursorInTheFieldNamed) {
  mossui::QtLibrary lib;
  int checked = 0;
  // The check gets the values in field order and returns either nullopt to accept them or the
  // refused field, counted from 0, with the message to show. Field 1 is "от месяца".
  ui::FormCheck month = [&checked](const std::vector<platform::Text>& v) -> std::optional<ui::FormRefusal> {
    ++checked;
    if (v[1] == "13") return ui::FormRefusal{1, ru("Поле \"от месяца\": укажите месяц от 1 до 12!")};
    return std::nullopt;
  };
  QString message;
  bool cursorBack = false;
  // Two handlers are armed at once because the refusal box opens on top of the form. This one runs
  // inside the form handler's own key press: the confirming Return comes back only when the box
  // has been closed.
  auto box = everyModal<mossui::MessageDialog>([&message](mossui::MessageDialog* m) {
    for (auto* l : m->findChildren<QLabel*>()) message += l->text();
    key(m, Qt::Key_Return);
  });
  auto form = whenModal<mossui::FormDialog>([&cursorBack](mossui::FormDialog* d) {
    key(d, Qt::Key_Return);
    keys(d, QStringLiteral("13"));
    key(d, Qt::Key_Return);
    key(d, Qt::Key_Return);  // confirms on the last field: refused
    // Read while the form is still open: the box is gone, the form is not, and the cursor is in
    // the refused field with its text kept.
    cursorBack = d->isVisible() && d->focusWidget() == d->field(1) && d->field(1)->text() == QStringLiteral("13");
    keys(d, QStringLiteral("2"));  // the refused value is selected: typing replaces it
    key(d, Qt::Key_Return);
    // The cursor went back to the second field, so one Return moves on to the third and this one
    // confirms again.
    key(d, Qt::Key_Return);
  });
  auto v = lib.XGET(ru("Т"), ru("П"), kPeriod, month);
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (std::vector<platform::Text>{"2024", "2", "3"}));
  EXPECT_TRUE(cursorBack);
  EXPECT_TRUE(message.contains(QStringLiteral("от месяца"))) << message.toStdString();
  // One refusal and one acceptance: the check runs when the form is confirmed, not when the cursor
  // leaves a field.
  EXPECT_EQ(checked, 2);
}

// Enter presses the focused button, not only the default one: on "Продолжить" it goes
// on, on the default "Отказаться" it stops.
struct EnterCase {
  // Becomes part of the test's name, so it has to be Latin letters or digits, unlike the button's
  // text.
  const char* name;
  // The button's visible text in UTF-8, by which the test finds it.
  const char* focused;
  bool goesOn;
};

class ArchiveEnterTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(ArchiveEnterTest, EnterPressesTheFocusedButton) {
  mossui::QtLibrary lib;
  const QString focused = QString::fromUtf8(GetParam().focused);
  auto guard = whenModal<mossui::ArchiveDialog>([focused](mossui::ArchiveDialog* d) {
    // Focus is set directly, so the case does not depend on the order of the buttons or on how
    // many arrow presses lie between them.
    for (auto* b : d->findChildren<QPushButton*>())
      if (b->text() == focused) b->setFocus();
    key(d, Qt::Key_Return);
  });
  EXPECT_EQ(lib.TESTANDSHOWARCHIVE("ZATRAX.ZIP", {{"DB/FACT.DB", 100, "01.02.2024 10:00:00"}}), GetParam().goesOn);
}

INSTANTIATE_TEST_SUITE_P(Archive, ArchiveEnterTest,
                         ::testing::Values(EnterCase{"Continue", "Продолжить", true},
                                           EnterCase{"Refuse", "Отказаться", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file dialog's list: every column at least as wide as its texts, folders typed in
// Russian; an Open dialog gives back the file chosen.
TEST(FileDialog, ColumnsFitTheirTextsAndFoldersAreTypedInRussian) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("Копии"));
  // The temporary QFile is closed at the end of the statement and leaves an empty file, which is
  // enough for an Open dialog to accept the name. The folder above supplies the row whose type is
  // checked.
  QFile(dir.filePath(QStringLiteral("ZATRAX.ZIP"))).open(QIODevice::WriteOnly);
  QString type;
  bool fits = true;
  auto guard = whenModal<QFileDialog>([&](QFileDialog* d) {
    d->setViewMode(QFileDialog::Detail);
    for (int i = 0; i < 50; ++i) QApplication::processEvents();  // the folder is read in a thread
    // The view can be found only in Qt's own dialog, as a native one has no child widgets. Without
    // it type stays empty and the check after the call fails.
    auto* view = d->findChild<QTreeView*>();
    if (view) {
      auto* model = view->model();
      // The model is a tree over the file system, so rows and columns are counted under the view's
      // root index, the folder on show. Column 0 is the name, 1 the size, 2 the type and 3 the
      // date.
      for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        QModelIndex name = model->index(r, 0, view->rootIndex());
        if (name.data().toString() == QStringLiteral("Копии")) type = model->index(r, 2, view->rootIndex()).data().toString();
      }
      // The name column is left out. Hidden columns must be skipped because their width is
      // reported as 0, which would look like a column too narrow.
      for (int c = 1; c < model->columnCount(view->rootIndex()); ++c)
        if (!view->isColumnHidden(c) && view->columnWidth(c) < view->header()->sectionSizeHint(c)) fits = false;
    }
    // Typed as a user does: selectFile leaves the name field alone while it has the focus.
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name) name->setText(QStringLiteral("ZATRAX.ZIP"));
    // QFileDialog::accept is protected, while QDialog::accept is public. The cast gives access to
    // it, and the virtual call still runs the file dialog's version.
    static_cast<QDialog*>(d)->accept();
    // accept() may leave the dialog open when it does not take the name. Closing it here lets
    // askFileName return, so the test fails on the result and does not hang.
    if (d->isVisible()) d->reject();
  });
  QString chosen = mossui::askFileName(nullptr, mossui::FileMode::Open, QStringLiteral("Т"), dir.path());
  EXPECT_EQ(chosen, dir.filePath(QStringLiteral("ZATRAX.ZIP")));
  EXPECT_EQ(type, QStringLiteral("Папка"));
  EXPECT_TRUE(fits);
}

// Sizes and dates in Russian whatever the system's locale (the tests run in C.UTF-8,
// where Qt's own model writes "KiB" and "4 Jan 2027").
TEST(FileDialog, SizesAndDatesAreInRussian) {
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("ZATRAX_01-02-2010.ZIP")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(123456, 'x'));
  file.close();
  // Taken after close(), when the data is written out and the modification time will not move
  // again.
  const QDateTime written = QFileInfo(file).lastModified();
  QString size, date;
  auto guard = whenModal<QFileDialog>([&](QFileDialog* d) {
    d->setViewMode(QFileDialog::Detail);
    auto* view = d->findChild<QTreeView*>();
    // Waits until the row has its size, for at most 200 turns. If the file is not listed by then,
    // the dialog is still closed below and the comparisons fail on empty texts.
    for (int i = 0; i < 200 && size.isEmpty(); ++i) {
      QApplication::processEvents();  // the folder is read in a thread
      auto* model = view->model();
      for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
        if (model->index(r, 0, view->rootIndex()).data().toString() == QStringLiteral("ZATRAX_01-02-2010.ZIP")) {
          size = model->index(r, 1, view->rootIndex()).data().toString();
          date = model->index(r, 3, view->rootIndex()).data().toString();
        }
    }
    d->reject();
  });
  mossui::askFileName(nullptr, mossui::FileMode::Open, QStringLiteral("Т"), dir.path());
  // 123456 / 1024 = 120.56, rounded to one decimal and written with a comma.
  EXPECT_EQ(size, QStringLiteral("120,6 кБ"));
  EXPECT_EQ(date, written.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

// The kind of file follows the name proposed: the journal's and the reports' Excel
// books alike.
TEST(FileDialog, TheFilterFollowsTheProposedName) {
  // The extension decides where there is one. Without one the mode does: Open falls back to the
  // archive filter, while Save gives an empty filter.
  const struct {
    const char* start;
    mossui::FileMode mode;
    const char* filter;
  } cases[] = {{"/home/a/Журнал изменений.xlsx", mossui::FileMode::Save, "Книга Excel (*.xlsx)"},
               {"/home/a/Отчет.pdf", mossui::FileMode::Save, "Документ PDF (*.pdf)"},
               {"/media/a/FLASH/ZATRAX_01-02-2010.ZIP", mossui::FileMode::Save, "Архивная копия (*.zip *.ZIP)"},
               {"/media/a/FLASH", mossui::FileMode::Open, "Архивная копия (*.zip *.ZIP)"},
               {"/home/a/notes", mossui::FileMode::Save, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(mossui::fileFilterFor(QString::fromUtf8(c.start), c.mode), QString::fromUtf8(c.filter)) << c.start;
}

TEST(Xget, EscapeCancels) {
  mossui::QtLibrary lib;
  auto guard10 = whenModal<mossui::FormDialog>([](mossui::FormDialog* d) {
    // Something is typed first, so the test shows that Escape drops changed values too and gives
    // an empty result, not the starting ones.
    keys(d, QStringLiteral("1999"));
    key(d, Qt::Key_Escape);
  });
  EXPECT_FALSE(lib.XGET(ru("Т"), ru("П"), kPeriod));
}

TEST(Mget, RestoreCodeIsAtMostSixDigits) {
  mossui::QtLibrary lib;
  auto guard11 = whenModal<mossui::FormDialog>([](mossui::FormDialog* d) {
    keys(d, QStringLiteral("12345678"));
    key(d, Qt::Key_Return);
  });
  // The form has a single field, so one Return confirms it. Of the eight digits typed the
  // picture's six places keep the first six.
  auto v = lib.MGET(ru("Пароль для восстановления данных:"), "0", "999999");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, "123456");
}

TEST(Pictures, Rules) {
  struct Case {
    std::string picture, value;
    bool digits;
    int length;
  };
  // A picture of nines or "X" is as long as its own text. An empty picture gives 60 places, or the
  // value's length when that is greater: "abc" gives 60 and 70 spaces give 70.
  for (const auto& c : std::vector<Case>{{"9999", "", true, 4},
                                         {"99", " 3", true, 2},
                                         {"999999", "0", true, 6},
                                         {"X", "c", false, 1},
                                         {"", "abc", false, 60},
                                         {"", std::string(70, ' '), false, 70}}) {
    auto p = mossui::parsePicture(c.picture, c.value);
    EXPECT_EQ(p.digitsOnly, c.digits) << c.picture;
    EXPECT_EQ(p.maxLength, c.length) << c.picture;
  }
  EXPECT_TRUE(mossui::fitsPicture(mossui::parsePicture("99", ""), "12"));
  EXPECT_FALSE(mossui::fitsPicture(mossui::parsePicture("99", ""), "1a"));
  EXPECT_TRUE(mossui::fitsPicture(mossui::parsePicture("X", ""), "z"));
}

TEST(Alertbox, ButtonsByArrowsAndEscapeGivesZero) {
  mossui::QtLibrary lib;
  std::vector<platform::Text> buttons = {ru("Не удалять запись"), ru("Удалить запись")};
  QString shown;
  auto guard12 = whenModal<mossui::MessageDialog>([&shown](mossui::MessageDialog* d) {
    shown = d->findChild<QLabel*>(QStringLiteral("text"))->text();
    // Buttons are counted from 1 and the first has the focus at the start, so one Right and Return
    // give 2.
    key(d, Qt::Key_Right);
    key(d, Qt::Key_Return);
  });
  EXPECT_EQ(lib.ALERTBOX(ru("Удаление записи"), {ru("Подтвердите удаление записи")}, buttons), 2);
  EXPECT_EQ(shown, QStringLiteral("Подтвердите удаление записи"));

  auto guard13 = whenModal<mossui::MessageDialog>([](mossui::MessageDialog* d) { key(d, Qt::Key_Return); });
  EXPECT_EQ(lib.ALERTBOX(ru("Удаление записи"), {ru("Подтвердите")}, buttons), 1) << "the first button is the default";

  auto guard14 = whenModal<mossui::MessageDialog>([](mossui::MessageDialog* d) { key(d, Qt::Key_Escape); });
  EXPECT_EQ(lib.ALERTBOX(ru("Удаление записи"), {ru("Подтвердите")}, buttons), 0);

  // No buttons given: the library's own one.
  auto guard15 = whenModal<mossui::MessageDialog>([](mossui::MessageDialog* d) { key(d, Qt::Key_Return); });
  EXPECT_EQ(lib.ALERTBOX(ru("Внимание!"), {ru("Вы уже более 5 дней")}, {}), 1);
}

// A refusal that offers a way on ("Показать, кто работает") is an error: its title and
// icon are the error box's, not a question's.
TEST(ErrorChoice, IsAnErrorBoxWithButtons) {
  mossui::QtLibrary lib;
  // Empty until the handler runs, so if no box comes up the comparison with Kind::Error fails and
  // cannot pass on a default value.
  std::optional<mossui::MessageDialog::Kind> kind;
  QString title;
  auto guard = whenModal<mossui::MessageDialog>([&](mossui::MessageDialog* d) {
    kind = d->kind();
    title = d->windowTitle();
    key(d, Qt::Key_Right);
    key(d, Qt::Key_Return);
  });
  EXPECT_EQ(lib.ERRORCHOICE({ru("Восстановление невозможно")}, {ru("OK"), ru("Показать, кто работает")}), 2);
  EXPECT_EQ(kind, mossui::MessageDialog::Kind::Error);
  EXPECT_EQ(title, QStringLiteral("Ошибка"));
}

TEST(ErrorBox, ShowsEveryLine) {
  mossui::QtLibrary lib;
  QString shown;
  auto guard16 = whenModal<mossui::MessageDialog>([&shown](mossui::MessageDialog* d) {
    shown = d->findChild<QLabel*>(QStringLiteral("text"))->text();
    key(d, Qt::Key_Escape);
  });
  lib.ERRORBOX({"800 x 600", ru("Разрешение экрана не соответствует минимально допустимому!")});
  // All lines go into one label, joined by line breaks in the order given.
  EXPECT_EQ(shown, QStringLiteral("800 x 600\nРазрешение экрана не соответствует минимально допустимому!"));
}

TEST(Month, PickerNamesTheMonthsAndEscapeGivesZero) {
  mossui::QtLibrary lib;
  QString first;
  auto guard17 = whenModal<mossui::ListMenuDialog>([&first](mossui::ListMenuDialog* d) {
    first = d->list()->item(0)->text();
    key(d, Qt::Key_Home);
    key(d, Qt::Key_Down);
    key(d, Qt::Key_Return);
  });
  EXPECT_EQ(lib.MES(), 2);
  EXPECT_EQ(first, QStringLiteral("Январь"));
  auto guard18 = whenModal<mossui::ListMenuDialog>([](mossui::ListMenuDialog* d) { key(d, Qt::Key_Escape); });
  EXPECT_EQ(lib.MES(), 0);
}

TEST(WaitWindow, ShownWithItsTextAndPaintedOnTicks) {
  mossui::QtLibrary lib;
  lib.PROCESS(ru("Подождите, пожалуйста..."));
  // PROCESS does not hand out its window, so it is searched for among the top-level widgets.
  // Hidden ones are passed over, and a null result stops the test at the assertion.
  auto* w = [] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* ww = qobject_cast<mossui::WaitWindow*>(t); ww && ww->isVisible()) return ww;
    // The cast is needed because both returns of the lambda must have the same type.
    return static_cast<mossui::WaitWindow*>(nullptr);
  }();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->text(), QStringLiteral("Подождите, пожалуйста..."));
  // A tick from long table work lets pending paint requests through.
  bool painted = false;
  // What this first timer sets is thrown away. The wait lets events already queued run, so that
  // after the reset the flag can be set only by the timer started next.
  QTimer::singleShot(0, [&painted] { painted = true; });
  QTest::qWait(100);
  painted = false;
  QTimer::singleShot(0, [&painted] { painted = true; });
  // A zero timer fires only when events are handled, and nothing else here handles them, so the
  // flag shows that the tick did.
  platform::progressTick();
  EXPECT_TRUE(painted);
  lib.PROCESS(ru("Закрытие БД..."));
  // The same window is still in use: a second PROCESS changes its text.
  EXPECT_EQ(w->text(), QStringLiteral("Закрытие БД..."));

  // A box that comes up meanwhile is not hidden under the wait window.
  bool waitShownWithBox = true;
  auto box = whenModal<mossui::MessageDialog>([&waitShownWithBox, w](mossui::MessageDialog* d) {
    waitShownWithBox = w->isVisible();
    d->reject();
  });
  lib.ERRORBOX({ru("Таблица FACT.DB занята другим пользователем!")});
  EXPECT_FALSE(waitShownWithBox);
  // PROCESS shows the same window again after the box. The pointer found at the start is used to
  // the end of the test, so the window must be hidden, not deleted, by a box or by PROCESS_OFF.
  lib.PROCESS(ru("Закрытие БД..."));
  EXPECT_TRUE(w->isVisible());
  lib.PROCESS_OFF();
  EXPECT_FALSE(w->isVisible());
  painted = false;
  QTimer::singleShot(0, [&painted] { painted = true; });
  platform::progressTick();
  EXPECT_FALSE(painted) << "no events are handled behind the program's back once the window is gone";
  // The last timer is still pending and holds a reference to the local flag. It has to fire here,
  // before the flag goes out of scope, or it would write to a dead variable later.
  QTest::qWait(10);
}


// "Кто работает": the lines under their heading, read again on F5 (and by the timer),
// the current line kept; Esc closes the window.
TEST(WhoList, ShowsTheLinesAndReadsThemAgainOnF5) {
  int asked = 0;
  QStringList lines{QStringLiteral("Иванова"), QStringLiteral("Петров")};
  // The callback reads lines and asked by reference, so a name added later turns up at the next
  // reading. Both are declared before the dialog and so outlive it.
  mossui::WhoListDialog d(QStringLiteral("Кто работает"), QStringLiteral("Пользователь"), [&] {
    ++asked;
    return lines;
  });
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_EQ(d.list()->count(), 2);
  EXPECT_TRUE(d.list()->hasFocus() || QApplication::focusWidget() == d.list());
  d.list()->setCurrentRow(1);
  lines << QStringLiteral("Сидоров");
  // Counted from here and not from zero, since opening the window and its timer may already have
  // read the list.
  const int before = asked;
  QTest::keyClick(d.list(), Qt::Key_F5);
  EXPECT_EQ(asked, before + 1);
  EXPECT_EQ(d.list()->count(), 3);
  EXPECT_EQ(d.list()->currentRow(), 1) << "the current line stays";
  EXPECT_TRUE(d.status()->text().contains(QStringLiteral("Работают: 3")));
  QTest::keyClick(d.list(), Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
}

// The journal's window: a list of many rows asked for only as shown, moved through from
// the keyboard; Enter opens the current row, a command's key runs it on that row and the
// list is asked again; Esc closes it.
TEST(LongList, WorksFromTheKeyboardAndAsksOnlyForTheRowsShown) {
  // 99 marks "not called yet": the keys below lead to rows 2, 199999 and 0, so a callback that did
  // not run cannot pass for one that did.
  std::size_t rows = 200000, asked = 0, opened = 99, opens = 0, returned = 99;
  // What the command returns: a row to put the cursor on, or nothing to leave the choice to the
  // dialog.
  std::optional<std::size_t> cursorAfter;
  ui::LongListSpec spec;
  spec.title = platform::ru("Журнал изменений");
  spec.header = platform::ru("Строка");
  // The count is a callback, not a number, so the dialog sees the new value when it asks again
  // after a command.
  spec.count = [&] { return rows; };
  spec.row = [&](std::size_t i) {
    ++asked;
    return platform::ru("строка ") + std::to_string(i);
  };
  spec.status = [&] { return platform::ru("Показано: ") + std::to_string(rows); };
  spec.open = [&](std::size_t i) {
    opened = i;
    ++opens;
  };
  // The command takes the current row, counted from 0, and drops one row from the count as if it
  // had been removed from the list.
  spec.commands.push_back({platform::ru("Вернуть"), "Ctrl+Z", "return", [&](std::size_t i) {
                             returned = i;
                             --rows;
                             return cursorAfter;
                           }});
  mossui::LongListDialog d(spec);
  d.show();
  d.activateWindow();
  // Key presses and the focus check need an active window, so the test stops here if activation
  // does not come.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  EXPECT_TRUE(d.view()->hasFocus() || QApplication::focusWidget() == d.view());
  // The limit leaves ample room for the visible rows and repeated painting, yet is far below the
  // 200000 rows that reading the whole list would take.
  EXPECT_LT(asked, 1000u) << "the rows not shown are never asked for";
  QTest::keyClick(d.view(), Qt::Key_Down);
  QTest::keyClick(d.view(), Qt::Key_Down);
  QTest::keyClick(d.view(), Qt::Key_Return);
  EXPECT_EQ(opened, 2u);
  EXPECT_EQ(opens, 1u) << "Enter opens the row once";
  QTest::keyClick(d.view(), Qt::Key_End);
  EXPECT_EQ(d.view()->currentIndex().row(), 199999);
  QTest::keyClick(d.view(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(returned, 199999u);
  EXPECT_EQ(d.view()->model()->rowCount(), 199999) << "the list is asked again after a command";
  // Row 199999 no longer exists once the count has dropped to 199999, so the cursor moves to the
  // new last row, 199998.
  EXPECT_EQ(d.view()->currentIndex().row(), 199998);
  EXPECT_TRUE(d.status()->text().contains(QStringLiteral("Показано: 199999")));
  QTest::keyClick(d.view(), Qt::Key_Home);
  EXPECT_EQ(d.view()->currentIndex().row(), 0);
  // The command captured this variable by reference, so the value set now is what its next run
  // returns.
  cursorAfter = 5;
  QTest::keyClick(d.view(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(returned, 0u);
  EXPECT_EQ(d.view()->currentIndex().row(), 5) << "a command that names a row puts the cursor there";
  QTest::keyClick(d.view(), Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
}

}  // namespace
