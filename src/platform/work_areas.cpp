/*
 * Keeps the open tables in a vector, with current_ as the index of the selected one. Aliases are
 * stored in upper case and each lookup folds its argument the same way, so ASCII case does not
 * matter.
 */
#include "platform/work_areas.h"

#include <stdexcept>

#include "platform/file_names.h"

namespace zatrax::platform {

Table& WorkAreas::use(const std::filesystem::path& path, OpenMode mode, std::string alias) {
  if (alias.empty()) alias = path.stem().string();
  alias = upperAscii(alias);
  // The old area goes before the new table is opened, so if the opening throws, that alias is left
  // closed.
  close(alias);
  auto table = Table::open(path, mode);
  areas_.push_back({alias, std::move(table)});
  current_ = areas_.size() - 1;
  // The table lives behind a unique_ptr, so this reference survives growth of areas_ and ends when
  // the area is closed.
  return *areas_.back().table;
}

bool WorkAreas::has(const std::string& alias) const {
  std::string up = upperAscii(alias);
  for (const auto& a : areas_)
    if (a.alias == up) return true;
  return false;
}

Table& WorkAreas::select(const std::string& alias) {
  std::string up = upperAscii(alias);
  for (std::size_t i = 0; i < areas_.size(); ++i)
    if (areas_[i].alias == up) {
      current_ = i;
      return *areas_[i].table;
    }
  throw std::out_of_range("no work area " + alias);
}

// Looks up as select() does but leaves the current area as it is.
Table& WorkAreas::area(const std::string& alias) {
  std::string up = upperAscii(alias);
  for (auto& a : areas_)
    if (a.alias == up) return *a.table;
  throw std::out_of_range("no work area " + alias);
}

Table& WorkAreas::current() {
  if (areas_.empty()) throw std::logic_error("no table is open");
  return *areas_[current_].table;
}

void WorkAreas::close(const std::string& alias) {
  std::string up = upperAscii(alias);
  for (std::size_t i = 0; i < areas_.size(); ++i)
    if (areas_[i].alias == up) {
      areas_.erase(areas_.begin() + static_cast<long>(i));
      // After a removal the last area becomes current, which keeps the index in range. An unknown
      // alias changes nothing.
      current_ = areas_.empty() ? 0 : areas_.size() - 1;
      return;
    }
}

void WorkAreas::closeAll() {
  areas_.clear();
  current_ = 0;
}

}  // namespace zatrax::platform
