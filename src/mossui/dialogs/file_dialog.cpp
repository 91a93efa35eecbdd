#include "mossui/dialogs/file_dialog.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <algorithm>

#include "mossui/dialogs/russian_details.h"
#include "mossui/text.h"

namespace zatrax::mossui {
namespace {

// The "Тип" column in Russian whatever Qt's catalogue holds for it.
class RussianTypes : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return tr8("Папка");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? tr8("Файл") : tr8("Файл ") + suffix.toUpper();
  }
};

// The detail view's header: every column fits its texts, the name column takes the rest.
void fitColumns(QFileDialog& dialog) {
  for (auto* view : dialog.findChildren<QTreeView*>()) {
    QHeaderView* h = view->header();
    h->setStretchLastSection(false);
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

// Qt's own dialog, the same under every desktop, with the program's Russian details.
void setUp(QFileDialog& dialog, QFileIconProvider* types) {
  // Qt's own dialog first: its widgets and model exist from then on.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setIconProvider(types);
  dialog.setProxyModel(new RussianDetails(&dialog));
}

// Shown as wide as its texts; the chosen path, or an empty string when cancelled.
QString shown(QFileDialog& dialog) {
  fitColumns(dialog);
  // The sidebar lists places by their translated names ("Компьютер"); it widens to them.
  if (auto* side = dialog.findChild<QListView*>(QStringLiteral("sidebar")))
    side->setMinimumWidth(side->sizeHintForColumn(0) + 2 * side->frameWidth() + 8);
  dialog.resize(std::max(dialog.sizeHint().width(), 820), std::max(dialog.sizeHint().height(), 480));
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

}  // namespace

QString askFileName(QWidget* parent, FileMode mode, const QString& title, const QString& start, const QString& filter) {
  // Outlives the dialog, whose model asks it from a thread of its own.
  RussianTypes types;
  QFileDialog dialog(parent, title);
  setUp(dialog, &types);
  dialog.setAcceptMode(mode == FileMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(mode == FileMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QFileInfo info(start);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  // A name typed without its extension gets the proposed one.
  if (mode == FileMode::Save && !filter.isEmpty() && !info.suffix().isEmpty()) dialog.setDefaultSuffix(info.suffix());
  if (info.isDir()) {
    dialog.setDirectory(start);
  } else {
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  return shown(dialog);
}

QString askFolder(QWidget* parent, const QString& title, const QString& start) {
  RussianTypes types;
  QFileDialog dialog(parent, title);
  setUp(dialog, &types);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setDirectory(start);
  return shown(dialog);
}

}  // namespace zatrax::mossui
