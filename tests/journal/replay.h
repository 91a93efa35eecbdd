#pragma once
// Replays journal entries backwards over a table's records: what the table held before
// the first of them. Records are field bytes; the result is empty with `missing` set to
// the entry whose record the table does not hold.
#include <set>
#include <string>
#include <vector>

#include "journal/journal_table.h"

namespace zatrax::test {

using Images = std::multiset<std::string>;

/// The table's live records, each as its field bytes (without the deletion flag).
Images tableImages(const std::filesystem::path& table);

inline Images replayBackwards(Images state, const std::vector<journal::Entry>& entries, std::size_t width,
                              std::uint32_t& missing) {
  missing = 0;
  auto padded = [&](std::string s) { return s.append(width - s.size(), ' '); };
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->action != '-') {
      auto found = state.find(padded(it->after));
      if (found == state.end()) {
        missing = it->recNo;
        return {};
      }
      state.erase(found);
    }
    if (it->action != '+') state.insert(padded(it->before));
  }
  return state;
}

}  // namespace zatrax::test
