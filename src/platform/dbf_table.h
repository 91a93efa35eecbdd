#pragma once
// The DBF (dBASE III) table engine: one open table with a current record.
//
// Tables are opened exclusively or shared; both are enforced across processes and
// workstations with open-file-description locks on a byte range far past the data,
// so two Table objects in one process lock each other out like two programs do.
// Single-record writes go in place; whole-table rewrites (pack, zap) build the new
// file beside the old one, flush it and rename it over.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp866.h"
#include "platform/dbf_error.h"
#include "platform/dbf_field.h"
#include "platform/money.h"
#include "platform/record_watch.h"

namespace zatrax::platform {

enum class OpenMode { Exclusive, Shared };

/// Read-only view of one record's bytes; valid until the table moves or changes.
class RecordView {
 public:
  RecordView(const Layout& layout, const char* data) : layout_(&layout), data_(data) {}
  bool deleted() const { return data_[0] == '*'; }
  /// The field's bytes as stored (character fields blank-padded).
  std::string_view raw(int field) const {
    const FieldDef& f = (*layout_)[static_cast<std::size_t>(field)];
    return std::string_view(data_ + 1 + f.offset, static_cast<std::size_t>(f.length));
  }
  Text str(int field) const { return Text(raw(field)); }
  /// Numeric value scaled by 10^scale (num(f) is the whole part of an integer field).
  std::int64_t scaled(int field, int scale) const {
    const FieldDef& f = (*layout_)[static_cast<std::size_t>(field)];
    std::int64_t v;
    if (f.decimals == scale && readStoredForm(data_ + 1 + f.offset, f.length, scale, v)) return v;
    return scaledSlow(field, scale);
  }
  std::int64_t num(int field) const { return scaled(field, 0); }
  Money money(int field) const { return Money(scaled(field, 2)); }
  std::optional<std::chrono::year_month_day> date(int field) const;
  bool logical(int field) const;
  const char* data() const { return data_; }

  /// Reads a number in the form the engine writes (blanks, an optional minus, digits
  /// and, with decimals, a point and exactly `scale` digits; at most 18 characters);
  /// false for any other text.
  static bool readStoredForm(const char* p, int length, int scale, std::int64_t& out) {
    if (length > 18) return false;
    const char* end = p + length;
    while (p < end && *p == ' ') ++p;
    bool neg = p < end && *p == '-';
    if (neg) ++p;
    std::int64_t v = 0;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) v = v * 10 + (*p++ - '0');
    if (scale > 0) {
      if (end - p != scale + 1 || *p != '.') return false;
      for (++p; p < end && static_cast<unsigned char>(*p - '0') < 10;) v = v * 10 + (*p++ - '0');
    }
    if (p != end) return false;
    out = neg ? -v : v;
    return true;
  }

 private:
  std::int64_t scaledSlow(int field, int scale) const;
  const Layout* layout_;
  const char* data_;
};

using RecordPredicate = std::function<bool(const RecordView&)>;

/// True when something was entered into the record: a number other than zero, or a
/// text that is not blank.
bool holdsData(const Layout& layout, const RecordView& r);

class Table {
 public:
  /// Opens `path` (found case-insensitively). Throws DbfError: Missing, Locked
  /// (another user holds it), Damaged (header or size wrong) or Io.
  static std::unique_ptr<Table> open(const std::filesystem::path& path, OpenMode mode);
  /// Creates (or replaces, atomically) an empty table with this layout.
  static void create(const std::filesystem::path& path, const Layout& layout);
  /// Creates an empty table only when none is there, whole or not at all: made aside and
  /// linked into place, so that workstations starting at once never replace a table
  /// another has just made (and written to). False when the name was taken. Throws
  /// DbfError when it cannot be made.
  static bool createIfAbsent(const std::filesystem::path& path, const Layout& layout);
  /// Reads just the layout of a table: no lock taken, nothing written.
  static Layout readLayout(const std::filesystem::path& path);

  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::filesystem::path& path() const { return path_; }
  OpenMode mode() const { return mode_; }
  const Layout& layout() const { return layout_; }
  std::size_t recordLength() const { return recLen_; }
  /// Field position by name, case-insensitive; -1 when the table has no such field.
  int field(std::string_view name) const;
  /// Field position by name; throws DbfError when the table has no such field.
  int fieldOrThrow(std::string_view name) const;

  // Navigation. Record numbers are 1-based; at the end recNo() is recCount() + 1.
  std::uint32_t recCount() const { return count_; }
  std::uint32_t recNo() const { return recNo_; }
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  void goTop();
  void goBottom();
  void goTo(std::uint32_t recno);
  void skip(long n = 1);

  // The current record. Reading at eof gives a blank record.
  RecordView record() const { return RecordView(layout_, rec_.data()); }
  Text str(std::string_view name) const { return record().str(fieldOrThrow(name)); }
  std::int64_t num(std::string_view name) const { return record().num(fieldOrThrow(name)); }
  Money money(std::string_view name) const { return record().money(fieldOrThrow(name)); }
  std::optional<std::chrono::year_month_day> date(std::string_view name) const {
    return record().date(fieldOrThrow(name));
  }
  bool deleted() const { return rec_[0] == '*'; }

  // Field assignment on the current record (written in place at once). A value that
  // does not fit its field throws DbfError(Value) and changes nothing.
  void setStr(int field, std::string_view value);
  void setScaled(int field, std::int64_t value, int scale);
  void setNum(int field, std::int64_t value) { setScaled(field, value, 0); }
  void setMoney(int field, Money value) { setScaled(field, value.kop, 2); }
  void setDate(int field, std::optional<std::chrono::year_month_day> value);
  void setLogical(int field, bool value);
  void setStr(std::string_view name, std::string_view v) { setStr(fieldOrThrow(name), v); }
  void setNum(std::string_view name, std::int64_t v) { setNum(fieldOrThrow(name), v); }
  void setMoney(std::string_view name, Money v) { setMoney(fieldOrThrow(name), v); }
  /// Assigns text as a user typed it (numbers with '.' or ',', dates DD.MM.YYYY,
  /// logicals T/F/Д/Н). Throws DbfError(Value) with a Russian message when the text
  /// is not a value of the field's type or does not fit.
  void assignTyped(int field, std::string_view text);
  /// The field's value as a user would edit it (trimmed numbers, DD.MM.YYYY dates).
  Text displayText(int field) const;

  /// Writes the whole current record at once from its field bytes (without the deletion
  /// flag; a shorter image is blank-padded, a longer one refused with DbfError(Value)).
  void setRecord(std::string_view fields);
  /// Appends a record with every field blank and makes it current.
  void appendBlank();
  void deleteRecord();
  void recall();
  /// Marks every record the predicate accepts; returns how many.
  std::size_t deleteWhere(const RecordPredicate& pred);
  /// Drops deleted records (exclusive only). The current record becomes the first.
  void pack();
  /// Drops every record (exclusive only).
  void zap();
  /// Drops the records past the first `count`, as an undo of an append that must not
  /// stay (exclusive only).
  void truncateTo(std::uint32_t count);

  /// Calls fn for every record in order, skipping deleted ones; fast sequential read
  /// in big chunks, the callback inlined.
  template <class Fn>
  void forEach(Fn&& fn) {
    Scan scan(*this);
    for (std::size_t n; (n = scan.next()) > 0;)
      for (const char* p = scan.first(); n-- > 0; p += recLen_)
        if (*p != '*') fn(RecordView(layout_, p));
  }
  /// Reads the table in `parts` runs of consecutive records, dealt out to `threads`
  /// threads as they come free, the caller's among them (platform/scan_parts.h):
  /// `chunk(run, first, n)` gets a run's records, deletion flag first, a chunk at a
  /// time in order. Waits for every thread; a failure stops the runs not yet begun and
  /// the first failed run's is thrown after that.
  void scanInParts(std::size_t parts, std::size_t threads,
                   const std::function<void(std::size_t, const char*, std::size_t)>& chunk);
  /// Writes a new table at `target` with the records sorted ascending on `keys`
  /// (numbers by value, text byte by byte); equal keys keep their record order.
  /// Records `keep` refuses are left out like deleted ones; returns how many went in.
  /// The sorted copy is not flushed: its callers replace the table with it, and that is.
  /// Exclusive only: the sort reads the table twice (for the keys, then for the
  /// records) and both reads must see the same bytes.
  std::size_t sortTo(const std::filesystem::path& target, const std::vector<std::string>& keys,
                     const RecordPredicate& keep = nullptr);
  /// Sorts the table itself the same way (a rewrite, exclusive only) and leaves the same
  /// sorted copy at `copy`, which is written first: when it cannot be, the table stays
  /// as it was. Returns how many records the table now holds. `beforeWriting` runs once
  /// `keep` has seen every record and before either file is written; when it throws,
  /// nothing is written.
  /// `surelyKept`, when given, is asked first, on several threads at once (it only
  /// reads the record): a record it takes is kept without asking `keep`, which then sees
  /// only the others, in order.
  std::size_t sortInPlace(const std::filesystem::path& copy, const std::vector<std::string>& keys,
                          const RecordPredicate& keep = nullptr, const std::function<void()>& beforeWriting = nullptr,
                          const RecordPredicate& surelyKept = nullptr);
  /// Replaces the table with the records of `source`, a table of the same layout (its
  /// sorted copy), as a rewrite: exclusive only, and the table stays locked throughout,
  /// so no other user opens it between the last look at it and its replacement.
  void replaceWith(const std::filesystem::path& source);
  /// Writes a new table at `target` with this layout and the records `pred` accepts.
  std::size_t copyTo(const std::filesystem::path& target, const RecordPredicate& pred);
  /// Appends the records of another table that `pred` accepts (fields matched by name).
  std::size_t appendFrom(const std::filesystem::path& source, const RecordPredicate& pred);

  /// Records read out of a table with their places (moveOut), for another table to take.
  struct Taken {
    const Layout* layout = nullptr;  ///< of the table they came from
    std::size_t recLen = 0;
    std::vector<char> bytes;         ///< the records as stored, deletion flag first
    std::vector<std::uint32_t> recNos;
    std::size_t count() const { return recNos.size(); }
  };
  /// Appends taken records of another table (fields matched by name, as appendFrom).
  std::size_t appendTaken(const Taken& taken);
  /// Rewrites the table without the records `pred` accepts (and, as pack, without the
  /// deleted ones), reading it once. The new table is on disk before `placed` is handed
  /// the records left out, and it replaces the table only once `placed` returns: when
  /// `placed` throws, the table stays as it was; when the new file cannot replace it
  /// after `placed` returned, the records are marked deleted in it instead. Nothing is
  /// rewritten when `pred` takes no record. Exclusive only, and not while watched;
  /// returns how many were left out.
  std::size_t moveOut(const RecordPredicate& pred, const std::function<void(const Taken&)>& placed);

  /// Tells `observer` of every later change of a record, before it is written (nullptr:
  /// no one). The observer must outlive the table or be reset first.
  void watch(RecordChangeObserver* observer);
  RecordChangeObserver* watcher() const { return watcher_; }
  /// Appends whole records (field bytes, without the deletion flag) in one write under
  /// the append lock; with `durable`, they reach the disk before the count names them,
  /// so a record torn by a stop is never counted and the next append overwrites it.
  void appendRecords(const std::vector<std::string>& records, bool durable);
  /// As appendRecords, only while the table's name still leads to this open file
  /// (checked under the append lock): false, nothing written, when the file was moved
  /// away since it was opened, so that the caller opens the name again.
  bool appendRecordsWhileNamed(const std::vector<std::string>& records, bool durable);
  /// Runs `move` (which renames the table file `path`) holding the file's append lock,
  /// whatever its header holds, so that an append goes either into the file before it
  /// moves or, through appendRecordsWhileNamed, into the one then named. A file that
  /// cannot be opened for writing takes no appends; `move` then runs without the lock.
  /// Throws DbfError when the lock cannot be had.
  static void holdingAppends(const std::filesystem::path& path, const std::function<void()>& move);
  /// Locks the current record against other lockers (works while shared).
  bool lockRecord();
  void unlockRecord();

 private:
  Table() = default;
  bool append(const std::vector<std::string>& records, bool durable, bool whileNamed);
  // Sequential reading of the whole table in big chunks of record images.
  class Scan {
   public:
    explicit Scan(Table& t);
    /// Reads the next chunk; the number of records in it, 0 at the end.
    std::size_t next();
    char* first() { return buf_.data(); }
    /// Record number of the chunk's first record.
    std::uint32_t firstRecNo() const { return firstRecNo_; }

   private:
    Table& t_;
    std::uint32_t firstRecNo_ = 1;
    std::vector<char> buf_;
    std::size_t perChunk_;
    std::uint32_t done_ = 0;
  };
  void load(const std::filesystem::path& path, OpenMode mode);
  void openFile(const std::filesystem::path& path, OpenMode mode);
  void readCurrent();
  void writeCurrent();
  void writeCount();
  void refreshCount();
  void rewrite(const char* what, const std::function<void(class DbfWriter&)>& fill);
  // Reads every record a chunk at a time; `closeUp(chunk, n, first record's number)`
  // moves the chunk's records for `w` to its start and says how many.
  void writeClosedUp(class DbfWriter& w, const std::function<std::size_t(char*, std::size_t, std::uint32_t)>& closeUp);
  // The rewrite's last step: the written file, committed, becomes the table.
  void adopt(class DbfWriter& w);
  // Marks records moveOut took deleted where they lie in the file still open.
  void markDeleted(const Taken& taken);
  // The sorted records, written to each of `to` alike; their number.
  std::size_t writeSorted(const std::vector<std::string>& keys, const RecordPredicate& keep,
                          const std::vector<class DbfWriter*>& to, const std::function<void()>& beforeWriting = nullptr,
                          const RecordPredicate& surelyKept = nullptr);
  // Every record, mapped from the file; where it cannot be mapped, read into `readIn`
  // (and nullptr returned).
  std::unique_ptr<class MappedFile> mapOrReadRecords(std::unique_ptr<char[]>& readIn);
  // appendFrom's steps: the records of `src` that `pred` takes, converted field by field
  // (`map`: the source field of each of ours, -1 for none) and written from offset `at`
  // on, then the end mark; their number. The count is not touched.
  // Offers records, one by one, to the function it is given.
  using RecordSource = std::function<void(const std::function<void(const RecordView&)>&)>;
  std::uint64_t writeAppended(const Layout& from, const std::vector<int>& map,
                              const RecordSource& each,
                              std::uint64_t at);
  std::size_t appendConverted(const Layout& from,
                              const RecordSource& each);
  // A record of this layout from `r`, laid out by `from`: blanks where no field matches,
  // numbers written again when their definitions differ.
  void convertRecord(const RecordView& r, const Layout& from, const std::vector<int>& map,
                     std::vector<char>& rec) const;
  std::uint64_t recordOffset(std::uint32_t recno) const;
  void requireExclusive(const char* what) const;
  void requireWritable() const;

  std::filesystem::path path_;
  OpenMode mode_ = OpenMode::Shared;
  bool told_ = false;  // the table-use observer knows of this opening
  class TableGate* gate_ = nullptr;  // the gate this opening passed, told of the closing
  mutable bool wrote_ = false;       // a write was asked for while it was open
  int fd_ = -1;
  bool writable_ = false;
  bool modified_ = false;
  Layout layout_;
  std::vector<char> header_;  // the whole header as read: the template of rewrites and copies
  std::size_t headerLen_ = 0;
  std::size_t recLen_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t recNo_ = 1;
  bool eof_ = true;
  bool bof_ = true;
  std::vector<char> rec_;
  // The current record as stored, kept only while watched: the image before a change.
  std::vector<char> stored_;
  RecordChangeObserver* watcher_ = nullptr;
  std::optional<std::uint32_t> lockedRec_;
  // Read window: records [winFirst_, winFirst_ + winCount_) cached.
  std::vector<char> window_;
  std::uint32_t winFirst_ = 0;
  std::uint32_t winCount_ = 0;
};

/// Writes a new DBF file sequentially: the header, then records, then the end mark.
/// Used by every whole-table rewrite; the file appears under its name only on commit(),
/// atomically (written beside it, flushed, renamed over). Until then the target is
/// untouched, and an unfinished writer leaves nothing behind.
class DbfWriter {
 public:
  DbfWriter(const std::filesystem::path& target, const Layout& layout, char languageDriver = 0x26);
  ~DbfWriter();
  DbfWriter(const DbfWriter&) = delete;
  DbfWriter& operator=(const DbfWriter&) = delete;
  const Layout& layout() const { return layout_; }
  std::size_t recordLength() const { return recLen_; }
  /// Appends one record image (recordLength() bytes, deletion flag first).
  void add(const char* record);
  /// Appends n consecutive record images.
  void add(const char* first, std::size_t n);
  /// Flushes, closes and renames the file over `target`. Returns the open descriptor
  /// when keepOpen is set (the caller then owns it), else -1. Throws DbfError(Locked)
  /// and leaves the target as it was when another user has the target table open.
  int commit(bool keepOpen = false, OpenMode lockMode = OpenMode::Exclusive);
  std::uint32_t count() const { return count_; }
  /// For a work file that is deleted after use: commit() renames it into place without
  /// waiting for the disk.
  void skipFlush() { flush_ = false; }
  /// The records so far on disk now (unless skipFlush), so that commit() has little
  /// left to wait for.
  void flushSoFar();
  /// Takes the room of about `records` records on the disk at once, where the file
  /// system can: writing into it is quicker than growing the file page by page, and
  /// commit() gives back what was not used. Nothing happens where it cannot.
  void expect(std::size_t records);

 private:
  friend class Table;
  // A copy of an open table: its header as stored is the template (field descriptors
  // kept as they are), with today's date, the count and the CP866 language driver.
  DbfWriter(const std::filesystem::path& target, const Layout& layout, std::size_t recLen,
            const std::vector<char>& headerTemplate, bool replacingOwnTable);
  void start(std::vector<char> header);
  void flushBuffer();
  void writeAll(const char* p, std::size_t len);
  std::filesystem::path target_;
  std::filesystem::path temp_;
  Layout layout_;
  std::size_t recLen_ = 0;
  int fd_ = -1;
  std::uint32_t count_ = 0;
  std::vector<char> buffer_;
  std::uint64_t written_ = 0;  // bytes of the new file written so far
  std::uint64_t writebackStarted_ = 0;
  std::uint64_t reserved_ = 0;  // the file's size as expect() set it
  bool committed_ = false;
  bool replacingOwnTable_ = false;
  bool flush_ = true;
};

/// Builds the in-memory layout: normalises names and computes offsets. Throws
/// DbfError(Value) for an impossible layout.
Layout normalizeLayout(Layout layout);

}  // namespace zatrax::platform
