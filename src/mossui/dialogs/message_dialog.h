#pragma once
// A message or question box: an icon, lines of text, a row of buttons. Keyboard: the
// first button is the default, Left/Right move between buttons, Enter presses, Esc closes.
#include <QDialog>
#include <QList>
#include <QStringList>

class QPushButton;

namespace zatrax::mossui {

class MessageDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Kind { Error, Information, Question, Warning };

  MessageDialog(Kind kind, const QString& title, const QStringList& lines, const QStringList& buttons,
                QWidget* parent = nullptr);

  /// The number of the pressed button (1-based), 0 when closed without one.
  int pressed() const { return pressed_; }
  /// What the box tells, which its icon shows.
  Kind kind() const { return kind_; }
  /// Shows the dialog modally and returns pressed().
  int ask();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QList<QPushButton*> buttons_;
  int pressed_ = 0;
  Kind kind_;
};

}  // namespace zatrax::mossui
