#pragma once
// Whether a data folder holds anything a backup copy would keep.
#include <filesystem>

namespace zatrax::backup {

/// True when a table of the catalogue in `pathDb` holds a live record (or cannot be
/// read, which is no proof of emptiness); false for a folder of empty tables. Never throws.
bool holdsRecords(const std::filesystem::path& pathDb);

}  // namespace zatrax::backup
