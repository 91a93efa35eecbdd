#pragma once
// The entry run on a database server: several accountants in the same table at once.
// Each record is held while edited and saved to the server as it changes (see
// server::RowEntry); F5 shows what the others saved; the closing removes this run's own
// incomplete rows and sorts nothing, the server keeping the key's order.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "server/row_entry.h"
#include "ui/context.h"

namespace zatrax::entry {

class ServerEntry {
 public:
  /// Tells the working copies that `table` is entered at once, for as long as this lives.
  ServerEntry(ui::Context& ctx, const std::filesystem::path& table);
  ~ServerEntry();
  ServerEntry(const ServerEntry&) = delete;
  ServerEntry& operator=(const ServerEntry&) = delete;

  /// Over the run's table, opened and watched by the journal.
  void start(platform::Table& table, const std::vector<ui::BrowseColumn>& columns);
  /// The browse's holds, F5 and the closing's count of unfinished rows.
  void offer(ui::BrowseSpec& spec);
  bool own(std::uint32_t recno) { return rows_ && rows_->own(recno); }
  /// The closing: this run's incomplete rows go, the table closes. Tells what failed.
  void close();

 private:
  void stop();

  ui::Context& ctx_;
  std::filesystem::path table_;
  std::vector<std::string> settled_;  // the journal's entries, for the server's journal
  std::unique_ptr<server::RowEntry> rows_;
};

}  // namespace zatrax::entry
