#pragma once
// Makes every new window and dialog of the program the active window when it is shown,
// so that its keys work at once, with or without a window manager. Wait windows,
// popups, tool tips and the start logo are left alone.
#include <QObject>

namespace zatrax::mossui {

class WindowActivator : public QObject {
  Q_OBJECT
 public:
  /// Installs one activator on the application (again: nothing more happens).
  static void install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace zatrax::mossui
