#pragma once
// A list too long to read whole ("Журнал изменений"): the view asks the program for the
// rows it shows, Enter opens the current one, each command has its key and its button;
// Esc closes it.
#include <QAbstractListModel>
#include <QDialog>

#include "ui/library.h"

class QLabel;
class QListView;

namespace zatrax::mossui {

class LongListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit LongListModel(const ui::LongListSpec& spec, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  /// Asks for the count again and drops every row shown (after a command).
  void reload();

 private:
  const ui::LongListSpec& spec_;
  int count_ = 0;
};

class LongListDialog : public QDialog {
  Q_OBJECT
 public:
  LongListDialog(const ui::LongListSpec& spec, QWidget* parent = nullptr);
  QListView* view() const { return view_; }
  QLabel* status() const { return status_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void run(const ui::ListCommand& command);
  void openCurrent();
  void showStatus();
  std::size_t currentRow() const;

  const ui::LongListSpec& spec_;
  LongListModel* model_;
  QListView* view_;
  QLabel* status_;
};

}  // namespace zatrax::mossui
