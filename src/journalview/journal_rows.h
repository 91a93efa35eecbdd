#pragma once
// The rows of the journal window, newest first: read a chunk at a time as they are shown,
// so that a journal of hundreds of thousands of entries opens at once; a filter reads the
// journal through once and keeps only the places of the entries it lets through.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_table.h"
#include "platform/cp866.h"
#include "platform/dbf_field.h"

namespace zatrax::journalview {

using platform::Text;

struct JournalFilter {
  std::optional<std::chrono::year_month_day> from, to;
  Text user;    ///< a part of the user's name (any case)
  Text table;   ///< a part of the table's name or of its words
  Text action;  ///< a part of the action's words, or its sign ("+", "=", "-", ">", "<", "R", "V")
  Text text;    ///< a part of the record's key
  bool any() const { return from || to || !user.empty() || !table.empty() || !action.empty() || !text.empty(); }
};

class JournalRows {
 public:
  /// Reads the journal of `pathDb` (none: an empty list). Throws platform::DbfError when
  /// the journal is damaged.
  explicit JournalRows(std::filesystem::path pathDb);

  std::size_t count() const;
  /// Entries in the journal.
  std::size_t total() const;
  /// The entry of a row (0-based, newest first).
  const journal::Entry& at(std::size_t row);
  /// Its line in the list.
  Text row(std::size_t row);
  /// The key of an entry as the list shows it.
  Text key(const journal::Entry& e);
  const platform::Layout& layout(const std::string& table);

  void setFilter(JournalFilter f);
  const JournalFilter& filter() const { return filter_; }
  /// Reads the journal again (it grew), keeping the filter.
  void reload();
  /// The row of the journal's entry `recNo`; nullopt when it is not shown.
  std::optional<std::size_t> rowOf(std::uint32_t recNo) const;
  /// "Показано: N из M".
  Text status() const;

 private:
  bool passes(const journal::Entry& e);
  std::uint32_t recNoOf(std::size_t row) const;

  std::filesystem::path pathDb_;
  std::unique_ptr<journal::JournalFile> file_;
  JournalFilter filter_;
  std::vector<std::uint32_t> shown_;  // under a filter: the entries' places, newest first
  std::map<std::uint32_t, journal::Entry> cache_;
  std::map<std::string, platform::Layout> layouts_;
  journal::Entry missing_;
};

}  // namespace zatrax::journalview
