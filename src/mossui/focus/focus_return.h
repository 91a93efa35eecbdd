#pragma once
// Keyboard focus back where it was: made before a dialog, list, form, message or viewer
// opens, it gives the focus back to the widget that had it (the browse's grid, the
// viewer's text, a list, the main window) and makes that widget's window the active one
// again when it is destroyed. Without a window manager nobody else does that, and the
// keys of the next moment would go nowhere.
#include <QPointer>
#include <QWidget>

namespace zatrax::mossui {

class FocusReturn {
 public:
  FocusReturn();
  ~FocusReturn();
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

  /// The widget that gets the focus back (nullptr when there was none).
  QWidget* widget() const { return widget_; }

 private:
  QPointer<QWidget> widget_;
};

}  // namespace zatrax::mossui
