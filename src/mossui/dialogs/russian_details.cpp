/*
 * A proxy over QFileSystemModel that replaces the display text of the size and date columns with
 * Russian formatting; other roles, columns and source models pass through unchanged.
 */
#include "mossui/dialogs/russian_details.h"

#include <QFileSystemModel>
#include <QLocale>

namespace zatrax::mossui {

QString RussianDetails::sizeText(qint64 bytes) {
  // Units step by 1024: 1536 bytes give "1,5 кБ".
  return QLocale(QLocale::Russian, QLocale::Russia).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QVariant RussianDetails::data(const QModelIndex& index, int role) const {
  auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
  if (!files || role != Qt::DisplayRole || (index.column() != SizeColumn && index.column() != DateColumn))
    return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  // Folders get an empty cell.
  if (index.column() == SizeColumn) return files->isDir(source) ? QString() : sizeText(files->size(source));
  return QLocale(QLocale::Russian, QLocale::Russia)
      .toString(files->lastModified(source), QStringLiteral("dd.MM.yyyy HH:mm"));
}

}  // namespace zatrax::mossui
