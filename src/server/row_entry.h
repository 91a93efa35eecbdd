#pragma once
// A table entered at once by several accountants on the server. Its working copy is
// this workstation's own file; each record is held on the server while it is edited,
// and each change goes to the server at once, with its journal entries, in one
// transaction, after checking that the record is still as this copy read it. Records
// added here never collide: the server numbers them when they are first saved.
//
// It stands before the table's watcher (the change journal), whose entries it takes
// instead of their file and writes beside the change.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/record_watch.h"
#include "server/pg_connection.h"
#include "server/server_tables.h"
#include "server/working_copies.h"

namespace zatrax::server {

/// A number a book holds once (an institution's, a source's): checked on the server, so
/// two accountants adding the same number at once are not both saved.
struct UniqueNumber {
  std::string field;      ///< "NOM"
  std::string nameField;  ///< "UCH", named in the refusal
  platform::Text whose;   ///< "учреждения"
};

class RowEntry : public platform::RecordChangeObserver {
 public:
  /// The journal entries the inner watcher settled since they were last asked for, as
  /// records of the journal's layout (field bytes, without the deletion flag).
  using JournalRecords = std::function<std::vector<std::string>()>;
  /// A field's name as the user reads it ("Сумма").
  using FieldWords = std::function<platform::Text(const std::string& field)>;

  /// On `table`, open over its working copy; `inner` is its watcher (may be null). A
  /// record added here reaches the server once `savable` says it is whole enough (the
  /// entry run's year, month and institution); until then it is this copy's alone, and
  /// so are its journal entries.
  RowEntry(WorkingCopies& copies, platform::Table& table, platform::RecordChangeObserver* inner,
           JournalRecords journal, FieldWords words, platform::RecordPredicate savable);
  ~RowEntry() override;
  RowEntry(const RowEntry&) = delete;
  RowEntry& operator=(const RowEntry&) = delete;

  void numbersUnique(UniqueNumber unique) { unique_ = std::move(unique); }
  /// Before the user edits the current record: holds it, and when another accountant
  /// saved it since it was read, shows it as stored now. The refusal to show, if any.
  std::optional<platform::Text> editing();
  /// The user left the record being edited: its hold goes.
  void left();
  /// The server's records as they are now, in the key's order, this copy's unsaved
  /// rows after them; the cursor stays on its record where that is still there.
  void refresh();
  /// Whether record `recno` was added in this run (saved or not): the closing removes
  /// those of them left incomplete, and only those.
  bool own(std::uint32_t recno);
  /// Deletes on the server the records this run added that `incomplete` says are so,
  /// with their journal entries, in one transaction; they go from the file with the
  /// rows never saved. Throws DbfError.
  void dropOwnIncomplete(const platform::RecordPredicate& incomplete);

  void changing(const platform::Table& table, std::string_view before, std::string_view after) override;
  void settle() override;
  void abandon() override;

 private:
  struct Row {
    std::int64_t id = 0;        // the server's row id; 0: not on the server (yet)
    std::int64_t version = -1;  // as read when held; -1: not known
    bool own = false;           // added in this run
    bool gone = false;          // deleted or moved away by another
    bool stale = false;         // another accountant's change is to be shown
    bool deleting = false;      // deleted here, before the pack that takes it out
    std::vector<std::string> journal;  // entries of a record not yet on the server
  };
  struct Pending {
    std::uint32_t recno;
    std::string before, after;
  };

  void follow();
  Row& rowAt(std::uint32_t recno);
  std::optional<platform::Text> take(std::uint32_t recno);
  std::optional<std::string> storedImage(std::int64_t id, std::int64_t* version);
  void showStored(std::uint32_t recno, const std::string& fields);
  platform::Text differences(const std::string& mine, const std::string& stored) const;
  /// Passes one change on inside the caller's transaction; false when it stays here (a
  /// record not yet whole enough for the server).
  bool save(const Pending& p, std::vector<std::function<void()>>& done);
  void writeJournal(const std::vector<std::string>& records);
  std::vector<std::optional<std::string>> values(std::string_view record) const;
  void requireTableFree();
  /// The session's holds went with a broken connection.
  void lostHolds();
  /// At the end: the working copy kept as in step with the server when it is.
  void keepIfInStep();
  /// Inside the save's transaction: refused when another row of the server has the
  /// record's number.
  void requireUniqueNumber(std::string_view record, std::int64_t id);
  std::vector<std::int64_t> freshRows(const std::filesystem::path& fresh);

  WorkingCopies& copies_;
  PgConnection& c_;
  platform::Table& table_;
  const ServerTable& st_;
  platform::RecordChangeObserver* inner_;
  JournalRecords journal_;
  FieldWords words_;
  platform::RecordPredicate savable_;
  std::vector<Row> rows_;
  std::int64_t heldId_ = 0;  // the row held for editing (0: none)
  std::unordered_set<std::int64_t> ownIds_;  // rows this run added to the server
  std::vector<Pending> pending_;
  std::optional<UniqueNumber> unique_;
  bool inStep_ = true;  // no change of this copy's was refused or left unsaved
};

}  // namespace zatrax::server
