#pragma once
// A menu of buttons (BUTMENU): pressing one runs its action and the menu stays open until
// the user closes it (Esc or "Выход"). Up/Down move between the buttons.
#include <QDialog>
#include <QList>
#include <vector>

#include "ui/library.h"

class QPushButton;

namespace zatrax::mossui {

class ButtonMenuDialog : public QDialog {
  Q_OBJECT
 public:
  ButtonMenuDialog(const QString& title, const std::vector<ui::Button>& buttons, QWidget* parent = nullptr);
  QList<QPushButton*> buttons() const { return buttons_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::vector<ui::Button> actions_;
  QList<QPushButton*> buttons_;
};

}  // namespace zatrax::mossui
