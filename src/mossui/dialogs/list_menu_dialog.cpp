/*
 * Shows lines in a single-selection list and returns the 1-based position of the one chosen. The
 * constructor builds the list, puts the cursor on the starting line and sizes the window to the
 * text and the screen. Activating an item or pressing the accept button closes the dialog as
 * accepted, and choose() then reads the current row, which is the only record of the choice.
 */
#include "mossui/dialogs/list_menu_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "mossui/fonts.h"
#include "mossui/text.h"

namespace zatrax::mossui {

ListMenuDialog::ListMenuDialog(const QString& title, const QStringList& lines, int start, QWidget* parent,
                               const QString& header)
    : QDialog(parent), list_(new QListWidget) {
  setObjectName(QStringLiteral("ListMenuDialog"));
  setWindowTitle(title.isEmpty() ? tr8("Выбор") : title);
  auto* layout = new QVBoxLayout(this);
  if (!title.isEmpty()) {
    auto* head = new QLabel(title);
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    layout->addWidget(head);
  }
  list_->setFont(monoFont());
  if (!header.isEmpty()) {
    // Over the list's text: indented by the list's frame and its items' margin.
    auto* columns = new QLabel(header);
    columns->setObjectName(QStringLiteral("columns"));
    columns->setFont(monoFont());
    columns->setTextFormat(Qt::PlainText);
    columns->setContentsMargins(list_->frameWidth() + 3, 0, 0, 0);
    layout->addWidget(columns);
  }
  list_->addItems(lines);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setUniformItemSizes(true);
  layout->addWidget(list_, 1);
  auto* box = new QDialogButtonBox;
  box->addButton(tr8("Выбрать"), QDialogButtonBox::AcceptRole);
  box->addButton(tr8("Отказаться"), QDialogButtonBox::RejectRole);
  for (auto* b : box->buttons()) {
    if (auto* p = qobject_cast<QPushButton*>(b)) p->setAutoDefault(false);
    // Clicking a button does not take the focus, so the list keeps the keyboard throughout.
    b->setFocusPolicy(Qt::NoFocus);
  }
  layout->addWidget(box);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });

  // Positions count from 1 and rows from 0: of 5 lines, start 3 selects row 2, while start 0 or 9
  // selects row 0.
  if (!lines.isEmpty()) list_->setCurrentRow(start >= 1 && start <= lines.size() ? start - 1 : 0);
  // Wide enough for the longest line, tall enough for a screenful, never past the screen.
  QFontMetrics fm(list_->font());
  int widest = 0;
  for (const auto& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
  QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  // A list of 1 line is given room for 3, and one of 100 lines room for 20.
  int rows = std::clamp(static_cast<int>(lines.size()), 3, 20);
  // With a font 16 pixels high, 10 lines ask for 10 * 20 + 120 = 320 pixels, unless the screen
  // allows less.
  resize(std::min(widest + 60, screen.width() - 40), std::min(rows * (fm.height() + 4) + 120, screen.height() - 80));
  list_->setFocus();
}

// Zero means no choice, whether the dialog was cancelled or accepted with an empty list; row 0 is
// returned as 1.
int ListMenuDialog::choose() {
  if (exec() != QDialog::Accepted) return 0;
  int row = list_->currentRow();
  return row >= 0 ? row + 1 : 0;
}

}  // namespace zatrax::mossui
