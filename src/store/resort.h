#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/work_areas.h"

namespace zatrax::store {

/// Re-sort by copy: sorts the table open exclusively in `areas` under `alias` on `keys`
/// into `dbk` (replacing an older one) and, only when both files have the same size,
/// replaces the table with the sorted records while it is still held; then closes all
/// tables. The replacement is atomic: a crash leaves the old table or the sorted one.
/// Returns true when replaced. Throws DbfError when the sort or the replacement fails.
bool resortByCopy(platform::WorkAreas& areas, const std::string& alias, const std::filesystem::path& dbk,
                  const std::vector<std::string>& keys);

}  // namespace zatrax::store
