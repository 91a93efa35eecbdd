#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/work_areas.h"

namespace zatrax::store {

/// Re-sort by copy: sorts the table open in `areas` under `alias` on `keys` into
/// `dbk` (replacing an older one), closes all tables, and copies the sorted file over
/// the table only when both files have the same size. The copy back is atomic: a
/// crash leaves the old table or the sorted one. Returns true when copied back.
bool resortByCopy(platform::WorkAreas& areas, const std::string& alias, const std::filesystem::path& dbk,
                  const std::vector<std::string>& keys);

/// Copies `from` over `to` atomically (new file beside, flushed, renamed over).
void atomicCopy(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace zatrax::store
