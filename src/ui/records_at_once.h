#pragma once
// A table entered at once by several accountants on a database server: the entry runs
// and the books. Each record is held while edited and saved to the server as it changes
// (see server::RowEntry); F5 shows what the others saved; the closing removes this
// run's own unfinished rows only and sorts nothing, the server keeping the key's order.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_table.h"
#include "platform/dbf_table.h"
#include "server/row_entry.h"
#include "ui/context.h"

namespace zatrax::ui {

class RecordsAtOnce {
 public:
  /// Tells the working copies that `table` is entered at once, for as long as this lives.
  RecordsAtOnce(Context& ctx, const std::filesystem::path& table);
  ~RecordsAtOnce();
  RecordsAtOnce(const RecordsAtOnce&) = delete;
  RecordsAtOnce& operator=(const RecordsAtOnce&) = delete;

  /// Over the table, opened and watched by the journal; a record added goes to the
  /// server once `savable` says it is whole enough.
  void start(platform::Table& table, const std::vector<BrowseColumn>& columns, platform::RecordPredicate savable,
             std::optional<server::UniqueNumber> unique = std::nullopt);
  /// The browse's holds and F5.
  void offer(BrowseSpec& spec);
  bool own(std::uint32_t recno) { return rows_ && rows_->own(recno); }
  /// This run's rows that `unfinished` says are so go, from the server too. Throws
  /// DbfError.
  void dropOwn(const platform::RecordPredicate& unfinished);
  /// An entry of the routine's own (a return) for the server's journal, written with the
  /// next change passed on: both or neither.
  void addJournal(const journal::Entry& stamped);
  /// Stops standing before the table (before it closes).
  void stop();

 private:
  Context& ctx_;
  std::filesystem::path table_;
  std::vector<std::string> settled_;  // the journal's entries, for the server's journal
  std::unique_ptr<server::RowEntry> rows_;
};

}  // namespace zatrax::ui
