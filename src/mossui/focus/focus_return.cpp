#include "mossui/focus/focus_return.h"

#include <QApplication>

#include "mossui/window_parent.h"

namespace zatrax::mossui {

FocusReturn::FocusReturn() {
  QWidget* w = QApplication::focusWidget();
  if (!w) {
    // Opened from a menu of an inactive window, or after a window closed: the window
    // in front stands for the opener.
    if (QWidget* top = dialogParent()) w = top->focusWidget() ? top->focusWidget() : top;
  }
  widget_ = w;
}

FocusReturn::~FocusReturn() {
  if (!widget_ || !widget_->isVisible()) return;
  QWidget* window = widget_->window();
  // A dialog still open in front (a nested one) keeps the keys.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) return;
  window->activateWindow();
  widget_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace zatrax::mossui
