#pragma once
// This copy's writer of the change journal: told of every record change of the tables
// it watches, it writes the entry before the change reaches the table.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "journal/journal_table.h"
#include "platform/dbf_table.h"
#include "platform/who.h"

namespace zatrax::journal {

/// The moment of an entry: its date and "HH:MM:SS".
struct Moment {
  std::chrono::year_month_day date{};
  std::string time;
};

class Recorder : public platform::RecordChangeObserver {
 public:
  Recorder(std::filesystem::path pathDb, platform::Who who, std::function<Moment()> now);

  /// The routine whose changes are recorded now ("VVOD", "S__UCH", ...).
  void setRoutine(std::string routine) {
    routine_ = std::move(routine);
    typing_.clear();
  }
  const std::string& routine() const { return routine_; }

  /// Writes one entry of its own (moves, restores, returns) at once; who, when and the
  /// routine are filled in. Throws platform::DbfError when the journal cannot take it.
  void record(Entry e);
  /// An entry with who, when and the routine filled in.
  Entry stamped(Entry e) const;

  /// Where settled entries go instead of the journal's file while set: the server's
  /// journal, written in the same transaction as their change. Empty: the file again.
  void setSink(std::function<void(std::vector<Entry>)> sink) { sink_ = std::move(sink); }

  void changing(const platform::Table& table, std::string_view before, std::string_view after) override;
  void settle() override;
  void abandon() override {
    pending_.clear();
    typing_.clear();
  }

 private:
  std::filesystem::path pathDb_;
  platform::Who who_;
  std::function<Moment()> now_;
  std::string routine_;
  std::vector<Entry> pending_;
  std::function<void(std::vector<Entry>)> sink_;
  // Per table, the record this routine's run added and is still typing, as it now is.
  std::map<std::string, std::string> typing_;
};

/// The note of a change that goes on typing a record its routine's run added: the
/// journal's window shows the addition and these steps as one row.
std::string typingNote();

/// The action a change of a record stands for, or 0 when it is no change to record: a
/// blank row appended or removed, a record written back as it was.
char classify(std::string_view before, std::string_view after);

}  // namespace zatrax::journal
