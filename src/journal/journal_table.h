#pragma once
// The change journal IZMEN.DB: one record per change of an expense table or a reference
// book, the records before and after as their stored bytes. The program only ever
// appends to it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbf_field.h"
#include "platform/open_file.h"

namespace zatrax::journal {

inline constexpr const char* kJournalFile = "IZMEN.DB";

/// The actions, as stored in ACTION.
enum class Action : char {
  Added = '+',
  Changed = '=',
  Deleted = '-',
  IntoArchive = '>',
  FromArchive = '<',
  Restored = 'R',
  Returned = 'V',
  NewJournal = 'N',  ///< the first entry of a journal begun after a damaged one was set aside
};

/// The letter an action is stored as in ACTION.
constexpr char letter(Action a) { return static_cast<char>(a); }
/// Whether a stored letter is that action.
constexpr bool is(char stored, Action a) { return stored == letter(a); }

/// One entry; texts in CP866 as stored (trailing blanks trimmed when read).
struct Entry {
  std::chrono::year_month_day date{};
  std::string time;      ///< "HH:MM:SS"
  std::string user;
  std::string host;
  std::string routine;
  char action = '=';
  std::string table;     ///< upper case, "FACT.DB"
  std::string before;    ///< the record's field bytes before (BEFORE + BEFOREX)
  std::string after;     ///< and after (AFTER + AFTERX)
  std::string note;
  std::uint32_t recNo = 0;  ///< its place in the journal, 1-based (set when read)
};

const platform::Layout& journalLayout();
/// The longest record image an entry holds (BEFORE and BEFOREX together).
std::size_t maxImage();
/// True for the journal's own file name, whatever its case.
bool isJournalFile(const std::string& name);

/// The record of an entry, field bytes without the deletion flag. Texts longer than
/// their fields are cut; an image longer than maxImage() is refused (std::length_error).
std::string encode(const Entry& e);
/// An entry from its record (field bytes, without the deletion flag).
Entry decode(std::string_view record);
/// The same into `e`, whose strings keep their room (recNo 0).
void decodeInto(std::string_view record, Entry& e);

/// Creates an empty journal in `pathDb` when there is none; false when it cannot be.
bool ensureJournal(const std::filesystem::path& pathDb);

/// Sets the journal of `pathDb` aside under the name IZMEN_YYYYMMDD.DB of `day` (with
/// _2, _3, ... when taken), beside the tables, so that backup copies carry it. Returns
/// the name it now has. Throws platform::DbfError when it cannot be renamed.
std::string setAside(const std::filesystem::path& pathDb, std::chrono::year_month_day day);

/// Appends entries to the journal of `pathDb` (created when missing), durable before
/// this returns. Throws platform::DbfError when it cannot.
void appendEntries(const std::filesystem::path& pathDb, const std::vector<Entry>& entries);

/// A journal file read without a lock, as it stands when opened: records torn by a
/// stopped writer lie past its count and are no entries. Throws platform::DbfError
/// when the file is no journal.
class JournalFile {
 public:
  explicit JournalFile(const std::filesystem::path& file);
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;
  std::uint32_t count() const { return count_; }
  std::size_t recordLength() const { return recLen_; }
  /// The entries of records first..first+count-1 (1-based), in order.
  std::vector<Entry> read(std::uint32_t first, std::uint32_t count);
  /// Every record's field bytes, in order.
  std::vector<std::string> records();
  /// The entries of records first..first+count-1 decoded one after the other into `e`
  /// (its strings' room kept from entry to entry) and handed to `fn`, which returns
  /// false to stop.
  void visit(std::uint32_t first, std::uint32_t count, Entry& e, const std::function<bool(Entry&)>& fn);
  /// The same with the records read into `buffer`: threads that each bring their own
  /// read one journal side by side.
  void visit(std::uint32_t first, std::uint32_t count, std::string& buffer, Entry& e,
             const std::function<bool(Entry&)>& fn) const;

 private:
  std::filesystem::path path_;
  std::optional<platform::OpenFile> in_;
  std::string buffer_;
  // Records first.. into `buffer`; its bytes.
  const char* readRecords(std::uint32_t first, std::uint32_t count, std::string& buffer) const;
  std::size_t headerLen_ = 0;
  std::size_t recLen_ = 0;
  std::uint32_t count_ = 0;
};

/// Every entry of a journal file in order.
std::vector<Entry> readAll(const std::filesystem::path& file);

}  // namespace zatrax::journal
