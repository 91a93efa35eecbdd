/*
 * Sets up a table view without row numbers or scroll bars, whose column widths the user cannot
 * drag, so widths and position are set from code.
 */
#include "mossui/browse/frozen_overlay.h"

#include <QHeaderView>

namespace zatrax::mossui {

FrozenOverlay::FrozenOverlay(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("frozenColumns"));
  setFocusPolicy(Qt::NoFocus);
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Scrolling by item makes the scroll bar's value a row number, not pixels; a view kept in step
  // needs the same mode.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setStyleSheet(QStringLiteral("QTableView { border: none; border-right: 2px solid palette(mid); }"));
}

}  // namespace zatrax::mossui
