/*
 * Shows the program's top-level window and keeps its caller waiting until the user closes it.
 * setMenus builds the menu bar and the button bar from the menus and hooks it is given and wires
 * the program's actions to runAction, which stops exceptions and returns the focus. runUntilClosed
 * then runs a local event loop; closeEvent sets closed_ and ends that loop through loop_, so these
 * two members tie the closing of the window to the return of the call.
 */
#include "mossui/mainwin/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "mossui/dialogs/message_dialog.h"
#include "mossui/focus/focus_return.h"
#include "mossui/mainwin/desk.h"
#include "mossui/text.h"
#include "mossui/window_parent.h"

namespace zatrax::mossui {
namespace {

// Menu texts carry the program's padding blanks; a menu draws them trimmed, and a '&'
// of the text is a character, not a mnemonic.
QString menuText(const platform::Text& text) {
  return toQ(platform::trimRight(text)).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

MainWindow::MainWindow(const QString& title, QColor background, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(title);
  // setCentralWidget takes ownership, so desk_ is a plain pointer that lives as long as the
  // window.
  desk_ = new Desk(background);
  setCentralWidget(desk_);
  QFont f = font();
  f.setBold(true);
  menuBar()->setFont(f);
}

void MainWindow::runAction(const std::function<void()>& action) {
  if (!action) return;
  // Whatever the action opened and closed, the keys go back to the window it came from.
  FocusReturn back;
  // An exception must not leave a slot and pass through Qt's event loop, so both catches end it
  // here; only a std::exception brings a text to show.
  try {
    action();
  } catch (const std::exception& e) {
    MessageDialog(MessageDialog::Kind::Error, tr8("Ошибка"),
                  {tr8("Действие прервано из-за внутренней ошибки:"), toQ(e.what())}, {}, dialogParent())
        .ask();
  } catch (...) {
    MessageDialog(MessageDialog::Kind::Error, tr8("Ошибка"), {tr8("Действие прервано из-за внутренней ошибки.")},
                  {}, dialogParent())
        .ask();
  }
}

void MainWindow::setMenus(const std::vector<ui::Menu>& menus, const ui::FileMenuHooks& hooks) {
  menuBar()->clear();
  QMenu* file = menuBar()->addMenu(tr8("&Файл"));
  file->setObjectName(QStringLiteral("fileMenu"));
  QAction* news = file->addAction(tr8("Сведения об изменениях"));
  // The hook is copied into the lambda because the action is triggered after setMenus has
  // returned.
  connect(news, &QAction::triggered, this, [h = hooks.news] { runAction(h); });
  QAction* help = file->addAction(tr8("Справка"));
  help->setShortcut(QKeySequence(Qt::Key_F1));
  help->setShortcutContext(Qt::ApplicationShortcut);
  connect(help, &QAction::triggered, this, [h = hooks.help] { runAction(h); });
  file->addSeparator();
  QAction* quit = file->addAction(tr8("Выход"));
  quit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
  connect(quit, &QAction::triggered, this, &QWidget::close);

  static const char* const mnemonics[] = {"&Данные", "&Отчеты", "&Справочники", "&Архив", "&Новая папка"};
  for (const auto& m : menus) {
    QString title = menuText(m.title);
    // The title "Архив" equals "&Архив" without its mark and takes that form, which gives it a
    // mnemonic; a title that is not in the list stays without one.
    for (const char* mn : mnemonics)
      if (QString(tr8(mn)).remove(QLatin1Char('&')) == title) title = tr8(mn);
    QMenu* menu = menuBar()->addMenu(title);
    for (const auto& item : m.items) {
      QAction* a = menu->addAction(menuText(item.text));
      a->setEnabled(item.enabled);
      connect(a, &QAction::triggered, this, [action = item.action] { runAction(action); });
    }
  }

  QMenu* tools = menuBar()->addMenu(tr8("&Утилиты"));
  tools->setObjectName(QStringLiteral("toolsMenu"));
  QAction* backup = tools->addAction(tr8("Архивация данных"));
  backup->setEnabled(hooks.backupAllowed);
  connect(backup, &QAction::triggered, this, [h = hooks.backup] { runAction(h); });
  // An unset hook leaves its entry out, while a backup that is not allowed stays visible but grey.
  if (hooks.who) {
    QAction* who = tools->addAction(tr8("Кто работает"));
    connect(who, &QAction::triggered, this, [h = hooks.who] { runAction(h); });
  }
  if (hooks.server) {
    QAction* server = tools->addAction(tr8("Перенести данные на сервер"));
    connect(server, &QAction::triggered, this, [h = hooks.server] { runAction(h); });
  }

  QToolBar* bar = findChild<QToolBar*>(QStringLiteral("toolBar"));
  // The bar of an earlier call is found by its object name, emptied and filled again, so a second
  // setMenus adds no second bar.
  if (!bar) {
    bar = addToolBar(tr8("Кнопки"));
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
  bar->clear();
  QAction* backupButton = bar->addAction(tr8("Архивация"));
  backupButton->setEnabled(hooks.backupAllowed);
  backupButton->setToolTip(tr8("Архивация данных: резервная копия или восстановление"));
  connect(backupButton, &QAction::triggered, this, [h = hooks.backup] { runAction(h); });
}

void MainWindow::runUntilClosed() {
  // The close event of a window already closed will not come again to end the loop. closed_ is
  // never set back, so a later call also returns at once.
  if (closed_) return;
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  // The loop lives on the stack, so a close event after this point must not reach it.
  loop_ = nullptr;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();  // the same close event as the window's close button
    return;
  }
  // first() needs a non-empty list; with an empty menu bar F10 goes on to the base class.
  if (event->key() == Qt::Key_F10 && !menuBar()->actions().isEmpty()) {
    menuBar()->setActiveAction(menuBar()->actions().first());
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  closed_ = true;
  if (loop_) loop_->quit();
}

}  // namespace zatrax::mossui
