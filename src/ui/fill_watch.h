#pragma once
// Stands between a browse's table and the table's watcher (the change journal) while
// rows added under a filter hold the values the filter gave them. Those values are no
// change of the user's: writing them and deleting a row still holding only them is
// told to no one, and the first value typed into such a row is told as a record added
// to a blank row.
#include <cstdint>
#include <map>
#include <string>

#include "platform/dbf_table.h"

namespace zatrax::ui {

class FillWatch : public platform::RecordChangeObserver {
 public:
  /// `filled`: the rows added under the filter, by record, as filled.
  explicit FillWatch(const std::map<std::uint32_t, std::string>& filled) : filled_(filled) {}

  /// Puts itself before `table`'s watcher; nothing when the table is not watched.
  void stand(platform::Table& table);
  /// Gives `table` its watcher back.
  void leave(platform::Table& table);
  /// While true, the changes made are the filter's values being written.
  void filling(bool on) { filling_ = on; }

  void changing(const platform::Table& table, std::string_view before, std::string_view after) override;
  void settle() override { inner_->settle(); }
  void abandon() override { inner_->abandon(); }

 private:
  const std::map<std::uint32_t, std::string>& filled_;
  platform::RecordChangeObserver* inner_ = nullptr;
  bool filling_ = false;
};

}  // namespace zatrax::ui
