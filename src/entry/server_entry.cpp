#include "entry/server_entry.h"

#include <map>

#include "entry/entry.h"
#include "journal/journal_table.h"
#include "ui/holders.h"

using namespace zatrax::platform;

namespace zatrax::entry {
namespace {

// What the closing keeps: a year, a month and an institution. Only such a record goes
// to the server; the others stay this copy's until they are.
bool complete(const RecordView& r, int year, int month, int org) {
  return r.num(year) != 0 && r.num(month) != 0 && r.num(org) != 0;
}

}  // namespace

ServerEntry::ServerEntry(ui::Context& ctx, const std::filesystem::path& table) : ctx_(ctx), table_(table) {
  ctx_.server->copies.entryAtOnce(table_, true);
}

ServerEntry::~ServerEntry() {
  stop();
  ctx_.server->copies.entryAtOnce(table_, false);
}

void ServerEntry::start(Table& table, const std::vector<ui::BrowseColumn>& columns) {
  std::map<std::string, Text> words;
  for (const auto& c : columns) words[c.field] = c.header;
  if (ctx_.journal)
    ctx_.journal->setSink([this](std::vector<journal::Entry> entries) {
      for (const auto& e : entries) settled_.push_back(journal::encode(e));
    });
  const int year = table.fieldOrThrow("YEAR"), month = table.fieldOrThrow("MONTH"), org = table.fieldOrThrow("ORG");
  rows_ = std::make_unique<server::RowEntry>(
      ctx_.server->copies, table, table.watcher(),
      [this] {
        std::vector<std::string> out;
        out.swap(settled_);
        return out;
      },
      [words](const std::string& field) {
        auto it = words.find(field);
        return it == words.end() ? Text(field) : it->second;
      },
      [=](const RecordView& r) { return complete(r, year, month, org); });
}

void ServerEntry::offer(ui::BrowseSpec& spec) {
  spec.editing = [this](ui::Browse&) { return rows_->editing(); };
  spec.rowLeft = [this](ui::Browse&) {
    try {
      rows_->left();
    } catch (const std::exception&) {
      // The hold goes with the session at the latest.
    }
  };
  // First, on F5: the others' saved records are what an accountant here looks for most.
  spec.commands.insert(spec.commands.begin(), {ru("Обновить"), "Refresh", [this](ui::Browse& b) {
                                                 rows_->refresh();
                                                 b.refreshAll();
                                               }});
}

void ServerEntry::stop() {
  rows_.reset();
  settled_.clear();
  if (ctx_.journal) ctx_.journal->setSink({});
}

void ServerEntry::close() {
  ctx_.ui.PROCESS(ru("Закрытие БД..."));
  try {
    Table& t = ctx_.db.current();
    const int year = t.fieldOrThrow("YEAR"), month = t.fieldOrThrow("MONTH"), org = t.fieldOrThrow("ORG");
    rows_->dropOwnIncomplete([=](const RecordView& r) { return !complete(r, year, month, org); });
  } catch (const DbfError& e) {
    stop();
    ctx_.db.closeAll();
    ctx_.ui.PROCESS_OFF();
    ui::tellRefusal(ctx_, e);
    return;
  }
  stop();
  ctx_.db.closeAll();
  ctx_.ui.PROCESS_OFF();
}

}  // namespace zatrax::entry
