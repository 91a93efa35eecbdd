#pragma once
// The menus' and dialogs' letters ("&Файл", "&Новая папка программы") with Alt in the
// Latin keyboard layout too: Alt and the key that carries the letter in the Russian
// layout (Alt+A for "Ф") does what Alt+Ф does. The toolkit matches a mnemonic by the
// character the layout gives, so in the Latin layout no letter of the program answered.
#include <QChar>
#include <QObject>

class QWidget;

namespace zatrax::mossui {

class LatinMnemonics : public QObject {
  Q_OBJECT
 public:
  /// Installs one filter on the application (again: nothing more happens).
  static void install();

  /// The Cyrillic letter (upper case) on the key that gives `latinKey` (Qt::Key_A ...,
  /// the brackets, semicolon, apostrophe, comma, full stop, grave) in the Latin layout,
  /// by the standard Russian layout; a null QChar for any other key.
  static QChar cyrillicOnSameKey(int latinKey);

  /// Does in `window` what Alt with `letter` does as a mnemonic: opens the menu of the
  /// menu bar, presses the button, or puts the keys into the field a label names. False
  /// when no visible, enabled one has that letter.
  static bool press(QWidget* window, QChar letter);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace zatrax::mossui
