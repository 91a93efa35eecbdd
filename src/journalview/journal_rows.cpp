#include "journalview/journal_rows.h"

#include <algorithm>
#include <functional>

#include "journalview/entry_text.h"
#include "platform/file_names.h"
#include "ui/number_text.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::journalview {
namespace {

constexpr std::uint32_t kChunk = 512;

bool contains(const Text& where, const Text& what) { return MUPPER(where).find(MUPPER(trim(what))) != Text::npos; }

}  // namespace

JournalRows::JournalRows(fs::path pathDb) : pathDb_(std::move(pathDb)) { reload(); }

void JournalRows::reload() {
  cache_.clear();
  file_.reset();
  if (fileExists(pathDb_ / journal::kJournalFile))
    file_ = std::make_unique<journal::JournalFile>(resolveFile(pathDb_ / journal::kJournalFile));
  setFilter(filter_);
}

std::size_t JournalRows::total() const { return file_ ? file_->count() : 0; }

std::size_t JournalRows::count() const { return filter_.any() ? shown_.size() : total(); }

std::optional<std::size_t> JournalRows::rowOf(std::uint32_t recNo) const {
  if (!filter_.any()) {
    if (recNo < 1 || recNo > total()) return std::nullopt;
    return total() - recNo;
  }
  // The places shown run newest first.
  const auto it = std::lower_bound(shown_.begin(), shown_.end(), recNo, std::greater<>());
  if (it == shown_.end() || *it != recNo) return std::nullopt;
  return static_cast<std::size_t>(it - shown_.begin());
}

std::uint32_t JournalRows::recNoOf(std::size_t row) const {
  if (filter_.any()) return shown_.at(row);
  return static_cast<std::uint32_t>(total() - row);
}

const journal::Entry& JournalRows::at(std::size_t row) {
  const std::uint32_t recNo = recNoOf(row);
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

const Layout& JournalRows::layout(const std::string& table) {
  auto it = layouts_.find(table);
  if (it == layouts_.end()) it = layouts_.emplace(table, imageLayout(pathDb_, table)).first;
  return it->second;
}

Text JournalRows::key(const journal::Entry& e) { return keyText(e, layout(e.table)); }

Text JournalRows::row(std::size_t row) {
  const journal::Entry& e = at(row);
  return rowText(e, key(e));
}

bool JournalRows::passes(const journal::Entry& e) {
  if (filter_.from && (!e.date.ok() || e.date < *filter_.from)) return false;
  if (filter_.to && (!e.date.ok() || e.date > *filter_.to)) return false;
  if (!filter_.user.empty() && !contains(e.user, filter_.user)) return false;
  if (!filter_.table.empty() && !contains(e.table, filter_.table) && !contains(tableWords(e.table), filter_.table))
    return false;
  if (!filter_.action.empty()) {
    const Text a = trim(filter_.action);
    if (!(a.size() == 1 && MUPPER(a)[0] == MUPPER(Text(1, e.action))[0]) && !contains(actionWords(e.action), a))
      return false;
  }
  if (!filter_.text.empty() && !contains(key(e), filter_.text)) return false;
  return true;
}

void JournalRows::setFilter(JournalFilter f) {
  filter_ = std::move(f);
  shown_.clear();
  if (!filter_.any() || !file_) return;
  // Read through once, a chunk at a time; only the places of the entries let through stay.
  const std::uint32_t n = file_->count();
  for (std::uint32_t first = 1; first <= n; first += kChunk * 8)
    for (const auto& e : file_->read(first, kChunk * 8))
      if (passes(e)) shown_.push_back(e.recNo);
  std::reverse(shown_.begin(), shown_.end());
}

Text JournalRows::status() const {
  Text s = ru("Показано: ") + ui::countText(count()) + ru(" из ") + ui::countText(total());
  if (filter_.any()) s += ru("  (отбор: Ctrl+F)");
  return s + ru("   Enter - подробно   Ctrl+Z - вернуть   Ctrl+E - в Excel   Esc - закрыть");
}

}  // namespace zatrax::journalview
