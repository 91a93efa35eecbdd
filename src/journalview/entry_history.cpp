/*
 * Works out from the entries written after a given one whether it was returned and whether its
 * record changed again. The constructor loads them once into later_; returnInEffect() walks them
 * backwards and laterChange() forwards. A return is tied to its target only by the number in its
 * note, which returnedEntry() parses.
 */
#include "journalview/entry_history.h"

#include <map>

#include "platform/cp866.h"
#include "platform/file_names.h"
#include "ui/clock.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::journalview {

std::optional<std::uint32_t> returnedEntry(const journal::Entry& v) {
  if (v.action != journal::letter(journal::Action::Returned)) return std::nullopt;
  const Text prefix = ru("Возвращена запись журнала ");
  if (v.note.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::uint32_t n = 0;
  std::size_t i = prefix.size();
  for (; i < v.note.size() && v.note[i] >= '0' && v.note[i] <= '9'; ++i) n = n * 10 + static_cast<std::uint32_t>(v.note[i] - '0');
  // Entries count from 1, so 0 names none.
  if (i == prefix.size() || n == 0) return std::nullopt;
  return n;
}

Text entryName(const journal::Entry& e) {
  return ru("запись журнала ") + std::to_string(e.recNo) + ru(" от ") + (e.date.ok() ? ui::formatDate(e.date) : Text()) +
         " " + e.time;
}

EntryHistory::EntryHistory(const fs::path& pathDb, const journal::Entry& e) : entry_(e) {
  const fs::path file = pathDb / journal::kJournalFile;
  // Without a journal later_ stays empty and both questions answer nothing.
  if (!fileExists(file)) return;
  journal::JournalFile journal(resolveFile(file));
  if (journal.count() > e.recNo) later_ = journal.read(e.recNo + 1, journal.count() - e.recNo);
}

std::optional<journal::Entry> EntryHistory::returnInEffect() const {
  // Newest first: whether a return is itself returned is settled by the entries after it.
  std::map<std::uint32_t, const journal::Entry*> returnedBy;
  for (auto it = later_.rbegin(); it != later_.rend(); ++it) {
    const auto target = returnedEntry(*it);
    // If 8 returns 5 and 9 returns 8, 9 is met first and cancels 8, so 5 has no return in effect.
    // A further 10 returning 9 puts 8 back in effect.
    if (!target || returnedBy.count(it->recNo)) continue;
    returnedBy.emplace(*target, &*it);
  }
  auto found = returnedBy.find(entry_.recNo);
  if (found == returnedBy.end()) return std::nullopt;
  return *found->second;
}

std::optional<journal::Entry> EntryHistory::laterChange() const {
  for (const auto& l : later_) {
    // Tested before the table name, since a restore counts for every table.
    if (l.action == journal::letter(journal::Action::Restored)) return l;
    if (upperAscii(l.table) != upperAscii(entry_.table)) continue;
    // Records are matched by their whole image, not by a record number.
    const bool changedWhatItLeft = !entry_.after.empty() && l.before == entry_.after;
    const bool broughtBack = entry_.after.empty() && !entry_.before.empty() && l.after == entry_.before;
    if (changedWhatItLeft || broughtBack) return l;
  }
  return std::nullopt;
}

}  // namespace zatrax::journalview
