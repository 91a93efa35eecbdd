/*
 * An application-wide event filter that turns Enter on a push button into a click and swallows the
 * key, so the dialog does not act on it as well.
 */
#include "mossui/focus/button_enter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace zatrax::mossui {

void ButtonEnter::install() {
  static ButtonEnter* installed = nullptr;
  if (installed || !qApp) return;
  installed = new ButtonEnter(qApp);
  qApp->installEventFilter(installed);
}

bool ButtonEnter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier; dropping it makes both Enter keys count, while
    // Ctrl+Enter still passes through.
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (enter && mods == Qt::NoModifier && button && button->isEnabled() &&
        button->isVisible()) {
      button->click();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zatrax::mossui
