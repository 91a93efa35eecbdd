/*
 * Builds a column of buttons, one for each entry given, and moves the focus among them with the
 * arrow keys. The constructor copies the entries, and each button finds its action in that copy by
 * index when clicked, so the copy must keep its order and size. The closing button joins the same
 * list of buttons without an entry of its own, so that list is one longer than the actions.
 */
#include "mossui/dialogs/button_menu_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "mossui/text.h"

namespace zatrax::mossui {

ButtonMenuDialog::ButtonMenuDialog(const QString& title, const std::vector<ui::Button>& buttons, QWidget* parent)
    : QDialog(parent), actions_(buttons) {
  setObjectName(QStringLiteral("ButtonMenuDialog"));
  setWindowTitle(title.isEmpty() ? tr8("Меню") : title);
  auto* layout = new QVBoxLayout(this);
  if (!title.isEmpty()) {
    auto* head = new QLabel(title);
    QFont f = head->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    head->setFont(f);
    head->setAlignment(Qt::AlignCenter);
    layout->addWidget(head);
  }
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    auto* b = new QPushButton(toQ(platform::trim(actions_[i].text)));
    b->setMinimumHeight(36);
    // An auto-default button is pressed by Enter while it has the focus.
    b->setAutoDefault(true);
    connect(b, &QPushButton::clicked, this, [this, i] {
      // The action may open its own windows; the menu stays open behind them.
      if (actions_[i].action) actions_[i].action();
    });
    buttons_ << b;
    layout->addWidget(b);
  }
  auto* quit = new QPushButton(tr8("Выход"));
  quit->setMinimumHeight(36);
  quit->setAutoDefault(true);
  connect(quit, &QPushButton::clicked, this, &QDialog::reject);
  buttons_ << quit;
  layout->addSpacing(6);
  layout->addWidget(quit);
  // The list is not empty even without entries, because the closing button is already in it.
  buttons_.first()->setFocus();
  setMinimumWidth(420);
}

void ButtonMenuDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    // If no button has the focus, the move starts from the first one.
    int at = 0;
    for (int i = 0; i < buttons_.size(); ++i)
      if (buttons_[i]->hasFocus()) at = i;
    int n = static_cast<int>(buttons_.size());
    // Adding n - 1 steps back without a negative remainder: with 4 buttons, Up from 0 gives 3 and
    // Down from 3 gives 0.
    buttons_[(at + (event->key() == Qt::Key_Down ? 1 : n - 1)) % n]->setFocus();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zatrax::mossui
