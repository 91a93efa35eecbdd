/*
 * Shows a message with an icon and a row of buttons, and tells which button was pressed. Each
 * button stores its number, counted from 1, in pressed_ and accepts the dialog; ask() clears that
 * number before showing the box, so 0 means it was closed without a button. The arrow keys move
 * the focus between the same buttons, held in buttons_ in the order shown.
 */
#include "mossui/dialogs/message_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "mossui/text.h"

namespace zatrax::mossui {

MessageDialog::MessageDialog(Kind kind, const QString& title, const QStringList& lines,
                             const QStringList& buttons, QWidget* parent)
    : QDialog(parent), kind_(kind) {
  setWindowTitle(title.isEmpty() ? tr8("Сообщение") : title);
  setObjectName(QStringLiteral("MessageDialog"));
  auto* layout = new QVBoxLayout(this);
  // The title is also said inside the box: it is often the message's first words, and
  // not every desktop draws window titles.
  if (!title.isEmpty() && (kind == Kind::Question || kind == Kind::Warning)) {
    auto* head = new QLabel(title);
    head->setObjectName(QStringLiteral("title"));
    head->setTextFormat(Qt::PlainText);
    QFont hf = head->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 1);
    head->setFont(hf);
    head->setAlignment(Qt::AlignCenter);
    layout->addWidget(head);
  }
  auto* top = new QHBoxLayout;
  QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
  switch (kind) {
    case Kind::Error: icon = QStyle::SP_MessageBoxCritical; break;
    case Kind::Question: icon = QStyle::SP_MessageBoxQuestion; break;
    case Kind::Warning: icon = QStyle::SP_MessageBoxWarning; break;
    case Kind::Information: break;
  }
  auto* iconLabel = new QLabel;
  iconLabel->setPixmap(style()->standardIcon(icon).pixmap(48, 48));
  iconLabel->setAlignment(Qt::AlignTop);
  top->addWidget(iconLabel);
  auto* text = new QLabel(lines.join(QLatin1Char('\n')));
  text->setObjectName(QStringLiteral("text"));
  // Keeps characters such as < and & in a message from being read as markup.
  text->setTextFormat(Qt::PlainText);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont f = text->font();
  f.setPointSize(f.pointSize() + 1);
  text->setFont(f);
  top->addWidget(text, 1);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // There is at least one button in every case, which the calls to buttons_.first() below rely on.
  QStringList texts = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
  for (int i = 0; i < texts.size(); ++i) {
    auto* b = new QPushButton(texts[i]);
    // A focused auto-default button becomes the default one, so Enter presses the button the
    // arrows have reached.
    b->setAutoDefault(true);
    // The index is captured by value, so each button keeps its own.
    connect(b, &QPushButton::clicked, this, [this, i] {
      pressed_ = i + 1;
      accept();
    });
    buttons_ << b;
    row->addWidget(b);
  }
  row->addStretch(1);
  layout->addLayout(top);
  layout->addSpacing(8);
  layout->addLayout(row);
  buttons_.first()->setDefault(true);
  buttons_.first()->setFocus();
}

int MessageDialog::ask() {
  pressed_ = 0;
  exec();
  return pressed_;
}

void MessageDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
    // With the focus on none of the buttons, the step starts from the first.
    int at = 0;
    for (int i = 0; i < buttons_.size(); ++i)
      if (buttons_[i]->hasFocus()) at = i;
    int n = static_cast<int>(buttons_.size());
    // Wraps round at both ends. With three buttons, Left from 0 gives (0 + 2) % 3 = 2 and Right
    // from 2 gives 0; a single button stays where it is.
    at = (at + (event->key() == Qt::Key_Right ? 1 : n - 1)) % n;
    buttons_[at]->setFocus();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zatrax::mossui
