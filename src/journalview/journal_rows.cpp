#include "journalview/journal_rows.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "journal/recorder.h"
#include "journalview/entry_text.h"
#include "platform/file_names.h"
#include "platform/scan_parts.h"
#include "ui/number_text.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::journalview {
namespace {

constexpr std::uint32_t kChunk = 512;
// Read through, the journal goes a few hundred KB at a time: the bytes read are still
// in the processor's cache when they are decoded.
constexpr std::uint32_t kPass = 256;

bool contains(const Text& where, const Text& what) { return MUPPER(where).find(MUPPER(trim(what))) != Text::npos; }


// An entry that goes on typing the record the row before it added: a change its writer
// marked so (the same routine's run typing the record it added), right after, by the
// same user and workstation, of the record as it was left.
bool continues(const journal::Entry& prev, const journal::Entry& e) {
  static const std::string typing = journal::typingNote();
  return journal::is(e.action, journal::Action::Changed) && e.note == typing &&
         e.recNo == prev.recNo + 1 && e.table == prev.table &&
         e.user == prev.user && e.host == prev.host && e.routine == prev.routine && e.date == prev.date &&
         !prev.after.empty() && e.before == prev.after;
}

}  // namespace

struct JournalRows::Pass {
  std::string buffer;
  journal::Entry e, prev, row;  // decoded into again and again, their strings' room kept
  Text key;
  std::string table;  // the last entry's, and its plan: entries come in runs of one table
  const KeyPlan* plan = nullptr;
};

// A run's rows as if no row before it were a record being typed; the entries it begins
// with that go on typing the entry before the run are told apart, for the rows before
// to take them when the record was being typed.
struct JournalRows::RunSpans {
  std::vector<Span> spans;   // oldest first
  std::size_t going = 0;     // the first spans, each an entry going on typing the one before
  std::uint32_t goneTo = 0;  // the last of those
  bool allGoing = true;      // every entry of the run is one of them
  bool typing = false;       // its last row began with an addition
};

JournalRows::JournalRows(fs::path pathDb) : pathDb_(pathDb), names_(pathDb) { reload(); }

void JournalRows::reload() {
  cache_.clear();
  joined_.clear();
  file_.reset();
  if (fileExists(pathDb_ / journal::kJournalFile))
    file_ = std::make_unique<journal::JournalFile>(resolveFile(pathDb_ / journal::kJournalFile));
  readSpans();
  setFilter(filter_);
}

JournalRows::RunSpans JournalRows::runSpans(std::uint32_t first, std::uint32_t last, Pass& p) const {
  RunSpans r;
  bool havePrev = false;
  if (first > 1) file_->visit(first - 1, 1, p.buffer, p.prev, [&](journal::Entry&) { return havePrev = true; });
  for (std::uint32_t at = first; at <= last; at += kPass)
    file_->visit(at, std::min(kPass, last - at + 1), p.buffer, p.e, [&](journal::Entry& e) {
      const bool goesOn = havePrev && continues(p.prev, e);
      if (r.allGoing && goesOn) {
        ++r.going;
        r.goneTo = e.recNo;
      } else {
        r.allGoing = false;
      }
      if (r.typing && !r.spans.empty() && goesOn) {
        r.spans.back().last = e.recNo;
      } else {
        r.spans.push_back({e.recNo, e.recNo});
        r.typing = journal::is(e.action, journal::Action::Added);
      }
      std::swap(p.prev, e);
      havePrev = true;
      return true;
    });
  return r;
}

void JournalRows::readSpans() {
  spans_.clear();
  if (!file_ || file_->count() == 0) return;
  // Read in runs side by side; the runs' rows are joined oldest first, each run's first
  // entries going on a record typed in the runs before taken into its row.
  const std::uint32_t n = file_->count();
  const std::size_t runs = scanRuns(n, file_->recordLength()), threads = scanThreads(runs);
  const auto per = static_cast<std::uint32_t>((n + runs - 1) / runs);
  std::vector<Pass> room(threads);
  std::vector<RunSpans> found(runs);
  inRuns(runs, threads, [&](std::size_t k, std::size_t worker) {
    const auto first = static_cast<std::uint32_t>(k * per + 1);
    if (first <= n) found[k] = runSpans(first, std::min<std::uint32_t>(n, first + per - 1), room[worker]);
  });
  bool typing = false;  // the last row so far began with an addition
  for (auto& r : found) {
    std::size_t from = 0;
    if (typing && !spans_.empty() && r.going > 0) {
      spans_.back().last = r.goneTo;
      from = r.going;
    }
    spans_.insert(spans_.end(), r.spans.begin() + static_cast<std::ptrdiff_t>(from), r.spans.end());
    if (!r.allGoing) typing = r.typing;
    r = {};
  }
  std::reverse(spans_.begin(), spans_.end());
}

std::size_t JournalRows::total() const { return spans_.size(); }

std::size_t JournalRows::count() const { return filter_.any() ? shown_.size() : spans_.size(); }

std::optional<std::size_t> JournalRows::rowOf(std::uint32_t recNo) const {
  const auto& rows = filter_.any() ? shown_ : spans_;
  // The rows run newest first.
  const auto it = std::partition_point(rows.begin(), rows.end(), [&](const Span& s) { return s.first > recNo; });
  if (it == rows.end() || it->last < recNo) return std::nullopt;
  return static_cast<std::size_t>(it - rows.begin());
}

const journal::Entry& JournalRows::entry(std::uint32_t recNo) {
  auto it = cache_.find(recNo);
  if (it == cache_.end()) {
    if (cache_.size() > 16 * kChunk) cache_.clear();
    // The chunk that ends at this entry: scrolling up the list reads it backwards.
    const std::uint32_t first = recNo > kChunk ? recNo - kChunk + 1 : 1;
    for (auto& e : file_->read(first, recNo - first + 1)) cache_.emplace(e.recNo, std::move(e));
    it = cache_.find(recNo);
    if (it == cache_.end()) return missing_;
  }
  return it->second;
}

const journal::Entry& JournalRows::at(std::size_t row) {
  const Span s = (filter_.any() ? shown_ : spans_).at(row);
  if (s.first == s.last) return entry(s.first);
  auto it = joined_.find(s.last);
  if (it != joined_.end()) return it->second;
  if (joined_.size() > 4 * kChunk) joined_.clear();
  journal::Entry j = entry(s.first);
  j.after = entry(s.last).after;
  j.recNo = s.last;
  return joined_.emplace(s.last, std::move(j)).first->second;
}

std::vector<journal::Entry> JournalRows::steps(std::size_t row) {
  const Span s = (filter_.any() ? shown_ : spans_).at(row);
  return file_->read(s.first, s.last - s.first + 1);
}

const KeyPlan& JournalRows::plan(const std::string& table) {
  // A plan once made stays where it is: the threads of a filter keep it.
  std::lock_guard held(folderReads());
  auto it = plans_.find(table);
  if (it == plans_.end()) it = plans_.emplace(table, KeyPlan(table, imageLayout(pathDb_, table))).first;
  return it->second;
}

const Layout& JournalRows::layout(const std::string& table) { return plan(table).layout(); }

Text JournalRows::key(const journal::Entry& e) { return keyText(e, plan(e.table), names_); }

Text JournalRows::row(std::size_t row) {
  const journal::Entry& e = at(row);
  return rowText(e, key(e));
}

bool JournalRows::holdsNeedle(const Text& key) const {
  return (needleHasCase_ ? MUPPER(key) : key).find(needle_) != Text::npos;
}

bool JournalRows::passes(const journal::Entry& e, Pass& p) {
  if (filter_.from && (!e.date.ok() || e.date < *filter_.from)) return false;
  if (filter_.to && (!e.date.ok() || e.date > *filter_.to)) return false;
  if (!filter_.user.empty() && !contains(e.user, filter_.user)) return false;
  if (!filter_.table.empty() && !contains(e.table, filter_.table) && !contains(tableWords(e.table), filter_.table))
    return false;
  if (!filter_.action.empty() && !contains(actionWords(e.action), filter_.action)) return false;
  if (!filter_.text.empty()) {
    if (!p.plan || e.table != p.table) {
      p.plan = &plan(e.table);
      p.table = e.table;
    }
    keyTextInto(e, *p.plan, names_, p.key);
    if (!holdsNeedle(p.key)) return false;
  }
  return true;
}

void JournalRows::setFilter(JournalFilter f) {
  filter_ = std::move(f);
  needle_ = MUPPER(trim(filter_.text));
  // A text of digits and signs is found in the key as it is: upper case changes only
  // letters, and no byte becomes one of those.
  needleHasCase_ = false;
  for (unsigned char c : needle_)
    for (int b = 0; b < 256 && !needleHasCase_; ++b)
      needleHasCase_ = b != c && static_cast<unsigned char>(MUPPER(Text(1, static_cast<char>(b)))[0]) == c;
  shown_.clear();
  if (!filter_.any() || !file_ || spans_.empty()) return;
  // The rows oldest first in runs read side by side, each row tested as the list shows
  // it; only the places of the rows let through stay, joined in the runs' order.
  const std::size_t n = spans_.size();
  const std::size_t runs = scanRuns(n, file_->recordLength()), threads = scanThreads(runs);
  const std::size_t per = (n + runs - 1) / runs;
  std::vector<Pass> room(threads);
  std::vector<std::vector<Span>> found(runs);
  inRuns(runs, threads, [&](std::size_t k, std::size_t worker) {
    if (k * per < n) found[k] = shownOf(k * per, std::min(n, (k + 1) * per), room[worker]);
  });
  for (auto& f : found) {
    shown_.insert(shown_.end(), f.begin(), f.end());
    f = {};
  }
  std::reverse(shown_.begin(), shown_.end());
}

std::vector<JournalRows::Span> JournalRows::shownOf(std::size_t from, std::size_t to, Pass& p) {
  // Rows `from`..`to`-1 counted oldest first.
  std::vector<Span> out;
  auto span = spans_.rbegin() + static_cast<std::ptrdiff_t>(from);
  const auto end = spans_.rbegin() + static_cast<std::ptrdiff_t>(to);
  const std::uint32_t last = (end - 1)->last;
  for (std::uint32_t at = span->first; at <= last && span != end; at += kPass)
    file_->visit(at, std::min(kPass, last - at + 1), p.buffer, p.e, [&](journal::Entry& e) {
      if (span == end) return false;
      const journal::Entry* shown = &e;  // most rows are one entry
      if (e.recNo == span->first && e.recNo != span->last) {
        p.row = e;
        return true;
      }
      if (e.recNo != span->first) {
        if (e.recNo != span->last) return true;
        p.row.after = e.after;
        p.row.recNo = e.recNo;
        shown = &p.row;
      }
      if (passes(*shown, p)) out.push_back(*span);
      ++span;
      return true;
    });
  return out;
}

Text JournalRows::status() const {
  Text s = ru("Показано: ") + ui::countText(count()) + ru(" из ") + ui::countText(total());
  if (filter_.any()) s += ru("  (отбор: Ctrl+F)");
  return s + ru("   Enter - подробно   Ctrl+Z - вернуть   Ctrl+E - в Excel   Esc - закрыть");
}

}  // namespace zatrax::journalview
