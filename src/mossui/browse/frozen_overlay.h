#pragma once
// The leading columns of the browse drawn over the scrolling view, so they stay in place
// while the other columns scroll sideways. It shares the model and the selection of the
// view under it and takes no keyboard focus of its own.
#include <QTableView>

namespace zatrax::mossui {

class FrozenOverlay : public QTableView {
  Q_OBJECT
 public:
  explicit FrozenOverlay(QWidget* parent);
  /// Opens the cell editor here, where the frozen cell is visible.
  bool editHere(const QModelIndex& index, EditTrigger trigger, QEvent* event) { return edit(index, trigger, event); }
};

}  // namespace zatrax::mossui
