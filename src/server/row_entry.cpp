/*
 * Keeps a local DBF table in step with its server table while several users edit it. rows_ has one
 * Row per local record, at position recno - 1, with the server's row id and the version last
 * checked. Entering a record runs editing and take, which hold the row and compare it with the
 * stored one. A change comes in by changing, waits in pending_, and goes out when settle runs save
 * and writeJournal in one transaction. Row updates that depend on the commit are queued as
 * closures and run after it. refresh swaps the file and rows_ together.
 */
#include "server/row_entry.h"

#include <algorithm>
#include <filesystem>

#include "journal/journal_table.h"
#include "platform/cp866.h"
#include "platform/file_names.h"
#include "server/copy_text.h"
#include "server/row_holds.h"

using namespace zatrax::platform;
namespace fs = std::filesystem;

namespace zatrax::server {
namespace {

// Runs while the constructor initialises its members, so a table with no server counterpart throws
// before the table's watcher has been replaced.
const ServerTable& serverTableFor(const Table& t) {
  const ServerTable* st = serverTableOf(t.path().filename().string());
  if (!st) throw DbfError(DbfError::Kind::Io, ru("Таблицы ") + upperAscii(t.path().filename().string()) + ru(" нет на сервере."), t.path());
  return *st;
}

// Thrown from inside a save, this leaves the transaction uncommitted, and settle passes it on as
// it is: only a ServerError is turned into another error there.
[[noreturn]] void refuse(const Table& t, const Text& why) {
  throw DbfError(DbfError::Kind::Locked, why + ru(" Изменение не сделано."), t.path());
}

Text goneWords() { return ru("Запись удалена или перенесена в архив другим пользователем. Обновите список: F5."); }

Text heldWords(const Holder& h) {
  return ru("Запись сейчас изменяет ") + (h.user.empty() ? ru("другой пользователь") : holderWords(h)) +
         ru(". Продолжите с другой записью или вернитесь к этой позже.");
}

// A server failure inside the entry, as the browse tells a refused change.
DbfError asRefusal(const ServerError& e, const Table& t) {
  Text said;
  for (const auto& line : e.lines()) said += (said.empty() ? "" : " ") + line;
  return DbfError(DbfError::Kind::Io, said, t.path());
}

}  // namespace

RowEntry::RowEntry(WorkingCopies& copies, Table& table, RecordChangeObserver* inner, JournalRecords journal,
                   FieldWords words, RecordPredicate savable)
    : copies_(copies),
      c_(copies.connection()),
      table_(table),
      st_(serverTableFor(table)),
      inner_(inner),
      journal_(std::move(journal)),
      words_(std::move(words)),
      savable_(std::move(savable)) {
  // The ids must come in the file's record order, since from here on a record's number is the one
  // link to its Row. Versions start at -1, so a row is compared with the server before its first
  // change.
  for (std::int64_t id : copies_.rowIds(table_.path())) rows_.push_back({id});
  table_.watch(this);
}

RowEntry::~RowEntry() {
  // Another watcher may have been put on the table since; it is left in place, and inner_ comes
  // back only where this object still stands.
  if (table_.watcher() == this) table_.watch(inner_);
  try {
    left();
    keepIfInStep();
  } catch (const std::exception&) {
    // The hold goes with the session all the same; the copy is taken afresh next time.
  }
}

// Every record is then a row of the server's as this copy last read it or as it saved
// it, so the copy needs only what changed since.
void RowEntry::keepIfInStep() {
  // The row list is matched to the file first, because the ids are kept by position. One row
  // without a server id, or one deleted but not yet packed, is enough to keep nothing.
  follow();
  if (!inStep_ || !pending_.empty()) return;
  std::vector<std::int64_t> ids;
  ids.reserve(rows_.size());
  for (const auto& r : rows_) {
    if (r.id == 0 || r.deleting) return;
    ids.push_back(r.id);
  }
  copies_.keepEntered(table_.path(), std::move(ids));
}

// Matches rows_ to the file after records were appended or packed away outside this class. With
// five rows, the third marked deleting, and four records left in the file, the third Row goes and
// the old fourth and fifth become records 3 and 4. This works only if deleting was set before the
// pack.
void RowEntry::follow() {
  const std::size_t count = table_.recCount();
  if (count < rows_.size())
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.deleting; }), rows_.end());
  // Rows appended here (blank, to type into) are this run's own.
  while (rows_.size() < count) rows_.push_back({0, -1, true});
  rows_.resize(count);
}

// The reference points into rows_, so it is good only until follow or refresh changes that vector.
RowEntry::Row& RowEntry::rowAt(std::uint32_t recno) {
  follow();
  if (recno < 1 || recno > rows_.size())
    throw DbfError(DbfError::Kind::Value, ru("Нет записи ") + std::to_string(recno) + ".", table_.path());
  return rows_[recno - 1];
}

// The range is tested before rowAt, which would throw for a number outside the table; such a
// number simply gives false.
bool RowEntry::own(std::uint32_t recno) { return recno >= 1 && recno <= table_.recCount() && rowAt(recno).own; }

// Builds the server's row as DBF field bytes without the deletion flag, so that it can be compared
// byte for byte with the local record. Gives nullopt, and leaves *version untouched, when the row
// no longer exists.
std::optional<std::string> RowEntry::storedImage(std::int64_t id, std::int64_t* version) {
  PgResult r = c_.exec("SELECT row_version, " + columnList(st_) + " FROM " + qualifiedName(st_) + " WHERE row_id = $1",
                       {std::to_string(id)});
  if (r.rows() == 0) return std::nullopt;
  *version = std::stoll(std::string(r.value(0, 0)));
  std::string rec(table_.recordLength() - 1, ' ');
  for (std::size_t i = 0; i < st_.layout.size(); ++i) {
    // Column 0 is row_version, so field i is read from column i + 1. Fields pair up by position,
    // which needs the server layout and the file's layout to have the same order.
    const int col = static_cast<int>(i) + 1;
    if (!putDbfField(rec.data(), table_.layout()[i], std::string(r.value(0, col)), r.isNull(0, col)))
      throw ServerError(ServerError::Kind::Data, {ru("Таблица ") + st_.file + ru(" на сервере: значение поля ") +
                                                  st_.layout[i].name + ru(" не помещается в поле таблицы.")});
  }
  return rec;
}

// Written past the watchers: the record becomes what the server holds, no change of ours.
void RowEntry::showStored(std::uint32_t recno, const std::string& fields) {
  // With the watcher left on, setRecord would come back through changing and queue the server's
  // own data as an edit of this user. It is put back on the failing path too, or later edits would
  // go unnoticed.
  RecordChangeObserver* w = table_.watcher();
  table_.watch(nullptr);
  try {
    table_.goTo(recno);
    table_.setRecord(fields);
  } catch (...) {
    table_.watch(w);
    throw;
  }
  table_.watch(w);
  table_.goTo(recno);
}

Text RowEntry::differences(const std::string& mine, const std::string& stored) const {
  Text out;
  // RecordView expects the deletion flag in front of the fields; both images come without it, so a
  // blank stands in its place.
  const std::string a = " " + mine, b = " " + stored;
  const RecordView ra(table_.layout(), a.data()), rb(table_.layout(), b.data());
  for (std::size_t i = 0; i < table_.layout().size(); ++i) {
    const int f = static_cast<int>(i);
    // Raw bytes are compared, and the text gives the stored value, not the local one: a sum of 100
    // here and 150 on the server is told as the field's words followed by 150.
    if (ra.raw(f) == rb.raw(f)) continue;
    Text v = trim(rb.raw(f));
    out += (out.empty() ? "" : "; ") + words_(table_.layout()[i].name) + " " + (v.empty() ? ru("(пусто)") : v);
  }
  return out;
}

// Nothing returned means the record may be edited; a text means it may not be yet. After a text
// about another user's change the hold stays and the new version is known, so the next call
// returns at the early check and lets the user go on from what was shown.
std::optional<Text> RowEntry::take(std::uint32_t recno) {
  Row& r = rowAt(recno);
  if (r.gone) return goneWords();
  if (r.id == 0) return std::nullopt;  // not on the server: nobody else can reach it
  if (r.id == heldId_ && r.version >= 0 && !r.stale) return std::nullopt;
  if (r.id != heldId_) {
    left();
    // The hold comes before the read. Read first, the row could be changed by another user between
    // the read and the hold, and the comparison below would rest on old data.
    if (!holdRow(c_, st_, r.id)) return heldWords(rowHolder(c_, st_, r.id));
    heldId_ = r.id;
  }
  std::int64_t version = -1;
  const auto stored = storedImage(r.id, &version);
  if (!stored) {
    left();
    r.gone = true;
    return goneWords();
  }
  table_.goTo(recno);
  // The first byte is the deletion flag, which storedImage leaves out.
  const std::string mine(table_.record().data() + 1, table_.recordLength() - 1);
  r.version = version;
  // A stale row is reported even when the bytes agree, because an earlier save of it was refused
  // and the user has not yet been told what is stored.
  if (mine == *stored && !r.stale) return std::nullopt;
  r.stale = false;
  const Text changed = differences(mine, *stored);
  showStored(recno, *stored);
  return ru("Запись изменена другим пользователем") + (changed.empty() ? Text() : ru(": сейчас в ней ") + changed) +
         ru(". Показано то, что записано сейчас; решите снова.");
}

std::optional<Text> RowEntry::editing() {
  // At the end of the file, or on no record, there is nothing to hold, and rowAt would throw.
  if (table_.eof() || table_.recNo() < 1 || table_.recNo() > table_.recCount()) return std::nullopt;
  try {
    try {
      return take(table_.recNo());
    } catch (const ServerError& e) {
      // Only a lost connection is worth a second try, and only one is made: a failure in the
      // repeated take goes to the outer handler and becomes the text shown.
      if (e.kind() != ServerError::Kind::Lost || !c_.reconnect()) throw;
      lostHolds();
      return take(table_.recNo());
    }
  } catch (const ServerError& e) {
    return Text(asRefusal(e, table_).what());
  }
}

// Nothing is released on the server, as the holds ended with their session. Forgetting heldId_
// makes the next take or save hold the row anew, and version -1 makes it read the stored row
// again.
void RowEntry::lostHolds() {
  heldId_ = 0;
  for (auto& r : rows_) r.version = -1;
}

void RowEntry::left() {
  if (heldId_ == 0) return;
  const std::int64_t id = heldId_;
  // Cleared before the server is asked, so that a failing release does not leave this object
  // believing it still has the hold.
  heldId_ = 0;
  for (auto& r : rows_)
    if (r.id == id) r.version = -1;  // others may change it from now on
  releaseRow(c_, st_, id);
}

// Takes the record with its deletion flag and passes it through the COPY text form and back, so a
// parameter of INSERT or UPDATE is converted by the same rules as a line of a COPY. A null field
// becomes nullopt, which is not the same as an empty string.
std::vector<std::optional<std::string>> RowEntry::values(std::string_view record) const {
  const RecordView r(table_.layout(), record.data());
  std::string line;
  for (std::size_t i = 0; i < st_.layout.size(); ++i) {
    if (i) line += '\t';
    appendCopyField(line, r, static_cast<int>(i), st_.layout[i]);
  }
  std::vector<std::string> fields;
  std::vector<bool> nulls;
  splitCopyLine(line, fields, nulls);
  std::vector<std::optional<std::string>> out;
  for (std::size_t i = 0; i < fields.size(); ++i) out.push_back(nulls[i] ? std::nullopt : std::optional(fields[i]));
  return out;
}

// Must be called inside the transaction: the share it takes ends with it, and so covers the whole
// save up to the commit.
void RowEntry::requireTableFree() {
  if (shareTableForTransaction(c_, st_)) return;
  const auto holders = tableHolders(c_, st_);
  refuse(table_, ru("Таблица ") + st_.file + ru(" сейчас занята целиком") +
                     (holders.empty() ? Text() : ru(": ") + holderWords(holders.front())) +
                     ru(" (перенос в архив или восстановление). Повторите позже."));
}

// Sends one change as an INSERT, UPDATE or DELETE. What becomes true only with the commit (a new
// id, a new version, a deletion) goes into done, because a rollback would otherwise leave rows_
// describing rows the server does not have. A hold, and the gone and stale marks, are set at once:
// a session's hold outlives a rollback, and the marks must outlive the refusal.
bool RowEntry::save(const Pending& p, std::vector<std::function<void()>>& done) {
  const std::uint32_t recno = p.recno;
  Row& r = rowAt(recno);
  const bool deleting = p.after[0] == '*';
  if (r.gone) refuse(table_, goneWords());
  if (r.id == 0) {
    // The deletion flag is blanked so that savable_ judges the fields alone.
    const std::string image = " " + p.after.substr(1);
    if (deleting || !savable_(RecordView(table_.layout(), image.data()))) {
      if (deleting) done.push_back([this, recno] {
          rows_[recno - 1].deleting = true;
          rows_[recno - 1].journal.clear();  // never on the server: nothing happened there
        });
      return false;
    }
    // A new record has no row id to leave out of the search, so 0 is passed, the value that means
    // no server row.
    requireUniqueNumber(p.after, 0);
    std::string sql = "INSERT INTO " + qualifiedName(st_) + " (" + columnList(st_) + ") VALUES (";
    for (std::size_t i = 0; i < st_.layout.size(); ++i) sql += (i ? ", $" : "$") + std::to_string(i + 1);
    PgResult ins = c_.exec(sql + ") RETURNING row_id, row_version", values(p.after));
    const std::int64_t id = std::stoll(std::string(ins.value(0, 0)));
    const std::int64_t version = std::stoll(std::string(ins.value(0, 1)));
    done.push_back([this, recno, id, version] {
      Row& row = rows_[recno - 1];
      row.id = id;
      row.version = version;
      row.own = true;
      ownIds_.insert(id);
      // The hold on the former row is let go before the new one is taken, since heldId_ can
      // remember a single row. If the new hold fails, heldId_ stays 0 and the next edit goes
      // through the full check.
      left();
      // A record just numbered: nobody else can have reached for it yet.
      if (holdRow(c_, st_, id)) heldId_ = id;
    });
    return true;
  }
  // Reached when the change came without a completed editing call, or after the connection was
  // renewed. The record as it was before the change must equal the stored one; otherwise the
  // change was made on old data and would overwrite another user's.
  if (r.id != heldId_ || r.version < 0) {
    if (r.id != heldId_) {
      left();
      if (!holdRow(c_, st_, r.id)) refuse(table_, heldWords(rowHolder(c_, st_, r.id)));
      heldId_ = r.id;
    }
    std::int64_t version = -1;
    const auto stored = storedImage(r.id, &version);
    if (!stored) {
      r.gone = true;
      refuse(table_, goneWords());
    }
    r.version = version;
    if (*stored != p.before.substr(1)) {
      r.stale = true;
      refuse(table_, ru("Запись изменена другим пользователем: сейчас в ней ") + differences(p.before.substr(1), *stored) +
                         ".");
    }
  }
  const std::string id = std::to_string(r.id), version = std::to_string(r.version);
  if (deleting) {
    // The version in the condition also catches a writer that took no hold: if it has moved on, no
    // row matches and nothing is deleted.
    PgResult del = c_.exec("DELETE FROM " + qualifiedName(st_) + " WHERE row_id = $1 AND row_version = $2 RETURNING row_id",
                           {id, version});
    if (del.rows() == 0) {
      r.stale = true;
      refuse(table_, ru("Запись изменена или удалена другим пользователем."));
    }
    done.push_back([this, recno] {
      rows_[recno - 1].deleting = true;
      left();
    });
    return true;
  }
  requireUniqueNumber(p.after, r.id);
  std::vector<std::optional<std::string>> params{id, version};
  std::string sql = "UPDATE " + qualifiedName(st_) + " SET ";
  const auto v = values(p.after);
  for (std::size_t i = 0; i < st_.layout.size(); ++i) {
    // $1 and $2 are the row id and the version, so field 0 takes $3, field 1 takes $4 and so on;
    // params is filled in the same order.
    sql += columnName(st_.layout[i]) + " = $" + std::to_string(i + 3) + ", ";
    params.push_back(v[i]);
  }
  // The server raises the version itself. A row read at version 7 becomes 8, and another copy
  // still sending 7 matches no row and is refused.
  PgResult up = c_.exec(sql + "row_version = row_version + 1 WHERE row_id = $1 AND row_version = $2 RETURNING row_version",
                        params);
  if (up.rows() == 0) {
    // Changed past the hold (by a program that takes none): shown again before the next try.
    r.stale = true;
    refuse(table_, ru("Запись изменена другим пользователем. Обновите ее и решите снова."));
  }
  const std::int64_t now = std::stoll(std::string(up.value(0, 0)));
  done.push_back([this, recno, now] { rows_[recno - 1].version = now; });
  return true;
}

// The lock's key joins the table and the number, and it is kept to the end of the transaction. Two
// numbers that hash alike merely wait for each other, because the query after it compares the
// number itself. The record's own id is left out, so saving it again with its number unchanged is
// accepted.
void RowEntry::requireUniqueNumber(std::string_view record, std::int64_t id) {
  if (!unique_) return;
  const RecordView r(table_.layout(), record.data());
  const std::int64_t number = r.num(table_.fieldOrThrow(unique_->field));
  if (number == 0) return;  // an empty record, removed at the closing
  const std::string n = std::to_string(number);
  // Whoever adds this number now waits here until the other's transaction ends, and then sees its row.
  c_.exec("SELECT pg_advisory_xact_lock(hashtext('zxnum:' || $1 || ':' || $2))", {st_.name, n});
  PgResult other = c_.exec("SELECT " + columnName(FieldDef{unique_->nameField}) + " FROM " + qualifiedName(st_) + " WHERE " +
                               columnName(FieldDef{unique_->field}) + " = $1 AND row_id <> $2 LIMIT 1",
                           {n, std::to_string(id)});
  if (other.rows() == 0) return;
  refuse(table_, ru("Номер ") + n + ru(" уже есть у ") + unique_->whose + " \"" +
                     trim(toCp866(std::string(other.value(0, 0)))) + ru("\"!"));
}

// Runs on the caller's connection inside its transaction, so the entries and the change they
// describe are committed or lost together. Where the server has no journal table, the entries are
// not written.
void RowEntry::writeJournal(const std::vector<std::string>& records) {
  if (records.empty()) return;
  const ServerTable* journal = serverTableOf(journal::kJournalFile);
  if (!journal) return;
  CopyIn in(c_, "COPY " + qualifiedName(*journal) + " (" + columnList(*journal) + ") FROM STDIN");
  const Layout& layout = journal::journalLayout();
  std::size_t width = 0;
  for (const auto& f : layout) width += static_cast<std::size_t>(f.length);
  std::string line, image;
  for (const auto& rec : records) {
    image = " " + rec;
    // A record shorter than the layout is filled up with blanks, so that RecordView does not read
    // past its end; the extra byte is the deletion flag.
    image.resize(1 + width, ' ');
    const RecordView r(layout, image.data());
    line.clear();
    for (std::size_t i = 0; i < journal->layout.size(); ++i) {
      if (i) line += '\t';
      appendCopyField(line, r, static_cast<int>(i), journal->layout[i]);
    }
    line += '\n';
    in.write(line);
  }
  // The COPY has to be ended before the connection can take the commit that follows.
  in.finish();
}

void RowEntry::changing(const Table& table, std::string_view before, std::string_view after) {
  // Nothing is sent yet. The record number and both images are copied because settle uses them
  // after this call has returned, when the cursor may stand elsewhere.
  pending_.push_back({table.recNo(), std::string(before), std::string(after)});
  if (inner_) inner_->changing(table, before, after);
}

void RowEntry::abandon() {
  pending_.clear();
  if (inner_) inner_->abandon();
}

void RowEntry::settle() {
  std::vector<Pending> changes;
  // The queue is emptied first, so a refused save leaves nothing behind to be sent again with the
  // next change.
  changes.swap(pending_);
  // The inner watcher has to settle before journal_ is asked, or this change's entries would not
  // be there yet.
  if (inner_) inner_->settle();  // its entries come to journal_, not to a file
  std::vector<std::string> entries = journal_ ? journal_() : std::vector<std::string>{};
  if (changes.empty()) return;
  std::vector<std::function<void()>> done;
  bool reached = false;
  auto attempt = [&] {
    // The attempt may run twice; closures left from the first run would apply ids and versions
    // that were rolled back.
    done.clear();
    reached = false;
    std::vector<std::string> written;
    PgTransaction tx(c_);
    requireTableFree();
    for (const auto& p : changes) {
      const std::vector<std::string> before = rowAt(p.recno).journal;
      if (save(p, done)) {
        reached = true;
        // A record reaching the server takes the entries it gathered while this copy's alone.
        written.insert(written.end(), before.begin(), before.end());
      }
    }
    if (reached) {
      // Entries kept from the time before the record was saved come first, so the journal keeps
      // the order in which things happened.
      written.insert(written.end(), entries.begin(), entries.end());
      writeJournal(written);
      tx.commit();
    }
  };
  try {
    try {
      attempt();
    } catch (const ServerError& e) {
      // A server back after a restart: the hold went with the old session, so the record
      // is held and checked against what is stored again before it is saved.
      if (e.kind() != ServerError::Kind::Lost || !c_.reconnect()) throw;
      lostHolds();
      attempt();
    }
  } catch (const ServerError& e) {
    // From now on the file may differ from the server in ways rows_ does not show, so the next
    // refresh fetches the whole table and the closing does not keep the copy until that has been
    // done.
    inStep_ = false;
    throw asRefusal(e, table_);
  } catch (...) {
    inStep_ = false;
    throw;
  }
  const std::uint32_t first = changes.front().recno;
  // Runs after the commit and before the journals are sorted out below, which depend on the
  // deleting mark set here.
  for (auto& d : done) d();
  if (reached) {
    for (const auto& p : changes)
      if (p.recno <= rows_.size()) rows_[p.recno - 1].journal.clear();
  } else if (first <= rows_.size() && !rows_[first - 1].deleting) {
    // Nothing went to the server, so the entries wait with the first changed record. A new record
    // edited three times before it is whole gathers three lots, and the save that inserts it
    // writes them all.
    auto& kept = rows_[first - 1].journal;
    kept.insert(kept.end(), entries.begin(), entries.end());
  }
}

void RowEntry::dropOwnIncomplete(const RecordPredicate& incomplete) {
  follow();
  left();
  // Records are visited through the table, past its watchers: each is told once, here.
  RecordChangeObserver* w = table_.watcher();
  table_.watch(nullptr);
  // Puts the watcher back however the method ends, also when the server refuses or the file fails.
  struct Back {
    Table& t;
    RecordChangeObserver* w;
    ~Back() { t.watch(w); }
  } back{table_, w};
  std::vector<std::uint32_t> drop;
  std::vector<std::int64_t> ids;
  for (std::uint32_t recno = 1; recno <= rows_.size(); ++recno) {
    if (!rows_[recno - 1].own) continue;
    table_.goTo(recno);
    if (table_.deleted() || !incomplete(table_.record())) continue;
    drop.push_back(recno);
    if (rows_[recno - 1].id == 0) continue;
    ids.push_back(rows_[recno - 1].id);
    if (inner_) {
      const std::string before(table_.record().data(), table_.recordLength());
      std::string after = before;
      after[0] = '*';
      // The table's watcher is off, so the inner one is told of the deletion by hand, with the
      // same image carrying the deletion flag. Rows never saved are passed over above: the server
      // has no journal of them.
      inner_->changing(table_, before, after);
    }
  }
  if (!ids.empty()) {
    if (inner_) inner_->settle();
    const std::vector<std::string> entries = journal_ ? journal_() : std::vector<std::string>{};
    std::string list = "{";
    // Builds an array literal, such as {5,9} for two rows, so that one statement deletes them all.
    for (std::size_t i = 0; i < ids.size(); ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    try {
      PgTransaction tx(c_);
      c_.exec("DELETE FROM " + qualifiedName(st_) + " WHERE row_id = ANY($1::bigint[])", {list + "}"});
      writeJournal(entries);
      tx.commit();
    } catch (const ServerError& e) {
      inStep_ = false;
      throw asRefusal(e, table_);
    }
  }
  // The file is touched only after the server's commit; a failure above leaves every record in
  // place. Packing renumbers the records, so it waits until the loop has used all the numbers, and
  // follow then drops the marked rows.
  for (std::uint32_t recno : drop) {
    table_.goTo(recno);
    table_.deleteRecord();
    rows_[recno - 1].deleting = true;
  }
  if (!drop.empty()) table_.pack();
  follow();
}

void RowEntry::refresh() {
  follow();
  left();
  // The cursor's place is noted as a row id, or for an unsaved row as its rank among the unsaved,
  // since record numbers change. With ids 11, 0, 12, 0 and the cursor on record 4, the rank is 2;
  // if the new ids are 11, 12, 13, 0, 0, the second zero puts it on record 5.
  const std::uint32_t at = table_.eof() ? 0 : table_.recNo();
  const std::int64_t atId = at >= 1 && at <= rows_.size() ? rows_[at - 1].id : 0;
  // Which of this run's rows not on the server the cursor is on, counting from 1.
  std::uint32_t atUnsaved = 0;
  for (std::uint32_t recno = 1; recno <= rows_.size() && recno <= at; ++recno)
    if (rows_[recno - 1].id == 0 && !rows_[recno - 1].deleting) ++atUnsaved;
  if (atId != 0 || at == 0) atUnsaved = 0;
  const fs::path fresh = table_.path().parent_path() / ("~" + table_.path().filename().string());
  // Reads the old rows_ and the old file, so it must come before either is replaced. It may move
  // the cursor, which has been noted above.
  std::vector<std::int64_t> ids = freshRows(fresh);
  std::vector<Row> now;
  now.reserve(ids.size());
  std::uint32_t cursor = 0, unsavedSeen = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // What this run added and saved stays its own: the closing still removes it when incomplete.
    now.push_back({ids[i], -1, ids[i] == 0 || ownIds_.count(ids[i]) > 0});
    if (atId != 0 && ids[i] == atId) cursor = static_cast<std::uint32_t>(i) + 1;
    if (ids[i] == 0 && ++unsavedSeen == atUnsaved) cursor = static_cast<std::uint32_t>(i) + 1;
  }
  RecordChangeObserver* w = table_.watcher();
  table_.watch(nullptr);
  try {
    // rows_ is exchanged only once this has succeeded; if it throws, the old file and the old rows
    // still belong together.
    table_.replaceWith(fresh);
  } catch (...) {
    table_.watch(w);
    std::error_code ec;
    fs::remove(fresh, ec);
    throw;
  }
  table_.watch(w);
  std::error_code ec;
  fs::remove(fresh, ec);
  rows_ = std::move(now);
  // When the record is no longer there the cursor goes to the first one, or to 0 in an empty
  // table.
  table_.goTo(cursor ? cursor : std::min<std::uint32_t>(1, table_.recCount()));
}

// The server's records as they are now, in the key's order, this run's rows not on the
// server after them, written into `fresh`; their row ids (0: not on the server).
std::vector<std::int64_t> RowEntry::freshRows(const fs::path& fresh) {
  // In step, the table needs only what changed since it was last read.
  const bool deleting = std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.deleting; });
  // A queued change or a record awaiting the pack means the positions in rows_ do not match the
  // server's rows, so the short way is not tried. If freshenInto gives no ids, the whole table is
  // fetched instead.
  if (inStep_ && pending_.empty() && !deleting) {
    std::vector<std::int64_t> now;
    now.reserve(rows_.size());
    for (const auto& r : rows_) now.push_back(r.id);
    if (auto ids = copies_.freshenInto(table_, now, fresh)) return std::move(*ids);
  }
  std::vector<std::int64_t> ids = copies_.fetchInto(table_.path(), fresh);
  std::vector<std::string> unsaved;
  for (std::uint32_t recno = 1; recno <= rows_.size(); ++recno) {
    if (rows_[recno - 1].id != 0 || rows_[recno - 1].deleting) continue;
    table_.goTo(recno);
    unsaved.emplace_back(table_.record().data() + 1, table_.recordLength() - 1);
  }
  {
    // The block closes the new file before the caller puts it in the table's place.
    auto t = Table::open(fresh, OpenMode::Exclusive);
    t->appendRecords(unsaved, false);
  }
  // The unsaved records were appended last, so their zero ids go at the end too and positions
  // still match.
  ids.resize(ids.size() + unsaved.size(), 0);
  // Fetched whole, every record is the server's as it is now.
  inStep_ = true;
  return ids;
}

}  // namespace zatrax::server
