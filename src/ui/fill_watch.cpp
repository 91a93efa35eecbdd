/*
 * Passes record changes on to the table's own watcher, except those that only write or delete the
 * values a filter filled in.
 */
#include "ui/fill_watch.h"

using namespace zatrax::platform;

namespace zatrax::ui {

void FillWatch::stand(Table& table) {
  if (inner_ || !table.watcher()) return;
  inner_ = table.watcher();
  table.watch(this);
}

void FillWatch::leave(Table& table) {
  if (!inner_) return;
  // Puts the watcher back only if this object is still the one in place.
  if (table.watcher() == this) table.watch(inner_);
  inner_ = nullptr;
}

void FillWatch::changing(const Table& table, std::string_view before, std::string_view after) {
  if (filling_) return;
  auto it = filled_.find(table.recNo());
  if (it == filled_.end() || before != it->second) {
    inner_->changing(table, before, after);
    return;
  }
  // A row holding only the filter's values is a blank row.
  if (!after.empty() && after[0] == '*') return;
  // Blanks of the same length stand in for the filled values, so the inner watcher sees a blank
  // row being filled.
  inner_->changing(table, std::string(before.size(), ' '), after);
}

}  // namespace zatrax::ui
