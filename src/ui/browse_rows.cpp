/*
 * Maps the rows of a browse to record numbers and answers searches, totals and the status line
 * from that. Without a filter a row is its record number less one; under one the ascending list
 * records_ gives the mapping, and the binary searches rely on its order. Everything that scans
 * goes through walk(), chunk by chunk. A caller hands the result of select() to show(), then puts
 * beforeChange() and afterChange() around changes: they patch the lists and leave the recount to
 * status(). Rows written by fillNewRow() are tracked apart until dropUntouchedFills().
 */
#include "ui/browse_rows.h"

#include <algorithm>

#include "platform/money.h"
#include "platform/number_reader.h"
#include "platform/record_chunks.h"
#include "ui/browse_rules.h"
#include "ui/record_find.h"
#include "ui/number_text.h"

using namespace zatrax::platform;

namespace zatrax::ui {

Text findNote(const FindResult& result, FindDirection direction) {
  switch (result.outcome) {
    case FindResult::Outcome::Found: return Text();
    case FindResult::Outcome::Wrapped:
      return direction == FindDirection::Forward ? ru("Поиск продолжен с начала") : ru("Поиск продолжен с конца");
    case FindResult::Outcome::NotFound: return ru("Не найдено");
    case FindResult::Outcome::Stopped: return ru("Поиск прерван");
  }
  return Text();
}

// Columns whose field is missing or is no amount get no total. A field shown by two columns is
// summed once, under the first heading. Index i means the same column in both vectors and in the
// totals.
BrowseRows::BrowseRows(Table& table, const BrowseSpec& spec)
    : table_(table), spec_(spec), countBefore_(table.recCount()) {
  for (const auto& c : spec.columns) {
    const int f = table.field(c.field);
    if (f < 0 || cellKind(table.layout()[static_cast<std::size_t>(f)]) != CellKind::Amount) continue;
    if (std::find(amountFields_.begin(), amountFields_.end(), f) != amountFields_.end()) continue;
    amountFields_.push_back(f);
    amountHeaders_.push_back(trim(c.header));
  }
}

std::size_t BrowseRows::rowCount() const { return filter_ ? records_.size() : table_.recCount(); }

std::uint32_t BrowseRows::recordOf(std::size_t row) const {
  return filter_ ? records_[row] : static_cast<std::uint32_t>(row + 1);
}

// Under a filter upper_bound finds the first shown record past recno, and the row before it is the
// answer: with records 2, 5 and 9 shown, recno 6 points at 9, row 2, and gives row 1, record 5.
// Without a filter a number past the end gives the last row.
std::size_t BrowseRows::rowAtOrBefore(std::uint32_t recno) const {
  const std::size_t n = rowCount();
  if (n == 0 || recno <= 1) return 0;
  if (!filter_) return std::min<std::size_t>(recno, n) - 1;
  auto it = std::upper_bound(records_.begin(), records_.end(), recno);
  return it == records_.begin() ? 0 : static_cast<std::size_t>(it - records_.begin()) - 1;
}

bool BrowseRows::shows(std::uint32_t recno) const {
  if (!filter_) return recno >= 1 && recno <= table_.recCount();
  return std::binary_search(records_.begin(), records_.end(), recno);
}

namespace {
void noBlock(const char*, std::uint32_t) {}

// A row nothing was typed into: no text, no number other than zero.
bool holdsNothing(const Layout& layout, const RecordView& r) {
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const std::string_view v = r.raw(static_cast<int>(i));
    // Zeros, blanks, signs and points in a numeric field all pass, so 0.00 counts as nothing,
    // while in another field even a 0 is content.
    const bool numeric = layout[i].type == 'N' || layout[i].type == 'F';
    for (char c : v)
      if (numeric ? (c >= '1' && c <= '9') : c != ' ') return false;
  }
  return true;
}
}  // namespace

// How far a search has got, for its progress line.
struct BrowseRows::Walk {
  RecordChunks chunks;
  ScanProgress progress;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  bool stopped = false;
};

// Visits the rows from `first` to `last` (either way round), reading their records a
// chunk at a time and handing each chunk to `block` first (its bytes, how many records);
// visit gets the row, its record's bytes and the record's place in the chunk. The first
// row whose visit returns true, nullopt when none does or the walk was stopped.
template <class RecordAt, class Block, class Visit>
std::optional<std::int64_t> BrowseRows::walk(Walk& w, RecordAt recordAt, std::int64_t first, std::int64_t last,
                                             Block&& block, Visit&& visit) const {
  const std::size_t recLen = w.chunks.recordLength();
  const std::int64_t step = first <= last ? 1 : -1;
  // Each round reads one chunk, and only the inner loop advances the row. The chunk includes the
  // current row's record, so every round gets at least one row further.
  for (std::int64_t row = first; step > 0 ? row <= last : row >= last;) {
    const std::uint32_t rec = recordAt(row);
    const std::uint32_t end = recordAt(last);
    std::uint32_t low, count;
    if (step > 0) {
      // A chunk covers consecutive records, hidden ones too, and goes no further than the last
      // row's record. With 100 to a chunk and records 3, 5 and 900 shown, the first read takes 3
      // to 102 and the second only 900.
      low = rec;
      count = std::min(w.chunks.perChunk(), end - rec + 1);
    } else {
      // Going back, the chunk ends at rec: from 900 down to 3 it is 801 to 900. Taking the smaller
      // distance before subtracting keeps the unsigned number from falling below end.
      low = rec - std::min(w.chunks.perChunk() - 1, rec - end);
      count = rec - low + 1;
    }
    const char* base = w.chunks.read(low, count);
    block(base, count);
    const std::int64_t started = row;
    for (; step > 0 ? row <= last : row >= last; row += step) {
      const std::uint32_t r = recordAt(row);
      if (r < low || r >= low + count) break;
      if (visit(row, base + static_cast<std::size_t>(r - low) * recLen, r - low)) return row;
    }
    // A match returns before this point, so its chunk is not reported. A false answer stops the
    // walk even after the last chunk.
    w.done += static_cast<std::uint64_t>(step > 0 ? row - started : started - row);
    if (w.progress && !w.progress(w.done, w.total)) {
      w.stopped = true;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

FindResult BrowseRows::find(const Text& typed, std::uint32_t from, bool fromIncluded, FindDirection direction,
                            const ScanProgress& progress) const {
  const auto n = static_cast<std::int64_t>(rowCount());
  RecordFind what(table_.layout(), table_.recordLength(), spec_, typed);
  if (n == 0 || what.empty()) return {};
  // The row the search starts from and the row it goes round to.
  std::int64_t start;
  if (direction == FindDirection::Forward) {
    const std::uint32_t first = fromIncluded ? from : from + 1;
    // Row n means that nothing lies after from: the first pass is then skipped and the second one
    // covers all the rows.
    start = filter_ ? std::lower_bound(records_.begin(), records_.end(), first) - records_.begin()
                    : std::clamp<std::int64_t>(std::int64_t{first} - 1, 0, n);
  } else {
    if (!fromIncluded && from == 0) from = 1;  // nothing comes before the first record
    const std::uint32_t last = fromIncluded ? from : from - 1;
    start = filter_ ? (std::upper_bound(records_.begin(), records_.end(), last) - records_.begin()) - 1
                    : std::min<std::int64_t>(std::int64_t{last} - 1, n - 1);
  }
  Walk w{RecordChunks(table_), progress};
  w.total = static_cast<std::uint64_t>(n);
  auto recordAt = [this](std::int64_t row) { return recordOf(static_cast<std::size_t>(row)); };
  // Every record of a chunk is looked at before its rows are visited.
  std::vector<std::uint8_t> hits(w.chunks.perChunk());
  auto scan = [&](const char* base, std::uint32_t count) {
    std::fill_n(hits.begin(), count, std::uint8_t{0});
    what.mark(base, count, hits.data());
  };
  auto holds = [&](std::int64_t, const char*, std::uint32_t at) { return hits[at] != 0; };
  const bool forward = direction == FindDirection::Forward;
  std::optional<std::int64_t> row;
  if (forward ? start < n : start >= 0) row = forward ? walk(w, recordAt, start, n - 1, scan, holds) : walk(w, recordAt, start, 0, scan, holds);
  if (row) return {FindResult::Outcome::Found, recordOf(static_cast<std::size_t>(*row))};
  if (w.stopped) return {FindResult::Outcome::Stopped, 0};
  // Round the end once, up to the row it started from.
  if (forward ? start > 0 : start < n - 1)
    row = forward ? walk(w, recordAt, 0, start - 1, scan, holds) : walk(w, recordAt, n - 1, start + 1, scan, holds);
  // A shown from that was not included is the last row of this pass, so a sole match on it counts
  // as Wrapped. With 3 rows, going forward from 3, it covers rows 0 to 2.
  if (row) return {FindResult::Outcome::Wrapped, recordOf(static_cast<std::size_t>(*row))};
  if (w.stopped) return {FindResult::Outcome::Stopped, 0};
  return {};
}

std::optional<Selection> BrowseRows::select(const RowFilter& filter, const ScanProgress& progress) const {
  Selection s;
  s.totals.assign(amountFields_.size(), 0);
  const std::uint32_t n = table_.recCount();
  // walk() must not get an empty range: last would be -1, which it takes for a walk backwards from
  // row 0, reading a record that does not exist.
  if (n == 0) return s;
  // Room for every record at once: growing by copies would touch twice the memory, and
  // fresh pages are what a filter keeping most rows spends its time on. Pages a filter
  // does not fill are never touched.
  s.records.reserve(n);
  std::vector<NumberReader> readers;
  // Each reader scales to its own field's decimals, so the sums are whole numbers: 12.50 with two
  // decimals adds 1250. status() formats them with the same decimals.
  for (int f : amountFields_) readers.emplace_back(table_.layout(), f, table_.layout()[static_cast<std::size_t>(f)].decimals);
  const Layout& layout = table_.layout();
  Walk w{RecordChunks(table_), progress};
  w.total = n;
  // The whole table is walked, whatever filter is shown now. The visitor returns false throughout,
  // as true would end the walk there.
  walk(w, [](std::int64_t row) { return static_cast<std::uint32_t>(row + 1); }, 0, std::int64_t{n} - 1, noBlock,
       [&](std::int64_t row, const char* record, std::uint32_t) {
         const RecordView r(layout, record);
         // Blanks are gathered before the filter is asked, since status() takes them off the
         // table's count whether they are kept or not. A record marked deleted is not among them.
         if (*record != '*' && holdsNothing(layout, r)) s.blanks.push_back(static_cast<std::uint32_t>(row + 1));
         if (!filter(record)) return false;
         s.records.push_back(static_cast<std::uint32_t>(row + 1));
         for (std::size_t i = 0; i < readers.size(); ++i) s.totals[i] += readers[i].read(r);
         return false;
       });
  if (w.stopped) return std::nullopt;
  return s;
}

std::vector<std::int64_t> BrowseRows::totalsOf(const std::vector<std::uint32_t>& records) const {
  std::vector<std::int64_t> totals(amountFields_.size(), 0);
  if (records.empty() || amountFields_.empty()) return totals;
  std::vector<NumberReader> readers;
  for (int f : amountFields_) readers.emplace_back(table_.layout(), f, table_.layout()[static_cast<std::size_t>(f)].decimals);
  const Layout& layout = table_.layout();
  Walk w{RecordChunks(table_), nullptr};
  walk(w, [&](std::int64_t row) { return records[static_cast<std::size_t>(row)]; }, 0,
       static_cast<std::int64_t>(records.size()) - 1, noBlock, [&](std::int64_t, const char* record, std::uint32_t) {
         const RecordView r(layout, record);
         for (std::size_t i = 0; i < readers.size(); ++i) totals[i] += readers[i].read(r);
         return false;
       });
  return totals;
}

std::vector<std::uint32_t> BrowseRows::stillBlank(const std::vector<std::uint32_t>& rows) const {
  std::vector<std::uint32_t> out;
  const std::uint32_t count = table_.recCount();
  std::vector<std::uint32_t> inTable;
  for (std::uint32_t r : rows)
    if (r >= 1 && r <= count) inTable.push_back(r);
  if (inTable.empty()) return out;
  const Layout& layout = table_.layout();
  Walk w{RecordChunks(table_), nullptr};
  walk(w, [&](std::int64_t row) { return inTable[static_cast<std::size_t>(row)]; }, 0,
       static_cast<std::int64_t>(inTable.size()) - 1, noBlock, [&](std::int64_t row, const char* record, std::uint32_t) {
         if (*record != '*' && holdsNothing(layout, RecordView(layout, record)))
           out.push_back(inTable[static_cast<std::size_t>(row)]);
         return false;
       });
  return out;
}

// Needs an ascending list and leaves one. Removing 5 from 2, 5, 9 gives 2, 8; removing 4, which is
// not listed, gives 2, 4, 8.
void BrowseRows::followRemoval(std::vector<std::uint32_t>& rows, std::uint32_t removed) {
  auto it = std::lower_bound(rows.begin(), rows.end(), removed);
  if (it != rows.end() && *it == removed) it = rows.erase(it);
  for (; it != rows.end(); ++it) --*it;
}

// The selection must come from this same filter, as that is not checked here. filled_ is left
// alone, so rows filled under an earlier filter are still followed.
void BrowseRows::show(RowFilter filter, Selection selection) {
  filter_ = std::move(filter);
  records_ = std::move(selection.records);
  totals_ = std::move(selection.totals);
  blanks_ = std::move(selection.blanks);
  blanksStale_ = false;
  totalsStale_ = false;
  countBefore_ = table_.recCount();
  keepCurrentShown();
}

void BrowseRows::showAll() {
  filter_.reset();
  records_.clear();
  totals_.clear();
  blanks_.clear();
  keepCurrentShown();
}

void BrowseRows::keepCurrentShown() {
  if (!filter_) return;
  if (records_.empty()) {
    table_.goTo(table_.recCount() + 1);
    return;
  }
  const std::uint32_t current = table_.eof() ? table_.recCount() + 1 : table_.recNo();
  if (!shows(current)) table_.goTo(recordOf(rowAtOrBefore(current)));
}

// Recounting waits until the line is asked for, so several changes in a row cost one pass over the
// records for the totals.
Text BrowseRows::status() {
  if (!filter_) return Text();
  if (totalsStale_) {
    totals_ = totalsOf(records_);
    totalsStale_ = false;
  }
  if (blanksStale_) {
    blanks_ = stillBlank(blanks_);
    blanksStale_ = false;
  }
  std::size_t blankShown = 0;
  // Blank rows come off both figures: with 100 records, 4 of them blank, and 30 shown, 2 of them
  // blank, the line reads 28 of 96.
  for (std::uint32_t r : blanks_) blankShown += std::binary_search(records_.begin(), records_.end(), r) ? 1 : 0;
  const std::size_t records = table_.recCount() > blanks_.size() ? table_.recCount() - blanks_.size() : 0;
  Text s = ru("Отобрано: ") + countText(records_.size() - blankShown) + ru(" из ") +
           countText(records);
  for (std::size_t i = 0; i < amountFields_.size(); ++i) {
    const int decimals = table_.layout()[static_cast<std::size_t>(amountFields_[i])].decimals;
    const Text amount = groupThousands(formatDecimal(totals_[i], decimals));
    s += i == 0 ? ru(", сумма: ") : Text("; ");
    s += amountFields_.size() > 1 ? amountHeaders_[i] + " " + amount : amount;
  }
  return s;
}

void BrowseRows::beforeChange() {
  countBefore_ = table_.recCount();
  currentBefore_ = table_.eof() ? 0 : table_.recNo();
}

void BrowseRows::afterChange() {
  const std::uint32_t now = table_.recCount();
  // Must run before the reset below, as it reads countBefore_ and currentBefore_. It does not
  // depend on a filter, since filled rows outlive showAll().
  if (!filled_.empty()) followFills(now);
  if (filter_) {
    totalsStale_ = true;
    // A value typed into a blank row makes it a record; rows added may be blank.
    blanksStale_ = true;
    // When afterChange() is called alone after typing, currentBefore_ is 0 and the counts agree,
    // so only the stale flags are set.
    if (now + 1 == countBefore_ && currentBefore_ != 0) {
      // The record the routine stood on is gone and the ones behind it moved up.
      followRemoval(records_, currentBefore_);
      followRemoval(blanks_, currentBefore_);
    } else if (now > countBefore_) {
      // Added rows are shown without asking the filter. Their numbers are above the old count, so
      // appending keeps the lists ascending: 10 records grown to 12 add 11 and 12.
      for (std::uint32_t r = countBefore_ + 1; r <= now; ++r) {
        records_.push_back(r);
        blanks_.push_back(r);
      }
    } else if (now < countBefore_) {
      records_.erase(std::upper_bound(records_.begin(), records_.end(), now), records_.end());
      blanks_.erase(std::upper_bound(blanks_.begin(), blanks_.end(), now), blanks_.end());
    }
  }
  countBefore_ = now;
  currentBefore_ = 0;
}

void BrowseRows::followFills(std::uint32_t now) {
  if (now + 1 == countBefore_ && currentBefore_ != 0) {
    // The record the routine stood on is gone and the ones behind it moved up.
    std::map<std::uint32_t, std::string> moved;
    // Map keys cannot be changed in place, so the entries move to a new map: with record 8 gone, 7
    // and 9 become 7 and 8.
    for (auto& [rec, image] : filled_)
      if (rec != currentBefore_) moved.emplace(rec > currentBefore_ ? rec - 1 : rec, std::move(image));
    filled_.swap(moved);
  } else if (now < countBefore_) {
    filled_.erase(filled_.upper_bound(now), filled_.end());
  }
  // A row typed into is the user's.
  if (table_.eof()) return;
  auto it = filled_.find(table_.recNo());
  if (it != filled_.end() && std::string_view(table_.record().data(), table_.recordLength()) != it->second)
    filled_.erase(it);
}

BrowseRows::~BrowseRows() { fillWatch_.leave(table_); }

void BrowseRows::fillNewRow() {
  if (!filter_ || table_.eof()) return;
  fillWatch_.stand(table_);
  // Its destructor switches filling off on every way out, including an exception from fillFixed().
  struct Filling {
    FillWatch& w;
    ~Filling() { w.filling(false); }
  } filling{fillWatch_};
  fillWatch_.filling(true);
  const bool filled = filter_->fillFixed(table_, spec_);
  if (filled) filled_[table_.recNo()] = std::string(table_.record().data(), table_.recordLength());
}

void BrowseRows::dropUntouchedFills() {
  const std::uint32_t keep = table_.eof() ? 0 : table_.recNo();
  // The try spans the whole loop: the first DbfError ends it, the rows after that one stay as
  // well, and the clearing below still runs.
  try {
    for (const auto& [rec, image] : filled_) {
      if (rec > table_.recCount()) continue;
      table_.goTo(rec);
      if (std::string_view(table_.record().data(), table_.recordLength()) == image) table_.deleteRecord();
    }
  } catch (const DbfError&) {
    // A row that cannot be deleted stays as it is: nothing of the user's is lost.
  }
  filled_.clear();
  fillWatch_.leave(table_);
  if (keep != 0 && keep <= table_.recCount()) table_.goTo(keep);
}

}  // namespace zatrax::ui
