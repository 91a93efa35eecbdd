#include "journalview/journal_rows.h"

#include <algorithm>
#include <functional>

#include "journal/recorder.h"
#include "journalview/entry_text.h"
#include "platform/file_names.h"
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
  return journal::is(e.action, journal::Action::Changed) && e.note == journal::typingNote() &&
         e.recNo == prev.recNo + 1 && e.table == prev.table &&
         e.user == prev.user && e.host == prev.host && e.routine == prev.routine && e.date == prev.date &&
         !prev.after.empty() && e.before == prev.after;
}

}  // namespace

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

void JournalRows::readSpans() {
  spans_.clear();
  if (!file_) return;
  const std::uint32_t n = file_->count();
  journal::Entry prev, e;  // decoded into again and again, their strings' room kept
  bool typing = false;     // the row so far began with an addition
  for (std::uint32_t first = 1; first <= n; first += kPass)
    file_->visit(first, kPass, e, [&](journal::Entry& e) {
      if (typing && !spans_.empty() && continues(prev, e)) {
        spans_.back().last = e.recNo;
      } else {
        spans_.push_back({e.recNo, e.recNo});
        typing = journal::is(e.action, journal::Action::Added);
      }
      std::swap(prev, e);
      return true;
    });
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

bool JournalRows::passes(const journal::Entry& e) {
  if (filter_.from && (!e.date.ok() || e.date < *filter_.from)) return false;
  if (filter_.to && (!e.date.ok() || e.date > *filter_.to)) return false;
  if (!filter_.user.empty() && !contains(e.user, filter_.user)) return false;
  if (!filter_.table.empty() && !contains(e.table, filter_.table) && !contains(tableWords(e.table), filter_.table))
    return false;
  if (!filter_.action.empty() && !contains(actionWords(e.action), filter_.action)) return false;
  if (!filter_.text.empty()) {
    keyTextInto(e, plan(e.table), names_, key_);
    if (!holdsNeedle(key_)) return false;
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
  if (!filter_.any() || !file_) return;
  // Read through once, a chunk at a time, the rows oldest first; each row is tested as
  // the list shows it, and only the places of the rows let through stay.
  const std::uint32_t n = file_->count();
  auto span = spans_.rbegin();
  journal::Entry row, e;  // decoded into again and again, their strings' room kept
  for (std::uint32_t first = 1; first <= n && span != spans_.rend(); first += kPass)
    file_->visit(first, kPass, e, [&](journal::Entry& e) {
      if (span == spans_.rend()) return false;
      const journal::Entry* shown = &e;  // most rows are one entry
      if (e.recNo == span->first && e.recNo != span->last) {
        row = e;
        return true;
      }
      if (e.recNo != span->first) {
        if (e.recNo != span->last) return true;
        row.after = e.after;
        row.recNo = e.recNo;
        shown = &row;
      }
      if (passes(*shown)) shown_.push_back(*span);
      ++span;
      return true;
    });
  std::reverse(shown_.begin(), shown_.end());
}

Text JournalRows::status() const {
  Text s = ru("Показано: ") + ui::countText(count()) + ru(" из ") + ui::countText(total());
  if (filter_.any()) s += ru("  (отбор: Ctrl+F)");
  return s + ru("   Enter - подробно   Ctrl+Z - вернуть   Ctrl+E - в Excel   Esc - закрыть");
}

}  // namespace zatrax::journalview
