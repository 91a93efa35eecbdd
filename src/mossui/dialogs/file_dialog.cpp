#include "mossui/dialogs/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <algorithm>

namespace zatrax::mossui {
namespace {

// The detail view's header: every column fits its texts, the name column takes the rest.
void fitColumns(QFileDialog& dialog) {
  for (auto* view : dialog.findChildren<QTreeView*>()) {
    QHeaderView* h = view->header();
    h->setStretchLastSection(false);
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

}  // namespace

QString askFileName(QWidget* parent, FileMode mode, const QString& title, const QString& start, const QString& filter) {
  QFileDialog dialog(parent, title);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(mode == FileMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(mode == FileMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  QFileInfo info(start);
  if (info.isDir()) {
    dialog.setDirectory(start);
  } else {
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  fitColumns(dialog);
  if (auto* side = dialog.findChild<QListView*>(QStringLiteral("sidebar")))
    side->setMinimumWidth(side->sizeHintForColumn(0) + 2 * side->frameWidth() + 8);
  // The sidebar lists places by their translated names ("Компьютер"); it widens to them.
  dialog.resize(std::max(dialog.sizeHint().width(), 820), std::max(dialog.sizeHint().height(), 480));
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

}  // namespace zatrax::mossui
