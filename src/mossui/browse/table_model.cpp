/*
 * Serves cells to Qt views from cached text and sends edits back through the browse rules. data()
 * asks the cache, which calls load() for a missing chunk; setData() moves the table to the row's
 * record, writes, then drops the cached copy. The table's current record is shared with the
 * routines, so load() puts it back, while seek() moves it on purpose. rows_ is the count the views
 * have been told, and it can lag behind shown_ until refresh() or reset() runs.
 */
#include "mossui/browse/table_model.h"

#include <cstdlib>

#include "mossui/text.h"
#include "ui/browse_rules.h"

namespace zatrax::mossui {

TableModel::TableModel(platform::Table& table, const ui::BrowseSpec& spec, const ui::BrowseRows& rows,
                       QObject* parent)
    : QAbstractTableModel(parent), table_(table), spec_(spec), shown_(rows),
      cache_([this](std::size_t first, std::size_t count, std::vector<RowCache::Row>& out) {
        load(first, count, out);
      }) {
  for (const auto& c : spec_.columns) fields_.push_back(table_.field(c.field));
  rows_ = static_cast<int>(shown_.rowCount());
  cache_.setRowCount(static_cast<std::size_t>(rows_));
}

void TableModel::load(std::size_t first, std::size_t count, std::vector<RowCache::Row>& out) const {
  // Reading moves the table; the routines rely on it standing on the current record.
  std::uint32_t keep = table_.recNo();
  // The end-of-table state is kept apart from the record number, because the way back differs:
  // past the last record instead of to a number.
  bool keepEof = table_.eof();
  for (std::size_t i = 0; i < count; ++i) {
    // A routine may have taken rows away before the model has heard of it.
    const std::size_t at = first + i;
    // A row that is gone is aimed one past the last record, where the eof() test below leaves its
    // cells empty. The live count is asked here, not rows_.
    table_.goTo(at < shown_.rowCount() ? shown_.recordOf(at) : table_.recCount() + 1);
    RowCache::Row& row = out[i];
    row.clear();
    // Text is converted before it is cached, since data() decodes it with fromStdString(), which
    // expects UTF-8. A column without a field still gets an empty string, so positions in the row
    // match the columns.
    for (int f : fields_) row.push_back(f >= 0 && !table_.eof() ? platform::fromCp866(table_.displayText(f)) : std::string());
  }
  table_.goTo(keepEof ? table_.recCount() + 1 : keep);
}

int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(spec_.columns.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  int f = fields_[static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      const auto& row = cache_.row(static_cast<std::size_t>(index.row()));
      auto c = static_cast<std::size_t>(index.column());
      return c < row.size() ? QString::fromStdString(row[c]) : QString();
    }
    case Qt::TextAlignmentRole: {
      bool number = f >= 0 && (table_.layout()[static_cast<std::size_t>(f)].type == 'N' ||
                               table_.layout()[static_cast<std::size_t>(f)].type == 'F');
      return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default: return {};
  }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  if (section < 0 || section >= columnCount()) return {};
  if (role == Qt::ToolTipRole) return toQ(column(section).header);
  if (role == Qt::DisplayRole) {
    const auto c = static_cast<std::size_t>(section);
    // A heading set by the view wins; an empty one falls back to the two-line break.
    if (c < headings_.size() && !headings_[c].isEmpty()) return headings_[c];
    return wrappedHeader(heading(section), displayChars(section));
  }
  return {};
}

QString TableModel::heading(int c) const { return toQ(column(c).header); }

void TableModel::setHeading(int c, const QString& text) {
  if (c < 0 || c >= columnCount()) return;
  headings_.resize(static_cast<std::size_t>(columnCount()));
  headings_[static_cast<std::size_t>(c)] = text;
  emit headerDataChanged(Qt::Horizontal, c, c);
}

int TableModel::contentChars(int c) const {
  const int f = fields_[static_cast<std::size_t>(c)];
  if (f < 0) return displayChars(c);
  // The smaller of the display width and the field length, but at least 2: a width of 12 over a
  // field of 8 gives 8, and a field of 1 gives 2.
  return std::max(std::min(displayChars(c), static_cast<int>(table_.layout()[static_cast<std::size_t>(f)].length)), 2);
}

int TableModel::displayChars(int c) const {
  int chars = column(c).width;
  // A code is never cut short: a text column is at least as wide as its field.
  int f = fields_[static_cast<std::size_t>(c)];
  if (f >= 0 && table_.layout()[static_cast<std::size_t>(f)].type == 'C')
    chars = std::max(chars, table_.layout()[static_cast<std::size_t>(f)].length);
  return std::max(chars, 2);
}

QString TableModel::wrappedHeader(const QString& header, int chars) {
  if (header.size() <= chars) return header;
  // Break at the blank nearest the middle, so a long heading takes two short lines.
  int best = -1;
  // The strict comparison keeps the earlier blank on a tie. "Номер счета дебет" has 17 characters,
  // so the middle is 8; the blanks at 5 and 11 are both 3 away, and the break falls after "Номер".
  for (int i = 0; i < header.size(); ++i)
    if (header.at(i) == QLatin1Char(' ') && (best < 0 || std::abs(i - header.size() / 2) < std::abs(best - header.size() / 2)))
      best = i;
  if (best < 0) return header;
  return header.left(best) + QLatin1Char('\n') + header.mid(best + 1);
}

bool TableModel::directlyEditable(int c) const {
  if (c < 0 || c >= columnCount() || spec_.readOnly) return false;
  const auto& col = column(c);
  // A column with an action of its own is not typed into, and one without a field has nowhere to
  // write.
  return !col.edit && col.directEdit && fields_[static_cast<std::size_t>(c)] >= 0;
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (directlyEditable(index.column())) f |= Qt::ItemIsEditable;
  return f;
}

// A row outside the rows shown leaves the table where it stands.
void TableModel::seek(int row) const {
  if (row >= 0 && row < static_cast<int>(shown_.rowCount())) table_.goTo(shown_.recordOf(static_cast<std::size_t>(row)));
}

// The table must stand on the row's record before the rules run, as they write to the current one.
// Both a returned refusal and an exception end in `refused` and false, so neither reaches the view
// as a throw.
bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  seek(index.row());
  std::optional<platform::Text> refusal;
  try {
    refusal = ui::typeIntoCell(table_, spec_, column(index.column()).field, fromQ(value.toString()));
  } catch (const platform::DbfError& e) {
    // Kept before `refused` is emitted, so a slot on that signal can already take it.
    journalRefusal_ = e;
    refusal = platform::Text(e.what());
  } catch (const std::exception& e) {
    refusal = platform::Text(e.what());
  }
  if (refusal) {
    emit refused(toQ(*refusal));
    return false;
  }
  // The cached row is dropped before `written` goes out, so its listeners read the new value.
  refreshRow(index.row());
  emit written(index.row());
  return true;
}

void TableModel::refreshRow(int row) {
  cache_.invalidateRow(static_cast<std::size_t>(row));
  // The whole row is announced, not just the typed cell, so other cells that changed are repainted
  // too.
  emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
}

void TableModel::reset() {
  beginResetModel();
  rows_ = static_cast<int>(shown_.rowCount());
  cache_.setRowCount(static_cast<std::size_t>(rows_));
  // Must come before endResetModel(), when views start reading again.
  cache_.invalidate();
  endResetModel();
}

// Growth or shrinkage is reported at the end of the list, wherever it really happened: from 10
// rows to 12, rows 10 and 11 are inserted. The final dataChanged over all rows then corrects any
// that shifted. Unlike reset(), this lets views keep their selection and current cell.
void TableModel::refresh() {
  int now = static_cast<int>(shown_.rowCount());
  if (now > rows_) {
    beginInsertRows({}, rows_, now - 1);
    // rows_ may change only between the begin and end calls, because Qt checks rowCount() against
    // the announced range.
    rows_ = now;
    cache_.setRowCount(static_cast<std::size_t>(rows_));
    endInsertRows();
  } else if (now < rows_) {
    beginRemoveRows({}, now, rows_ - 1);
    rows_ = now;
    cache_.setRowCount(static_cast<std::size_t>(rows_));
    endRemoveRows();
  }
  cache_.invalidate();
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

}  // namespace zatrax::mossui
