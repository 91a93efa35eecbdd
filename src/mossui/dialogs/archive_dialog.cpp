/*
 * Lists the entries of a backup archive with their total size and asks whether to restore from it.
 * The constructor builds the whole dialog, and goOn() then runs it and waits for the answer. Only
 * the button that continues gives true, so Esc and closing the window count as a refusal.
 */
#include "mossui/dialogs/archive_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "mossui/fonts.h"
#include "mossui/text.h"

namespace zatrax::mossui {

ArchiveDialog::ArchiveDialog(const QString& archive, const std::vector<ui::ArchiveEntry>& entries, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ArchiveDialog"));
  setWindowTitle(tr8("Содержимое архивной копии"));
  auto* layout = new QVBoxLayout(this);
  auto* head = new QLabel(tr8("Архив: %1\nФайлов в архиве: %2").arg(archive).arg(entries.size()));
  // Shows a file name with characters like < or & literally instead of reading it as markup.
  head->setTextFormat(Qt::PlainText);
  layout->addWidget(head);
  auto* tree = new QTreeWidget;
  tree->setRootIsDecorated(false);
  tree->setHeaderLabels({tr8("Файл"), tr8("Размер, байт"), tr8("Дата и время")});
  tree->setFont(monoFont());
  // Summed in 64 bits, since the sizes together can pass 4 GB.
  std::uint64_t total = 0;
  for (const auto& e : entries) {
    auto* item = new QTreeWidgetItem(tree);
    item->setText(0, QString::fromStdString(e.name));
    item->setText(1, QString::number(e.size));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(2, QString::fromStdString(e.modified));
    total += e.size;
  }
  tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  tree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  layout->addWidget(tree, 1);
  layout->addWidget(new QLabel(tr8("Всего: %1 байт. Восстановить данные из этого архива?").arg(total)));
  auto* box = new QDialogButtonBox;
  auto* go = box->addButton(tr8("Продолжить"), QDialogButtonBox::AcceptRole);
  auto* stop = box->addButton(tr8("Отказаться"), QDialogButtonBox::RejectRole);
  // Restoring destroys the current data: the safe answer is the default.
  stop->setDefault(true);
  // Otherwise moving the focus to this button would make it the default in place of the refusing
  // one.
  go->setAutoDefault(false);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);
  resize(720, 460);
  // With the focus here as well, Space also refuses at first, not only Enter.
  stop->setFocus();
}

bool ArchiveDialog::goOn() { return exec() == QDialog::Accepted; }

}  // namespace zatrax::mossui
