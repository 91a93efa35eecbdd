#pragma once
// The file dialog's details in Russian whatever the system's locale: sizes "120,6 кБ"
// (not "KiB"), dates "04.01.2027 13:42". Qt's file model formats them by the system
// locale, which the program cannot set without changing the C library's numbers too.
#include <QIdentityProxyModel>

namespace zatrax::mossui {

class RussianDetails : public QIdentityProxyModel {
  Q_OBJECT
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  /// The file model's columns: name, size, type, date modified.
  enum { NameColumn, SizeColumn, TypeColumn, DateColumn };

  QVariant data(const QModelIndex& index, int role) const override;

  /// A file's size as the dialog shows it.
  static QString sizeText(qint64 bytes);
};

}  // namespace zatrax::mossui
