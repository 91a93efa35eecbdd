#pragma once
// The browse window (MBROW): the table grid, the hint line, the information panel under
// the rows (refreshed on every row change and after every edit), the additional commands
// as buttons with F-key shortcuts, and the read-only mode. Esc closes it.
#include <QDialog>
#include <memory>

#include "ui/library.h"

class QLabel;
class QPlainTextEdit;

namespace zatrax::mossui {

class BrowseView;
class TableModel;

class BrowseWindow : public QDialog, public ui::Browse {
  Q_OBJECT
 public:
  BrowseWindow(ui::Library& lib, platform::Table& table, const ui::BrowseSpec& spec, QWidget* parent = nullptr);
  ~BrowseWindow() override;

  // ui::Browse
  platform::Table& table() override { return table_; }
  void refreshAll() override;
  bool hasRecords() override { return table_.recCount() > 0; }

  BrowseView* view() const { return view_; }
  TableModel* model() const { return model_; }
  /// The text of the information panel as shown.
  QString panelText() const;

  /// The user's requests, also reachable from tests.
  void runAction(const QModelIndex& index);
  void runCommand(std::size_t i);
  void deleteRow();
  void appendRow();

 private:
  void showRecord(int row);
  void followTable();
  void updatePanel();
  void tell(const QString& message);
  /// Runs a routine of the program on the current record; a failure becomes a message.
  template <class F>
  void guarded(F&& f);

  ui::Library& lib_;
  platform::Table& table_;
  const ui::BrowseSpec& spec_;
  TableModel* model_;
  BrowseView* view_;
  QPlainTextEdit* panel_ = nullptr;
  bool busy_ = false;
};

}  // namespace zatrax::mossui
