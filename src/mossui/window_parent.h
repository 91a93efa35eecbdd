#pragma once
#include <QWidget>

namespace zatrax::mossui {

/// The window a new dialog belongs to: the open modal dialog, else the active window,
/// else the main window (nullptr before it exists).
QWidget* dialogParent();

}  // namespace zatrax::mossui
