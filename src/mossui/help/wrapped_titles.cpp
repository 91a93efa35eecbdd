#include "mossui/help/wrapped_titles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

namespace zatrax::mossui {

WrappedTitles::WrappedTitles(QTreeView* view) : QStyledItemDelegate(view), view_(view) {
  view->setWordWrap(true);
  view->setTextElideMode(Qt::ElideNone);
  view->setUniformRowHeights(false);
  view->setItemDelegate(this);
  view->viewport()->installEventFilter(this);
}

QSize WrappedTitles::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  QSize one = QStyledItemDelegate::sizeHint(option, index);
  int depth = 0;
  for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) ++depth;
  // The item's cell starts after the branch marks; the style keeps a margin on each side
  // of the text.
  const int indent = view_->rootIsDecorated() ? (depth + 1) * view_->indentation() : depth * view_->indentation();
  const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
  const int textWidth = view_->viewport()->width() - indent - 2 * margin;
  if (textWidth <= 0) return one;
  QFontMetrics fm(opt.font);
  const QRect wrapped = fm.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, opt.text);
  const int extra = one.height() - fm.height();
  return {std::min(one.width(), view_->viewport()->width() - indent), std::max(one.height(), wrapped.height() + extra)};
}

bool WrappedTitles::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && view_->viewport()->width() != laidOutWidth_) {
    laidOutWidth_ = view_->viewport()->width();
    // Not from inside the resize: the layout may change the scroll bar and resize again.
    QTimer::singleShot(0, view_, [view = view_] { view->doItemsLayout(); });
  }
  return QStyledItemDelegate::eventFilter(watched, event);
}

}  // namespace zatrax::mossui
