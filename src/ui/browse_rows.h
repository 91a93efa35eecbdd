#pragma once
// The rows a browse shows and the searches over them, the same in the Qt browse and
// the scripted one: every record of the table in order, or under a filter the records
// it keeps and the rows added under it; the search line's next and previous match,
// going round the end once; the filter's status line with its totals.
//
// Without a filter nothing is read but the rows on screen. The searches read the
// table's file beside the open table (platform::RecordChunks): find() and select()
// only read, so they may run on a thread of their own while the window keeps
// answering, and the caller applies what they found (show()).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <optional>
#include <vector>

#include "platform/dbf_table.h"
#include "ui/fill_watch.h"
#include "ui/library.h"
#include "ui/row_filter.h"

namespace zatrax::ui {

/// Called between blocks of a long search with how many rows it has looked at, of how
/// many; false stops the search.
using ScanProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

enum class FindDirection { Forward, Backward };

struct FindResult {
  enum class Outcome { Found, Wrapped, NotFound, Stopped };
  Outcome outcome = Outcome::NotFound;
  std::uint32_t record = 0;  ///< the record found (Found, Wrapped)
};

/// What the browse says about a search: "Поиск продолжен с начала" (or "с конца" going
/// back) when it went round the end, "Не найдено", "Поиск прерван"; empty when found.
Text findNote(const FindResult& result, FindDirection direction);

/// The records a filter keeps, ascending, and the totals of the amount columns.
struct Selection {
  std::vector<std::uint32_t> records;
  std::vector<std::int64_t> totals;
  std::vector<std::uint32_t> blanks;  ///< the table's rows that hold nothing, ascending
};

class BrowseRows {
 public:
  BrowseRows(platform::Table& table, const BrowseSpec& spec);
  ~BrowseRows();
  BrowseRows(const BrowseRows&) = delete;
  BrowseRows& operator=(const BrowseRows&) = delete;

  bool filtered() const { return filter_.has_value(); }
  /// The filter shown (nullptr without one).
  const RowFilter* filter() const { return filter_ ? &*filter_ : nullptr; }
  std::size_t rowCount() const;
  /// The record in row `row` (rows from 0).
  std::uint32_t recordOf(std::size_t row) const;
  /// The row of record `recno`, else of the nearest shown record before it, else the
  /// first row (0 also for an empty browse).
  std::size_t rowAtOrBefore(std::uint32_t recno) const;
  bool shows(std::uint32_t recno) const;

  /// The first row after record `from` (Forward) or before it (Backward) that holds
  /// `typed`, `from` itself included when `fromIncluded`; after the last row the
  /// search goes on from the first (the first row: from the last) up to `from`.
  FindResult find(const Text& typed, std::uint32_t from, bool fromIncluded, FindDirection direction,
                  const ScanProgress& progress = {}) const;

  /// The records of the whole table that `filter` keeps; nullopt when stopped.
  std::optional<Selection> select(const RowFilter& filter, const ScanProgress& progress = {}) const;
  /// Shows the selection made by `filter` from now on.
  void show(RowFilter filter, Selection selection);
  /// Shows every record again.
  void showAll();
  /// Under a filter, moves the table to a shown record: it stays where it is when that
  /// is shown, else goes to the nearest shown record before it, else to the first row,
  /// or past the end when no row is shown. Without a filter it leaves the table alone.
  void keepCurrentShown();

  /// The status line under a filter: "Отобрано: N из M, сумма: S" with the total of
  /// every amount column of the rows shown ("Ассигнования (ЛБО) S; ..." when there are
  /// several); empty without a filter. N and M count records: rows that hold nothing
  /// (an entry run's blank rows) are not counted.
  Text status();

  /// Around every routine that may change the table (a column's action, a command, a
  /// deletion, an added row): the rows shown follow what it did. A deleted record leaves
  /// them, records added join them, and the totals are counted again. afterChange()
  /// alone after a value typed into the current row.
  void beforeChange();
  void afterChange();
  /// After a blank row was appended and made current: writes into it the values the
  /// filter fixes.
  void fillNewRow();
  /// When the browse closes: deletes the rows that still hold nothing but the values the
  /// filter gave them. They are blank rows to the user, never records of their own.
  void dropUntouchedFills();

 private:
  struct Walk;
  template <class RecordAt, class Block, class Visit>
  std::optional<std::int64_t> walk(Walk& w, RecordAt recordAt, std::int64_t first, std::int64_t last, Block&& block,
                                   Visit&& visit) const;
  std::vector<std::int64_t> totalsOf(const std::vector<std::uint32_t>& records) const;
  /// Those of `rows` that still hold nothing.
  std::vector<std::uint32_t> stillBlank(const std::vector<std::uint32_t>& rows) const;
  static void followRemoval(std::vector<std::uint32_t>& rows, std::uint32_t removed);
  void followFills(std::uint32_t now);

  platform::Table& table_;
  const BrowseSpec& spec_;
  std::vector<int> amountFields_;  // the amount columns' fields, in column order
  std::vector<Text> amountHeaders_;
  std::optional<RowFilter> filter_;
  std::vector<std::uint32_t> records_;  // under a filter: the records shown, ascending
  std::vector<std::int64_t> totals_;
  bool totalsStale_ = false;
  std::vector<std::uint32_t> blanks_;  // under a filter: rows that held nothing, ascending
  bool blanksStale_ = false;           // a change since: some may hold something now
  std::map<std::uint32_t, std::string> filled_;  // rows added under the filter, as filled
  FillWatch fillWatch_{filled_};                  // keeps the filter's values out of the journal
  std::uint32_t countBefore_ = 0;
  std::uint32_t currentBefore_ = 0;
};

}  // namespace zatrax::ui
