#pragma once
// The sub-folders of a program folder, made alike by NEW_DIR's copy of a running folder
// and by a new folder laid out from the installed files.
#include <filesystem>
#include <vector>

namespace zatrax::newfolder {

/// Whether the layout includes the ZIP folder of backup copies.
enum class ZipFolder { Without, With };

/// The folder itself, then TEMP, RESOURCE and DB (and ZIP when asked), in the order
/// they are made.
std::vector<std::filesystem::path> programFolders(const std::filesystem::path& target, ZipFolder zip);

/// Makes `folder`, one level only: a folder is never made under a place that is not
/// there. True when it is a folder afterwards (one that existed counts as made).
bool makeOneLevel(const std::filesystem::path& folder);

}  // namespace zatrax::newfolder
