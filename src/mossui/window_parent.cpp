/*
 * Picks a parent for dialogs by trying the candidates in turn, ending with the first visible main
 * window.
 */
#include "mossui/window_parent.h"

#include <QApplication>
#include <QMainWindow>

namespace zatrax::mossui {

QWidget* dialogParent() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

}  // namespace zatrax::mossui
