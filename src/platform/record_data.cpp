/*
 * Tells a record with something in it from an empty one, stopping at the first filled field.
 */
#include <algorithm>

#include "platform/dbf_table.h"

namespace zatrax::platform {

bool holdsData(const Layout& layout, const RecordView& r) {
  for (std::size_t i = 0; i < layout.size(); ++i) {
    std::string_view v = r.raw(static_cast<int>(i));
    bool numeric = layout[i].type == 'N' || layout[i].type == 'F';
    // A digit from 1 to 9 fills a numeric field: "0.00" counts as empty, "0.50" as filled.
    bool filled = numeric ? std::any_of(v.begin(), v.end(), [](char c) { return c >= '1' && c <= '9'; })
                          : v.find_first_not_of(' ') != std::string_view::npos;
    if (filled) return true;
  }
  return false;
}

}  // namespace zatrax::platform
