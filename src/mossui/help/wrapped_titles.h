#pragma once
// Contents titles that wrap to the pane's width. A tree view asks its delegate for a
// row's height without telling it the column's width, so a word-wrapped title would
// still get one line and be cut; this delegate measures against the pane it sits in,
// and lays the rows out again whenever the pane's width changes.
#include <QStyledItemDelegate>

class QTreeView;

namespace zatrax::mossui {

class WrappedTitles : public QStyledItemDelegate {
 public:
  /// Installs itself on `view` (which owns it).
  explicit WrappedTitles(QTreeView* view);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeView* view_;
  int laidOutWidth_ = -1;
};

}  // namespace zatrax::mossui
