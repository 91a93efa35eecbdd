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

/// The live announcements of `dataFolder`, oldest start first. Reads only.
std::vector<RunningCopy> runningCopies(const std::filesystem::path& dataFolder);

/// Removes the announcements of `dataFolder` that no running copy holds, and the
/// staging files older than a minute that none holds (left by a copy killed while it
/// set up; one setting up now is done within the minute).
void removeDeadAnnouncements(const std::filesystem::path& dataFolder);

/// The running copies that hold `table` (a table of `dataFolder`), with how they hold it.
std::vector<RunningCopy> holdersOf(const std::filesystem::path& dataFolder, const std::filesystem::path& table);

}  // namespace zatrax::presence
