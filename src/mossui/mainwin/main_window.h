#pragma once
// The main window: title, background colour, the menu bar with the library's own menus
// around the program's five, and the "Архивация" button. Esc closes it exactly like the
// window's close button; closing ends the menu loop (MAKEMENU returns).
#include <QMainWindow>
#include <functional>
#include <vector>

#include "ui/library.h"

class QEventLoop;

namespace zatrax::mossui {

class Desk;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(const QString& title, QColor background, QWidget* parent = nullptr);

  /// Builds the menu bar: "Файл", the program's menus in their order, "Утилиты".
  void setMenus(const std::vector<ui::Menu>& menus, const ui::FileMenuHooks& hooks);
  /// Runs the window's event loop until the window is closed.
  void runUntilClosed();
  bool closed() const { return closed_; }
  Desk* desk() const { return desk_; }

  /// Runs a menu action; anything the action throws ends up in an error box.
  static void runAction(const std::function<void()>& action);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  Desk* desk_ = nullptr;
  QEventLoop* loop_ = nullptr;
  bool closed_ = false;
};

}  // namespace zatrax::mossui
