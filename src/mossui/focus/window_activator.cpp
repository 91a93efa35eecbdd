/*
 * An application-wide event filter that activates ordinary windows and dialogs on their Show event
 * and passes the event on.
 */
#include "mossui/focus/window_activator.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace zatrax::mossui {

void WindowActivator::install() {
  static WindowActivator* installed = nullptr;
  if (installed || !qApp) return;
  installed = new WindowActivator(qApp);
  qApp->installEventFilter(installed);
}

bool WindowActivator::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    const Qt::WindowType type = w->windowType();
    // Popups, tool tips, tool windows and splash screens have window types of their own and fail
    // the type test; child widgets fail isWindow().
    if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog) &&
        !w->testAttribute(Qt::WA_ShowWithoutActivating) && !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus))
      w->activateWindow();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zatrax::mossui
