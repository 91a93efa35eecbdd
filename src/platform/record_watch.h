#pragma once
// Who is told before a record of a watched table changes: the change journal writes
// its entry first, so that a change that reached a table is always in the journal.
// Only single-record writes and marked deletions are told; rewrites that reorder or
// drop deleted records (pack, sort) change no record.
#include <string_view>

namespace zatrax::platform {

class Table;

class RecordChangeObserver {
 public:
  virtual ~RecordChangeObserver() = default;
  /// A record of `table` is about to change from `before` to `after` (whole record
  /// images, the deletion flag first). Throwing refuses the change: the table keeps
  /// `before`.
  virtual void changing(const Table& table, std::string_view before, std::string_view after) = 0;
  /// Everything changing() was told is safe on disk before the table is written.
  virtual void settle() = 0;
  /// Forgets what changing() was told since the last settle(): that change is not made.
  virtual void abandon() = 0;
};

}  // namespace zatrax::platform
