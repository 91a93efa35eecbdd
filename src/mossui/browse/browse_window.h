#pragma once
// The browse window (MBROW): the table grid, the hint line, the information panel under
// the rows (refreshed on every row change and after every edit), the additional commands
// as buttons with F-key shortcuts, and the read-only mode. Esc closes it.
//
// Every browse finds and filters its rows (ui::BrowseRows): the search line (Ctrl+F,
// F3, Shift+F3) and the filter form (Ctrl+Shift+F, "Отбор"; "Снять отбор"). A search
// that takes long runs beside the window (BackgroundSearch).
#include <QDialog>
#include <functional>
#include <memory>

#include "ui/browse_rows.h"
#include "ui/library.h"

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace zatrax::mossui {

class BrowseView;
class SearchBar;
class TableModel;

class BrowseWindow : public QDialog, public ui::Browse {
  Q_OBJECT
 public:
  BrowseWindow(ui::Library& lib, platform::Table& table, const ui::BrowseSpec& spec, QWidget* parent = nullptr);
  ~BrowseWindow() override;

  // ui::Browse
  platform::Table& table() override { return table_; }
  void refreshAll() override;
  /// Under a filter: a record of the filter left to show.
  bool hasRecords() override;

  BrowseView* view() const { return view_; }
  TableModel* model() const { return model_; }
  /// The text of the information panel as shown.
  QString panelText() const;

  /// The user's requests, also reachable from tests.
  void runAction(const QModelIndex& index);
  void runCommand(std::size_t i);
  void deleteRow();
  void appendRow();
  /// The search line's text found from the current row: `next` after it (F3, Shift+F3
  /// going back), else at it or after it (as it is typed).
  void findRow(ui::FindDirection direction, bool next);
  /// The filter form; the keys go back to the grid after it.
  void openFilter();
  /// Every row shown again ("Снять отбор", Esc on the empty search line).
  void clearFilter();

  SearchBar* searchBar() const { return search_; }
  const ui::BrowseRows& rows() const { return rows_; }
  /// After the window closed: the rows added under the filter and never typed into go.
  void finish() {
    if (spec_.rowLeft) spec_.rowLeft(*this);
    rows_.dropUntouchedFills();
  }

 private:
  // The window's parts, made once by the constructor, and their wiring.
  void makeHeading(QVBoxLayout* layout);
  void makeGrid();
  QPlainTextEdit* makePanel();
  QHBoxLayout* makeButtonRow();
  void wireKeys();
  void wireGrid();
  void fitToScreen();

  void showRecord(int row);
  /// After the rows shown changed altogether: the grid over them, on the table's record.
  void resetRows();
  void followTable();
  void updatePanel();
  void updateStatus();
  /// Runs a search beside the window; false when it was stopped or failed (told).
  bool searchBeside(const QString& what, const std::function<void(const ui::ScanProgress&)>& work);
  void tell(const QString& message);
  /// Whether the current record may be edited now (told why not, after the editor or
  /// the list would have opened).
  bool mayEdit();
  /// Runs a routine of the program on the current record; a failure becomes a message.
  template <class F>
  void guarded(F&& f);

  ui::Library& lib_;
  platform::Table& table_;
  const ui::BrowseSpec& spec_;
  ui::BrowseRows rows_;
  TableModel* model_;
  SearchBar* search_;
  BrowseView* view_;
  QPlainTextEdit* panel_ = nullptr;
  bool busy_ = false;
};

}  // namespace zatrax::mossui
