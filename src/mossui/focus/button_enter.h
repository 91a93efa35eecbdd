#pragma once
// Enter presses the push button that has the keyboard focus (key events go to it), in every dialog and window
// of the program; Qt itself presses only the dialog's default button, so a button
// reached with Tab or the arrows needed Space.
#include <QObject>

namespace zatrax::mossui {

class ButtonEnter : public QObject {
  Q_OBJECT
 public:
  /// Installs one filter on the application (again: nothing more happens).
  static void install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace zatrax::mossui
