/*
 * Lets the user tick lines of a list and returns their numbers, counted from 1. choose runs the
 * dialog and then reads the result through marked; the check states of the items are the only
 * record of the choice. Buttons, double click and keys all change those states directly. The keys
 * reach an event filter on the list, which holds the focus because the buttons never take it.
 */
#include "mossui/dialogs/choice_list_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "mossui/fonts.h"
#include "mossui/text.h"

namespace zatrax::mossui {

ChoiceListDialog::ChoiceListDialog(const QString& title, const QStringList& lines, QWidget* parent,
                                   const QString& subject)
    : QDialog(parent), list_(new QListWidget) {
  setObjectName(QStringLiteral("ChoiceListDialog"));
  setWindowTitle(title.isEmpty() ? tr8("Выбор") : title);
  auto* layout = new QVBoxLayout(this);
  if (!title.isEmpty()) {
    auto* caption = new QLabel(title);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    layout->addWidget(caption);
  }
  if (!subject.isEmpty()) {
    auto* what = new QLabel(subject);
    what->setObjectName(QStringLiteral("subject"));
    layout->addWidget(what);
  }
  auto* head = new QLabel(tr8("Пробел — отметить строку, «+» — отметить все, «-» — снять все, Enter — готово (без отметок — строка под курсором)"));
  layout->addWidget(head);
  list_->setFont(monoFont());
  for (const auto& l : lines) {
    // Constructing the item with the list appends it and gives the list ownership.
    auto* item = new QListWidgetItem(l, list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The box is drawn only once a check state is set; the flag alone does not show it.
    item->setCheckState(Qt::Unchecked);
  }
  // The list measures one item and uses its size for all, which suits single lines in one font.
  list_->setUniformItemSizes(true);
  list_->installEventFilter(this);
  layout->addWidget(list_, 1);

  auto* row = new QHBoxLayout;
  auto* all = new QPushButton(tr8("Выбрать все"));
  auto* none = new QPushButton(tr8("Снять все"));
  auto* ok = new QPushButton(tr8("Готово"));
  auto* cancel = new QPushButton(tr8("Отказаться"));
  for (auto* b : {all, none, ok, cancel}) {
    b->setAutoDefault(false);
    // A click on a button leaves the focus in the list, so Space, plus and minus go on working.
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
  }
  all->setObjectName(QStringLiteral("chooseAll"));
  layout->addLayout(row);
  connect(all, &QPushButton::clicked, this, [this] { markAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { markAll(false); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });

  // Gives Enter a line to return even if the user touches nothing else.
  if (!lines.isEmpty()) list_->setCurrentRow(0);
  QFontMetrics fm(list_->font());
  int widest = fm.horizontalAdvance(head->text()) / 2;
  for (const auto& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
  QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  // Room for 3 to 20 lines: one line still gets the height of 3, and 50 lines get 20 and scroll.
  int rows = std::clamp(static_cast<int>(lines.size()), 3, 20);
  resize(std::min(widest + 90, screen.width() - 40), std::min(rows * (fm.height() + 6) + 130, screen.height() - 80));
  list_->setFocus();
}

void ChoiceListDialog::markAll(bool on) {
  for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Rows 0 and 2 ticked give 1 and 3, in list order whatever the order of ticking.
std::vector<int> ChoiceListDialog::marked() const {
  std::vector<int> out;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) out.push_back(i + 1);
  return out;
}

std::vector<int> ChoiceListDialog::choose() {
  // Cancelling returns an empty vector, as does accepting an empty list.
  if (exec() != QDialog::Accepted) return {};
  std::vector<int> out = marked();
  // With nothing ticked, the line under the cursor is the answer: the third line gives 3.
  // currentRow is -1 when there is no such line.
  if (out.empty() && list_->currentRow() >= 0) out.push_back(list_->currentRow() + 1);
  return out;
}

// Returns true for the keys it handles, so the list does not process them too; its own handling of
// Space could toggle the box back.
bool ChoiceListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Space:
        if (auto* item = list_->currentItem()) {
          item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
          // Moves on after each tick, so repeated Space marks successive lines; on the last line
          // the cursor stays.
          if (list_->currentRow() + 1 < list_->count()) list_->setCurrentRow(list_->currentRow() + 1);
        }
        return true;
      case Qt::Key_Plus: markAll(true); return true;
      case Qt::Key_Minus: markAll(false); return true;
      // No button is a default one, so Enter must accept the dialog from here.
      case Qt::Key_Return:
      case Qt::Key_Enter: accept(); return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace zatrax::mossui
