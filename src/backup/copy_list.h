#pragma once
// The list of copies offered for a restore.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace zatrax::backup {

struct BackupCopy {
  std::string path;    ///< PATHZIP + the entry's name
  /// "Архивная копия от " + the date of the last ten characters; for a roll-back copy
  /// "Копия перед восстановлением (HH:MM:SS) от " + the date.
  platform::Text line;
  bool archiveItself = false;  ///< `path` is the archive (a copy saved elsewhere), not its folder
};

/// Every entry of `pathZip` (the PATHZIP text, ending with a separator) whose name holds a
/// hyphen, sorted ascending as text (the roll-back copies, "OTKAT-...", come last).
std::vector<BackupCopy> listCopies(const std::string& pathZip);

}  // namespace zatrax::backup
