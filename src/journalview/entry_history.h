#pragma once
// What the journal says happened to an entry's record afterwards: a return of the entry
// still in effect, or a later entry that changed the record again. A return and the
// full view both need it: a change returned once must not be returned twice, and a
// record changed since is not a change that "never happened".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "journal/journal_table.h"
#include "platform/cp866.h"

namespace zatrax::journalview {

class EntryHistory {
 public:
  /// Reads the entries of the journal of `pathDb` written after entry `e`. Throws
  /// platform::DbfError when the journal cannot be read.
  EntryHistory(const std::filesystem::path& pathDb, const journal::Entry& e);

  /// The "V" entry that returned `e` and has not been returned itself.
  std::optional<journal::Entry> returnInEffect() const;
  /// The first later entry that changed the record `e` left, brought back the record it
  /// removed, or restored the whole data from a copy.
  std::optional<journal::Entry> laterChange() const;

 private:
  journal::Entry entry_;
  std::vector<journal::Entry> later_;  // ascending
};

/// The entry a "V" entry returned, from its note; nothing when the note names none.
std::optional<std::uint32_t> returnedEntry(const journal::Entry& v);

/// "запись журнала N от DD.MM.YYYY HH:MM:SS", as the messages name an entry.
platform::Text entryName(const journal::Entry& e);

}  // namespace zatrax::journalview
