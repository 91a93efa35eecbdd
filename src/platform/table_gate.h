#pragma once
// A gate every opening of a table passes: a store that keeps the tables elsewhere (a
// database server) brings the table's file up to date and takes its hold before the
// engine opens it, and passes a change on and lets the hold go after the engine closes
// it. One gate per process; without one the engine works on the files alone.
#include <filesystem>

#include "platform/dbf_table.h"

namespace zatrax::platform {

class TableGate {
 public:
  virtual ~TableGate() = default;
  /// Before `table` is opened. Throws DbfError (Locked when it is held elsewhere).
  virtual void opening(const std::filesystem::path& table, OpenMode mode) = 0;
  /// After a table passed by opening() is closed, or failed to open; `written` when it
  /// may have changed meanwhile.
  virtual void closed(const std::filesystem::path& table, OpenMode mode, bool written) noexcept = 0;
  /// Before `table` is read without being opened (the journal's reader). Throws DbfError.
  virtual void reading(const std::filesystem::path& table) = 0;
};

/// Sets the process's gate (nullptr: none); it must outlive every table opened while it
/// is set, or be reset first.
void setTableGate(TableGate* gate);
TableGate* tableGate();

}  // namespace zatrax::platform
