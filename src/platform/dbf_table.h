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

namespace zatrax::platform {

enum class OpenMode { Exclusive, Shared };

/// Read-only view of one record's bytes; valid until the table moves or changes.
class RecordView {
 public:
  RecordView(const Layout& layout, const char* data) : layout_(&layout), data_(data) {}
  bool deleted() const { return data_[0] == '*'; }
  /// The field's bytes as stored (character fields blank-padded).
  std::string_view raw(int field) const;
  Text str(int field) const { return Text(raw(field)); }
  /// Numeric value scaled by 10^scale (num(f) is the whole part of an integer field).
  std::int64_t scaled(int field, int scale) const;
  std::int64_t num(int field) const { return scaled(field, 0); }
  Money money(int field) const { return Money(scaled(field, 2)); }
  std::optional<std::chrono::year_month_day> date(int field) const;
  bool logical(int field) const;
  const char* data() const { return data_; }

 private:
  const Layout* layout_;
  const char* data_;
};

using RecordPredicate = std::function<bool(const RecordView&)>;

class Table {
 public:
  /// Opens `path` (found case-insensitively). Throws DbfError: Missing, Locked
  /// (another user holds it), Damaged (header or size wrong) or Io.
  static std::unique_ptr<Table> open(const std::filesystem::path& path, OpenMode mode);
  /// Creates (or replaces, atomically) an empty table with this layout.
  static void create(const std::filesystem::path& path, const Layout& layout);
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

  /// Calls fn for every record in order, skipping deleted ones; fast sequential read.
  void forEach(const std::function<void(const RecordView&)>& fn);
  /// Writes a new table at `target` with the records sorted ascending on `keys`
  /// (numbers by value, text byte by byte); equal keys keep their record order.
  void sortTo(const std::filesystem::path& target, const std::vector<std::string>& keys);
  /// Writes a new table at `target` with this layout and the records `pred` accepts.
  std::size_t copyTo(const std::filesystem::path& target, const RecordPredicate& pred);
  /// Appends the records of another table that `pred` accepts (fields matched by name).
  std::size_t appendFrom(const std::filesystem::path& source, const RecordPredicate& pred);

  /// Locks the current record against other lockers (works while shared).
  bool lockRecord();
  void unlockRecord();

 private:
  Table() = default;
  void load(const std::filesystem::path& path, OpenMode mode);
  void readCurrent();
  void writeCurrent();
  void writeCount();
  void refreshCount();
  void rewrite(const char* what, const std::function<void(class DbfWriter&)>& fill);
  std::uint64_t recordOffset(std::uint32_t recno) const;
  void requireExclusive(const char* what) const;
  void requireWritable() const;

  std::filesystem::path path_;
  OpenMode mode_ = OpenMode::Shared;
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
  /// Flushes, closes and renames the file over `target`. Returns the open descriptor
  /// when keepOpen is set (the caller then owns it), else -1. Throws DbfError(Locked)
  /// and leaves the target as it was when another user has the target table open.
  int commit(bool keepOpen = false, OpenMode lockMode = OpenMode::Exclusive);
  std::uint32_t count() const { return count_; }

 private:
  friend class Table;
  // A copy of an open table: its header as stored is the template (field descriptors
  // kept as they are), with today's date, the count and the CP866 language driver.
  DbfWriter(const std::filesystem::path& target, const Layout& layout, std::size_t recLen,
            const std::vector<char>& headerTemplate, bool replacingOwnTable);
  void start(std::vector<char> header);
  void flushBuffer();
  std::filesystem::path target_;
  std::filesystem::path temp_;
  Layout layout_;
  std::size_t recLen_ = 0;
  int fd_ = -1;
  std::uint32_t count_ = 0;
  std::vector<char> buffer_;
  bool committed_ = false;
  bool replacingOwnTable_ = false;
};

/// Builds the in-memory layout: normalises names and computes offsets. Throws
/// DbfError(Value) for an impossible layout.
Layout normalizeLayout(Layout layout);

}  // namespace zatrax::platform
