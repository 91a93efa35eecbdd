#pragma once
// The contents of a backup archive before it is restored (TESTANDSHOWARCHIVE): its
// entries with sizes and dates; "Продолжить" goes on, "Отказаться" or Esc stops.
#include <QDialog>
#include <vector>

#include "ui/library.h"

namespace zatrax::mossui {

class ArchiveDialog : public QDialog {
  Q_OBJECT
 public:
  ArchiveDialog(const QString& archive, const std::vector<ui::ArchiveEntry>& entries, QWidget* parent = nullptr);
  /// Shows the list modally: true when the user goes on.
  bool goOn();
};

}  // namespace zatrax::mossui
