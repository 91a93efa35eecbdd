#pragma once
#include <functional>
// The grid of the browse: keyboard-first (Enter or F4 runs a cell's action or edits it,
// Del deletes the row, Ins or Down on the last row adds one; a character typed in a
// code column opens its list), with the first columns frozen in place when asked.
#include <QTableView>

namespace zatrax::mossui {

class FrozenOverlay;
class TableModel;

class BrowseView : public QTableView {
  Q_OBJECT
 public:
  BrowseView(TableModel* model, int frozenColumns, QWidget* parent = nullptr);
  int frozenColumns() const { return frozen_; }
  FrozenOverlay* overlay() const { return overlay_; }
  /// Sizes column c to `chars` characters of the view's font, or to its heading when
  /// that is wider.
  void setColumnChars(int c, int chars);
  /// Narrows the columns wider than their content so that all of them take at most
  /// `available` pixels where that can be done, breaking their headings into more lines.
  void fitColumns(int available);
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  /// Typing never searches for a row (see keyPressEvent).
  void keyboardSearch(const QString& search) override;
  /// A printable character typed without Ctrl, Alt or Meta.
  static bool isTyping(const QKeyEvent* event);
  /// Asked before a cell's editor opens; false keeps it closed.
  void setEditGate(std::function<bool(const QModelIndex&)> gate) { editGate_ = std::move(gate); }

 signals:
  /// Enter, F4 or a double click on a cell whose column has an action.
  void actionRequested(const QModelIndex& index);
  void deleteRequested();
  /// Ins (byInsert) or Down on the last row.
  void appendRequested(bool byInsert);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  void activate(const QModelIndex& index);
  void updateOverlay();
  int frozenWidth() const;

  TableModel* model_;
  int frozen_;
  FrozenOverlay* overlay_ = nullptr;
  int headerMinimum_ = 0;
  std::function<bool(const QModelIndex&)> editGate_;
};

}  // namespace zatrax::mossui
