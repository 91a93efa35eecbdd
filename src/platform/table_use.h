#pragma once
// Who is told when this process opens or closes a table: the announcement of the running
// copy lists the tables it holds, so that a refusal elsewhere can name the holder. One
// observer per process; the engine itself does not care who listens.
#include <filesystem>

#include "platform/dbf_table.h"

namespace zatrax::platform {

class TableUseObserver {
 public:
  virtual ~TableUseObserver() = default;
  virtual void opened(const std::filesystem::path& table, OpenMode mode) noexcept = 0;
  virtual void closed(const std::filesystem::path& table, OpenMode mode) noexcept = 0;
};

/// Sets the process's observer (nullptr: none); it must outlive every table opened
/// while it is set, or be reset first.
void setTableUseObserver(TableUseObserver* observer);
TableUseObserver* tableUseObserver();

}  // namespace zatrax::platform
