#pragma once
// The running copies of the program on a data folder, read from their announcements. A
// file whose owner holds no lock belongs to a copy that was killed or whose machine
// stopped: it is never shown, and the reader may remove it.
#include <filesystem>
#include <string>
#include <vector>

#include "presence/announcement.h"

namespace zatrax::presence {

struct RunningCopy {
  Announcement said;
  std::filesystem::path file;
};

/// The live announcements of `dataFolder`, oldest start first. With `removeDead`, the
/// dead ones (and staging files older than a minute) are removed on the way.
std::vector<RunningCopy> runningCopies(const std::filesystem::path& dataFolder, bool removeDead = false);

/// The running copies that hold `table` (a table of `dataFolder`), with how they hold it.
std::vector<RunningCopy> holdersOf(const std::filesystem::path& dataFolder, const std::filesystem::path& table);

}  // namespace zatrax::presence
