#pragma once
// The archive of the data folder: every "*.DB*" file, then every "*.LOG*" file, each
// stored under its bare file name. Hidden files are never taken.
#include <filesystem>
#include <string>
#include <vector>

namespace zatrax::backup {

/// The masks of the data files, in the order they go into a copy.
const std::vector<std::string>& dataMasks();

/// True when a file of this name belongs in a copy of the data folder.
bool isDataFileName(const std::string& name);

/// The files of the data folder that go into a copy, in archive order.
std::vector<std::string> dataFiles(const std::filesystem::path& pathDb);

/// Writes the archive of the data folder at `zip`, replacing an older one only when the
/// new one is complete and reads back; false when it could not be made.
bool writeDataArchive(const std::filesystem::path& pathDb, const std::filesystem::path& zip);

}  // namespace zatrax::backup
