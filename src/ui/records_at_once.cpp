/*
 * Lets several runs enter one table on the server at once by joining a browse to a
 * server::RowEntry. start() must run before the browse uses what offer() gives it, as those
 * handlers dereference rows_. Journal entries wait, encoded, in settled_ until the RowEntry
 * collects them.
 */
#include "ui/records_at_once.h"

#include <map>

#include "journal/journal_table.h"
#include "ui/server_link.h"

using namespace zatrax::platform;

namespace zatrax::ui {

RecordsAtOnce::RecordsAtOnce(Context& ctx, const std::filesystem::path& table) : ctx_(ctx), table_(table) {
  ctx_.server->copies.entryAtOnce(table_, true);
}

RecordsAtOnce::~RecordsAtOnce() {
  stop();
  ctx_.server->copies.entryAtOnce(table_, false);
}

void RecordsAtOnce::start(Table& table, const std::vector<BrowseColumn>& columns, RecordPredicate savable,
                          std::optional<server::UniqueNumber> unique) {
  // The map is copied into the lambda below, which outlives this call; a field without a column is
  // named by its own name.
  std::map<std::string, Text> words;
  for (const auto& c : columns) words[c.field] = c.header;
  if (ctx_.journal)
    ctx_.journal->setSink([this](std::vector<journal::Entry> entries) {
      for (const auto& e : entries) settled_.push_back(journal::encode(e));
    });
  rows_ = std::make_unique<server::RowEntry>(
      ctx_.server->copies, table, table.watcher(),
      [this] {
        // The swap hands each entry over once and leaves settled_ empty for those of the next
        // change.
        std::vector<std::string> out;
        out.swap(settled_);
        return out;
      },
      [words](const std::string& field) {
        auto it = words.find(field);
        return it == words.end() ? Text(field) : it->second;
      },
      std::move(savable));
  if (unique) rows_->numbersUnique(std::move(*unique));
}

void RecordsAtOnce::offer(BrowseSpec& spec) {
  spec.editing = [this](Browse&) {
    auto refusal = rows_->editing();
    // The run connected again on its way: said at once, not only when it closes.
    tellIfReconnected(ctx_);
    return refusal;
  };
  spec.rowLeft = [this](Browse&) {
    try {
      rows_->left();
    } catch (const std::exception&) {
      // The hold goes with the session at the latest.
    }
  };
  // First, on F5: the others' saved records are what an accountant here looks for most.
  spec.commands.insert(spec.commands.begin(), {ru("Обновить"), "Refresh", [this](Browse& b) {
                                                 rows_->refresh();
                                                 b.refreshAll();
                                               }});
}

void RecordsAtOnce::dropOwn(const RecordPredicate& unfinished) {
  if (rows_) rows_->dropOwnIncomplete(unfinished);
}

void RecordsAtOnce::addJournal(const journal::Entry& stamped) { settled_.push_back(journal::encode(stamped)); }

// The journal's sink captures this, so it must be detached before the object goes. Entries still
// in settled_ are dropped with the RowEntry that would have collected them.
void RecordsAtOnce::stop() {
  rows_.reset();
  settled_.clear();
  if (ctx_.journal) ctx_.journal->setSink({});
}

}  // namespace zatrax::ui
