#pragma once
// The rows of the journal window, newest first. A record typed in one sitting is one row:
// the entry that added it and the changes of it that followed at once, by the same user
// and routine, each taking the record as the one before left it. The journal is read
// through once, when the window opens, for those rows' places; an entry is read again
// a chunk at a time as it is shown.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_table.h"
#include "journalview/book_names.h"
#include "journalview/entry_text.h"
#include "platform/cp866.h"
#include "platform/dbf_field.h"

namespace zatrax::journalview {

using platform::Text;

struct JournalFilter {
  std::optional<std::chrono::year_month_day> from, to;
  Text user;    ///< a part of the user's name (any case)
  Text table;   ///< a part of the table's name or of its words
  Text action;  ///< a part of the action's words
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
  /// The entry of a row (0-based, newest first); for a record typed in one sitting, its
  /// addition with the record as the last step left it (recNo: the last step's).
  const journal::Entry& at(std::size_t row);
  /// The journal's entries a row stands for, oldest first (one for most rows).
  std::vector<journal::Entry> steps(std::size_t row);
  /// Its line in the list.
  Text row(std::size_t row);
  /// The key of an entry as the list shows it.
  Text key(const journal::Entry& e);
  const platform::Layout& layout(const std::string& table);
  BookNames& names() { return names_; }

  void setFilter(JournalFilter f);
  const JournalFilter& filter() const { return filter_; }
  /// Reads the journal again (it grew), keeping the filter.
  void reload();
  /// The row of the journal's entry `recNo` (of any of a row's steps); nullopt when it
  /// is not shown.
  std::optional<std::size_t> rowOf(std::uint32_t recNo) const;
  /// "Показано: N из M".
  Text status() const;

 private:
  struct Span {
    std::uint32_t first, last;  // the entries of a row
  };
  struct Pass;      // one thread's room in a read through the journal
  struct RunSpans;  // the rows of a run of the journal, as read on its own
  bool passes(const journal::Entry& e, Pass& p);
  bool holdsNeedle(const Text& key) const;
  const journal::Entry& entry(std::uint32_t recNo);
  // Safe from several threads at once (under folderReads()).
  const KeyPlan& plan(const std::string& table);
  void readSpans();
  RunSpans runSpans(std::uint32_t first, std::uint32_t last, Pass& p) const;
  std::vector<Span> shownOf(std::size_t from, std::size_t to, Pass& p);

  std::filesystem::path pathDb_;
  std::unique_ptr<journal::JournalFile> file_;
  JournalFilter filter_;
  std::vector<Span> spans_;  // every row, newest first
  std::vector<Span> shown_;  // the rows the filter lets through, newest first
  std::map<std::uint32_t, journal::Entry> cache_;
  std::map<std::uint32_t, journal::Entry> joined_;  // the rows of several steps, by their last
  std::map<std::string, KeyPlan> plans_;  // by table
  Text needle_;                           // the filter's text, upper case
  bool needleHasCase_ = false;            // some key byte other than its own upper-cases to one of it
  journal::Entry missing_;
  BookNames names_;
};

}  // namespace zatrax::journalview
