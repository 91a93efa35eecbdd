#include "store/resort.h"

#include <system_error>

#include "platform/file_names.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::store {

bool resortByCopy(WorkAreas& areas, const std::string& alias, const fs::path& dbk,
                  const std::vector<std::string>& keys) {
  Table& t = areas.area(alias);
  const fs::path table = t.path();
  const fs::path sorted = resolveFile(dbk);
  t.sortTo(sorted, keys);
  std::error_code e1, e2;
  const auto a = fs::file_size(sorted, e1);
  const auto b = fs::file_size(table, e2);
  const bool same = !e1 && !e2 && a == b;
  // Replaced while still held: another workstation opening the book now finds it busy,
  // never an old file whose edits the sorted one would then wipe out.
  if (same) t.replaceWith(sorted);
  areas.closeAll();
  return same;
}

}  // namespace zatrax::store
