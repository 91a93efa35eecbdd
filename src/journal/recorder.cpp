/*
 * Turns the stored bytes of a table record before and after a change into journal entries.
 * changing() classifies the change and queues a stamped entry in pending_; settle() then hands the
 * queue to the sink or appends it to the journal file, while record() skips the queue and writes
 * at once. typing_ lasts from one changing() to the next, so that further typing into a record
 * just added can be told from an ordinary change.
 */
#include "journal/recorder.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/file_names.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::journal {
namespace {

bool blank(std::string_view fields) {
  return std::all_of(fields.begin(), fields.end(), [](char c) { return c == ' ' || c == '\0'; });
}

}  // namespace

char classify(std::string_view before, std::string_view after) {
  if (before.empty() || after.empty() || before == after) return 0;
  // The first byte of an image is its deletion flag, the rest its fields. Blank to "12" gives '+',
  // "12" to "13" or to blank gives '=', and a flag turned to '*' over "12" gives '-'.
  const bool wasDeleted = before[0] == '*', isDeleted = after[0] == '*';
  const std::string_view was = before.substr(1), is = after.substr(1);
  if (wasDeleted && isDeleted) return 0;
  if (!wasDeleted && isDeleted) return blank(was) ? 0 : letter(Action::Deleted);
  // A recalled record, or the first value typed into a blank row, is one added.
  if (wasDeleted || blank(was)) return blank(is) ? 0 : letter(Action::Added);
  return was == is ? 0 : letter(Action::Changed);
}

std::string typingNote() { return toCp866("Ввод новой записи"); }

Recorder::Recorder(fs::path pathDb, Who who, std::function<Moment()> now)
    : pathDb_(std::move(pathDb)), who_(std::move(who)), now_(std::move(now)) {}

Entry Recorder::stamped(Entry e) const {
  const Moment m = now_();
  e.date = m.date;
  e.time = m.time;
  e.user = toCp866(who_.user);
  e.host = toCp866(who_.host);
  // A routine the caller has already set is kept.
  if (e.routine.empty()) e.routine = routine_;
  return e;
}

void Recorder::record(Entry e) { appendEntries(pathDb_, {stamped(std::move(e))}); }

void Recorder::changing(const Table& table, std::string_view before, std::string_view after) {
  const char action = classify(before, after);
  if (!action) return;
  Entry e;
  e.action = action;
  e.table = upperAscii(table.path().filename().string());
  if (!is(action, Action::Added)) e.before = std::string(before.substr(1));
  if (!is(action, Action::Deleted)) e.after = std::string(after.substr(1));
  // Blank tails are the padding of the image fields; trimmed, a long record still fits.
  while (!e.before.empty() && e.before.back() == ' ') e.before.pop_back();
  while (!e.after.empty() && e.after.back() == ' ') e.after.pop_back();
  if (is(action, Action::Added)) {
    typing_[e.table] = e.after;
  } else if (auto it = typing_.find(e.table); it != typing_.end() && is(action, Action::Changed) && it->second == e.before) {
    // Tables are matched by bytes: after "A" is added, "A" to "AB" gets the note and "AB" becomes
    // the image to match next. A change starting from other bytes ends the run.
    e.note = typingNote();
    it->second = e.after;
  } else {
    typing_.erase(e.table);
  }
  // Checked before queueing, because encode() would throw std::length_error, which the handler in
  // settle() does not catch.
  if (e.before.size() > maxImage() || e.after.size() > maxImage()) {
    // The change is refused: nothing told of it so far is made either.
    pending_.clear();
    throw DbfError(DbfError::Kind::Value,
                   ru("Запись таблицы ") + toCp866(e.table) + ru(" длиннее, чем вмещает журнал изменений!"), table.path());
  }
  pending_.push_back(stamped(std::move(e)));
}

void Recorder::settle() {
  if (pending_.empty()) return;
  std::vector<Entry> entries;
  // Emptied before writing, so that entries of a failed attempt are not written again with the
  // next change.
  entries.swap(pending_);
  if (sink_) {
    sink_(std::move(entries));
    return;
  }
  try {
    appendEntries(pathDb_, entries);
  } catch (const DbfError& e) {
    // A journal held by a restore is busy, not broken; any other failure has a way out.
    const Text wayOut = e.kind() == DbfError::Kind::Locked
                            ? Text()
                            : ru(" Его можно отложить и начать новый: \"Данные\" - \"Журнал изменений\".");
    throw DbfError(e.kind(),
                   ru("Изменение не сделано: журнал изменений ") + kJournalFile + ru(" не записывается. ") +
                       Text(e.what()) + wayOut,
                   pathDb_ / kJournalFile);
  }
}

}  // namespace zatrax::journal
