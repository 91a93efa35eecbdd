#pragma once
// The one table model of the browse: the columns of a BrowseSpec over the open table,
// each row a record (row r is record r + 1, or under a filter the r-th record it
// keeps: ui::BrowseRows), read through a RowCache. Typed values go
// through the browse rules, which refuse what does not fit; a refusal is reported by the
// signal `refused` and nothing is written.
#include <QAbstractTableModel>
#include <optional>
#include <utility>
#include <vector>

#include "mossui/browse/row_cache.h"
#include "ui/browse_rows.h"
#include "ui/library.h"

namespace zatrax::mossui {

class TableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TableModel(platform::Table& table, const ui::BrowseSpec& spec, const ui::BrowseRows& rows,
             QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  /// After the table changed behind the model: rows added or gone, cells rewritten.
  void refresh();
  /// After the rows shown changed altogether (a filter set or taken off).
  void reset();
  /// Rereads one row (after an action wrote into it).
  void refreshRow(int row);

  const ui::BrowseColumn& column(int c) const { return spec_.columns[static_cast<std::size_t>(c)]; }
  /// The width of column c in characters: its given width, never less than a text
  /// field's length.
  int displayChars(int c) const;
  /// A heading longer than its column, broken into two lines at a blank.
  static QString wrappedHeader(const QString& header, int chars);
  /// The heading as given, on one line.
  QString heading(int c) const;
  /// Shows column c's heading as `text` (broken into lines by the view that fits it).
  void setHeading(int c, const QString& text);
  /// The characters column c's content needs: a field's whole length, so that neither a
  /// code nor an amount is ever cut; the given width where there is no field.
  int contentChars(int c) const;
  /// True when the cell is typed into directly (no action, direct editing on, writable).
  bool directlyEditable(int c) const;
  /// Moves the table to the record of `row` (the record the routines act on).
  void seek(int row) const;
  platform::Table& table() const { return table_; }
  /// The journal's failure behind the last `refused`, for the library's way out (taken
  /// once); none when the value itself was refused.
  std::optional<platform::DbfError> takeJournalRefusal() { return std::exchange(journalRefusal_, std::nullopt); }

 signals:
  void refused(const QString& message);
  void written(int row);

 private:
  void load(std::size_t first, std::size_t count, std::vector<RowCache::Row>& out) const;

  platform::Table& table_;
  const ui::BrowseSpec& spec_;
  const ui::BrowseRows& shown_;
  std::vector<int> fields_;  // field index per column, -1 when the table lacks it
  std::vector<QString> headings_;  // headings set by the view; empty: the given one
  mutable RowCache cache_;
  int rows_ = 0;
  std::optional<platform::DbfError> journalRefusal_;
};

}  // namespace zatrax::mossui
