/*
 * Checks the main window's menus and the program's start-up by triggering real Qt actions, sending
 * keys and answering modal boxes. The menu tests build a window, hand it menus and hooks, and
 * compare what the callbacks recorded. The start-up tests call app::run on a temporary program
 * folder with a fixed clock. That call blocks until the window closes, so the handlers for the
 * boxes and for the window are armed on timers beforehand and act inside its event loop.
 * Afterwards settings, tables and files show what the session left behind.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/routines.h"
#include "app/startup.h"
#include "store/catalogue.h"
#include "mossui/focus/latin_mnemonics.h"
#include "mossui/dialogs/message_dialog.h"
#include "mossui/mainwin/main_window.h"
#include "mossui/qt_library.h"
#include "support/program_folder.h"
#include "qt_helpers.h"

namespace fs = std::filesystem;
using namespace zatrax;
using test::whenModal;

namespace {

// Menu titles carry an ampersand before their Alt letter. Dropping it lets a test compare the
// title as the user reads it.
QString plain(QString s) { return s.remove(QLatin1Char('&')); }

TEST(MainWindowMenus, EveryItemInOrderReachesItsRoutine) {
  std::vector<std::pair<std::string, int>> ran;
  std::vector<std::string> hooksRan;
  // The hooks are filled by position: news, help, backup, who. Each one records its own word, so a
  // hook wired to the wrong item shows up in the final comparison.
  ui::FileMenuHooks hooks{[&] { hooksRan.push_back("news"); }, [&] { hooksRan.push_back("help"); },
                          [&] { hooksRan.push_back("backup"); }, [&] { hooksRan.push_back("who"); }};
  mossui::MainWindow w(QStringLiteral("Vetrol: Фактические расходы"), QColor(0, 124, 178));
  w.setMenus(app::mainMenu([&](const std::string& r, int a) { ran.emplace_back(r, a); }), hooks);

  QStringList titles;
  for (QAction* a : w.menuBar()->actions()) titles << plain(a->text());
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Файл"), QStringLiteral("Данные"), QStringLiteral("Отчеты"),
                                 QStringLiteral("Справочники"), QStringLiteral("Архив"), QStringLiteral("Новая папка"),
                                 QStringLiteral("Утилиты")}));

  // The program's menus: every item, in order, runs its routine with its argument.
  const auto& table = app::menuTable();
  for (std::size_t m = 0; m < table.size(); ++m) {
    // Index 0 is the library's own file menu, hence m + 1: table[0] is checked against the second
    // title, "Данные".
    QMenu* menu = w.menuBar()->actions().at(static_cast<qsizetype>(m + 1))->menu();
    ASSERT_NE(menu, nullptr);
    QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(table[m].items.size())) << table[m].title;
    for (std::size_t i = 0; i < table[m].items.size(); ++i) {
      const auto& e = table[m].items[i];
      EXPECT_EQ(items[static_cast<qsizetype>(i)]->text(), QString::fromUtf8(e.text)) << "drawn without padding";
      // Emptied before each trigger, so a size of 1 proves that this item ran exactly one routine,
      // exactly once.
      ran.clear();
      items[static_cast<qsizetype>(i)]->trigger();
      ASSERT_EQ(ran.size(), 1u) << e.text;
      EXPECT_EQ(ran[0], std::make_pair(std::string(e.routine), e.arg)) << e.text;
    }
  }

  // The library's own commands.
  QMenu* file = w.menuBar()->actions().first()->menu();
  QStringList fileItems;
  // Separators are actions too and would add empty texts to the list. The indexes 0 and 1 used
  // below count the unfiltered list, so no separator may stand before the second item.
  for (QAction* a : file->actions())
    if (!a->isSeparator()) fileItems << a->text();
  EXPECT_EQ(fileItems, (QStringList{QStringLiteral("Сведения об изменениях"), QStringLiteral("Справка"),
                                    QStringLiteral("Выход")}));
  file->actions()[0]->trigger();
  file->actions()[1]->trigger();
  EXPECT_EQ(file->actions()[1]->shortcut(), QKeySequence(Qt::Key_F1));
  QMenu* tools = w.menuBar()->actions().last()->menu();
  ASSERT_EQ(tools->actions().size(), 2);
  EXPECT_EQ(tools->actions()[0]->text(), QStringLiteral("Архивация данных"));
  EXPECT_EQ(tools->actions()[1]->text(), QStringLiteral("Кто работает")) << "the new item comes last";
  tools->actions()[0]->trigger();
  tools->actions()[1]->trigger();
  auto* bar = w.findChild<QToolBar*>(QStringLiteral("toolBar"));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("Архивация"));
  bar->actions()[0]->trigger();
  // The second "backup" comes from the toolbar button, which shares its hook with the menu item.
  EXPECT_EQ(hooksRan, (std::vector<std::string>{"news", "help", "backup", "who", "backup"}));
}

// On a server a user without the chief accountant's right sees the backup copies as
// unavailable, in the menu and on the button.
TEST(MainWindowMenus, BackupCopiesWithoutTheRightAreUnavailable) {
  ui::FileMenuHooks hooks{[] {}, [] {}, [] {}, [] {}};
  // The flag is true unless it is cleared: the test above leaves it alone and its backup item
  // runs, while a disabled action would ignore trigger().
  hooks.backupAllowed = false;
  mossui::MainWindow w(QStringLiteral("Vetrol: Фактические расходы"), QColor(0, 124, 178));
  w.setMenus(app::mainMenu([](const std::string&, int) {}), hooks);
  QMenu* tools = w.menuBar()->actions().last()->menu();
  EXPECT_FALSE(tools->actions()[0]->isEnabled());
  EXPECT_TRUE(tools->actions()[1]->isEnabled());
  auto* bar = w.findChild<QToolBar*>(QStringLiteral("toolBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->actions()[0]->isEnabled());
}

// In the Latin layout Alt and the key of a menu's letter in the Russian layout opens
// that menu, as Alt with the letter itself does.
TEST(MainWindowMenus, MenuLettersWorkInTheLatinLayoutToo) {
  mossui::LatinMnemonics::install();
  mossui::MainWindow w(QStringLiteral("Vetrol: Фактические расходы"), QColor(0, 124, 178));
  w.setMenus(app::mainMenu([](const std::string&, int) {}), {});
  w.show();
  w.activateWindow();
  // Qt matches shortcuts and menu letters only in the active window, so the test goes no further
  // until the window is active.
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // Each key is the one that bears the title's first letter on the Russian keyboard. For example,
  // Ф sits on A, so Alt+A opens "Файл", and А sits on F, so Alt+F opens "Архив".
  const struct {
    Qt::Key key;
    const char* menu;
  } cases[] = {{Qt::Key_A, "Файл"},  {Qt::Key_L, "Данные"},      {Qt::Key_J, "Отчеты"}, {Qt::Key_C, "Справочники"},
               {Qt::Key_F, "Архив"}, {Qt::Key_Y, "Новая папка"}, {Qt::Key_E, "Утилиты"}};
  for (const auto& c : cases) {
    QTest::keyClick(test::focusOf(&w), c.key, Qt::AltModifier);
    QAction* open = w.menuBar()->activeAction();
    ASSERT_NE(open, nullptr) << c.menu;
    EXPECT_EQ(plain(open->text()), QString::fromUtf8(c.menu));
    EXPECT_TRUE(open->menu()->isVisible()) << c.menu;
    open->menu()->close();
    // Closing the menu and clearing the active action brings the bar back to rest. Otherwise the
    // next round could find the previous menu still active and pass without its own key having
    // worked.
    w.menuBar()->setActiveAction(nullptr);
  }
  // A key with no menu's letter on it does nothing.
  QTest::keyClick(test::focusOf(&w), Qt::Key_Q, Qt::AltModifier);
  // Q bears Й, with which no title begins. The check also shows that the loop left no menu open.
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(MainWindowMenus, AFailingActionEndsInAMessageNotACrash) {
  mossui::MainWindow w(QStringLiteral("Vetrol"), Qt::blue);
  std::vector<ui::Menu> menus = {{"M", {{"I", [] { throw std::runtime_error("boom"); }}}}};
  w.setMenus(menus, {});
  bool told = false;
  // Armed before the trigger, because the message box is modal and trigger() returns only after
  // the box has been dismissed.
  auto guard1 = whenModal<mossui::MessageDialog>([&told](mossui::MessageDialog* d) {
    told = true;
    d->reject();
  });
  w.menuBar()->actions()[1]->menu()->actions()[0]->trigger();
  EXPECT_TRUE(told);
}

// The real start-up with the Qt library on a temporary program folder.
class QtProgramTest : public ::testing::Test {
 protected:
  // The order matters: the folder must exist before the tables are made in it. The random part of
  // the name keeps test runs from sharing a folder.
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("zatrax-qt-" + std::to_string(rd()));
    fs::create_directories(dir / "DB");
    ctx = std::make_unique<ui::Context>(lib, clock, dir);
    // The library receives a pointer into ctx, so it must not use the settings once ctx has been
    // reset in TearDown.
    lib.setSettings(&ctx->settings);
    store::createMissingTables(dir / "DB");
    // A copy made today: the quit action's reminder stays silent.
    test::fillTable(dir / "DB" / "DATEZIP.DB", {{{"DATEZIP", "20240315"}}});
  }
  // Tables are closed while the context still exists, and the folder goes last, when nothing holds
  // its files. The error_code form keeps a failed removal from throwing.
  void TearDown() override {
    ctx->db.closeAll();
    ctx.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  mossui::QtLibrary lib;
  // The same day as the 20240315 written to DATEZIP.DB in SetUp. Changing one without the other
  // makes the last copy look old and brings up the quit reminder.
  ui::FixedClock clock{ui::DateTime{std::chrono::year(2024) / 3 / 15, 10, 30, 0}};
  std::unique_ptr<ui::Context> ctx;
};

// Polls every 10 ms until the main window is visible, then acts once. No guard is returned: the
// timer deletes itself after firing. It keeps lib by reference, so lib must outlive the wait.
void whenMainWindow(mossui::QtLibrary& lib, std::function<void(mossui::MainWindow*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, &lib, act] {
    mossui::MainWindow* w = lib.mainWindow();
    // Start-up boxes come before the window can be used. Waiting until no modal widget is active
    // leaves them to their own handlers.
    if (!w || !w->isVisible() || QApplication::activeModalWidget()) return;
    // Stopped before act runs, since act may enter an event loop of its own in which the timer
    // could fire again.
    timer->stop();
    timer->deleteLater();
    act(w);
  });
  timer->start();
}

TEST_F(QtProgramTest, EscapeInTheMainWindowRunsTheQuitAction) {
  // A blank READDELT marks the news as unread, which brings up the notice. The next test stores
  // "+" instead.
  test::fillTable(dir / "DB" / "WILLDELT.DB", {{{"VERSIA", "4.00405"}, {"TEXT", "Новое"}, {"READDELT", " "}}});
  // The new-version notice comes first: "Смотреть позже".
  QString noticeTitle;
  // (A small offscreen screen may bring the screen-size box before it.)
  auto guard2 = test::everyModal<mossui::MessageDialog>([&noticeTitle](mossui::MessageDialog* d) {
    if (d->windowTitle() != QStringLiteral("Установлена новая версия программы!")) {
      d->reject();
      return;
    }
    noticeTitle = d->windowTitle();
    // Right moves from the first button to the one that postpones the news, and Enter presses it.
    QTest::keyClick(test::focusOf(d), Qt::Key_Right);
    QTest::keyClick(test::focusOf(d), Qt::Key_Return);
  });
  QString title;
  whenMainWindow(lib, [&title](mossui::MainWindow* w) {
    title = w->windowTitle();
    QTest::keyClick(w, Qt::Key_Escape);
  });
  fs::create_directories(dir / "TEMP");
  // Left in TEMP before the start, so that its absence after the run shows the session cleared
  // that folder.
  std::ofstream(dir / "TEMP" / "LEFTOVER.TXT") << "x";
  app::run(*ctx);  // returns only once the main window is closed

  EXPECT_EQ(noticeTitle, QStringLiteral("Установлена новая версия программы!"));
  EXPECT_EQ(title, QStringLiteral("Vetrol: Фактические расходы"));
  EXPECT_TRUE(lib.mainWindow()->closed());
  EXPECT_FALSE(fs::exists(dir / "TEMP" / "LEFTOVER.TXT"));
  // Postponing the news leaves SVEDREAD false. In the next test the news is already read and the
  // setting ends up true.
  EXPECT_FALSE(ctx->settings.logical("SVEDREAD"));
  EXPECT_EQ(test::readTable(dir / "DB" / "WILLDELT.DB").back().at("READDELT"), "")
      << "news seen later are not marked read";
}

TEST_F(QtProgramTest, ClosingTheWindowEndsLikeEscapeAndMarksReadNews) {
  auto boxes = test::everyModal<mossui::MessageDialog>([](mossui::MessageDialog* d) { d->reject(); });
  test::fillTable(dir / "DB" / "WILLDELT.DB", {{{"VERSIA", "4.00405"}, {"TEXT", "Новое"}, {"READDELT", "+"}}});
  whenMainWindow(lib, [](mossui::MainWindow* w) {
    QPalette p = w->centralWidget()->palette();
    EXPECT_EQ(p.color(QPalette::Window), QColor(0, 124, 178));
    w->close();
  });
  app::run(*ctx);
  EXPECT_TRUE(lib.mainWindow()->closed());
  EXPECT_TRUE(ctx->settings.logical("SVEDREAD"));
  EXPECT_EQ(test::readTable(dir / "DB" / "WILLDELT.DB").back().at("READDELT"), "+");
}

}  // namespace
