#pragma once
// The server's tables as this copy of the program works on them: each one a DBF file
// in a private working folder, brought up to date from the server before it is opened
// and passed back, as the rows that changed, before its hold is let go. Holds are the
// server's own (advisory locks named by the table, exclusive or shared as the opening),
// so copies of the program on other workstations are refused as on a shared folder.
// The routines see DBF tables and never ask where they live.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/disk_tools.h"
#include "platform/table_gate.h"
#include "server/pg_connection.h"
#include "server/server_tables.h"
#include "server/working_folder.h"

namespace zatrax::server {

class WorkingCopies : public platform::TableGate {
 public:
  /// Works in `folder`; what it held at the last end is taken as it stands wherever the
  /// server has not changed the table since.
  WorkingCopies(PgConnection& c, WorkingFolder folder);
  ~WorkingCopies() override;
  WorkingCopies(const WorkingCopies&) = delete;
  WorkingCopies& operator=(const WorkingCopies&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  /// Every table ready to be opened: the copy kept from the last start where its file is
  /// as that start left it, else an empty table fetched at its first opening.
  void prepare();
  /// Every table not opened now that the server changed since it was fetched, fetched
  /// again (before a backup copy: every table as the server has it). Throws ServerError.
  void freshenAll();
  /// Every table whose file changed since it was last in step with the server, passed
  /// on in one transaction, then the holds kept for them let go. A routine's changes
  /// and their journal entries so reach the server together or not at all. Throws
  /// ServerError; the files keep their changes.
  void pushChanged();
  /// After the connection broke and came back: the server let every hold go, and what
  /// was not passed on before is not trusted: those copies are fetched again.
  void connectionReset();
  /// The failure of passing on a change when a table was closed, once.
  std::optional<ServerError> takeFailure();

  /// The table entered at once by several accountants (`on`) or held whole again: its
  /// openings then take no hold of the whole table, its records are held one by one
  /// (RowEntry), and after its closing it is fetched again at the next opening.
  void entryAtOnce(const std::filesystem::path& table, bool on);
  /// The server's row ids of the open copy's records, in the file's order.
  std::vector<std::int64_t> rowIds(const std::filesystem::path& table);
  /// The entry at once ends with its file in step with the server: every record the
  /// server's row `ids[i]`, each change of its own saved there. The copy is then kept at
  /// its closing and brought up to date at the next opening instead of fetched whole.
  void keepEntered(const std::filesystem::path& table, std::vector<std::int64_t> ids);
  /// The server's rows of `table` written into `target` as a DBF file in the key's order,
  /// from one snapshot; their row ids in that order. Throws DbfError.
  std::vector<std::int64_t> fetchInto(const std::filesystem::path& table, const std::filesystem::path& target);
  /// The open copy `open` of a table entered at once, its records the server's rows
  /// `ids` in order (0: a record not on the server), written into `target` as the server
  /// has it now by the rows changed since, the records not on the server last; the ids of
  /// target's records. Nothing when it must be fetched whole. Throws DbfError.
  std::optional<std::vector<std::int64_t>> freshenInto(platform::Table& open, const std::vector<std::int64_t>& ids,
                                                       const std::filesystem::path& target);
  PgConnection& connection() { return c_; }

  /// While it lives, a table held whole is refused only for records held of that
  /// month (a move), not of any other.
  class MonthsConcerned {
   public:
    MonthsConcerned(WorkingCopies* copies, int year, int month);
    ~MonthsConcerned();
    MonthsConcerned(const MonthsConcerned&) = delete;
    MonthsConcerned& operator=(const MonthsConcerned&) = delete;

   private:
    WorkingCopies* copies_;
  };

  void opening(const std::filesystem::path& table, platform::OpenMode mode) override;
  void closed(const std::filesystem::path& table, platform::OpenMode mode, bool written) noexcept override;
  void reading(const std::filesystem::path& table) override;

 private:
  struct Row {
    std::int64_t id;
    std::uint64_t h1, h2;  // the record's bytes, hashed twice
  };
  using Stamp = platform::FileStamp;
  struct Copy {
    const ServerTable* table = nullptr;
    std::int64_t version = -1;  // the server's change count it was fetched or pushed at
    std::vector<Row> rows;      // the server's rows it holds, in the file's order
    bool rowsRead = true;       // rows are read from the kept state only when a change needs them
    Stamp stamp;                // the file as it was then
    int opened = 0;             // work areas of this program that have it open
    bool written = false;       // written since it was last in step with the server
    std::vector<platform::OpenMode> kept;  // holds kept after closing until the change is passed on
    bool atOnce = false;        // entered at once: held record by record
    std::string snapshot;       // the server's snapshot it is in step with ("": none)
    std::int64_t emptied = 0;   // the server's count of emptyings of the table then
    std::optional<std::vector<std::int64_t>> entered;  // row ids the entry at once ended with
  };
  struct Fetched {
    std::int64_t version;
    std::string snapshot;
    std::int64_t emptied;
  };

  Copy* copyOf(const std::filesystem::path& table);
  std::filesystem::path fileOf(const Copy& c) const { return folder_ / c.table->file; }
  Stamp stampOf(const Copy& c) const;
  bool changed(const Copy& c) const { return c.written || stampOf(c) != c.stamp; }
  std::int64_t serverVersion(const Copy& c);
  Fetched fetchRows(const ServerTable& st, const std::filesystem::path& target, std::vector<Row>& rows);
  void fetch(Copy& c);
  /// Brought up to date by the rows changed since it was fetched; false when that
  /// cannot be (then it is fetched whole).
  bool freshen(Copy& c);
  void update(Copy& c) {
    if (!freshen(c)) fetch(c);
  }
  void keepAsEntered(Copy& c);
  std::optional<platform::Text> heldRecords(const Copy& c);
  void push(const std::vector<Copy*>& dirty);
  void hold(const Copy& c, platform::OpenMode mode);
  std::filesystem::path stateOf(const Copy& c) const { return folder_ / ".state" / c.table->file; }
  void saveState(const Copy& c) const;
  bool restoreState(Copy& c);
  void readRows(Copy& c);
  void release(const Copy& c, platform::OpenMode mode);

  PgConnection& c_;
  WorkingFolder place_;
  std::filesystem::path folder_;
  std::map<std::string, Copy> copies_;  // by file name, upper case
  std::optional<ServerError> failure_;
  std::optional<std::pair<int, int>> months_;  // the year and month a move concerns
  bool busy_ = false;  // our own readings and writings of the files pass the gate
};

}  // namespace zatrax::server
