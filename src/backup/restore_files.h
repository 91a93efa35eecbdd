#pragma once
// Putting the data files of a copy back into the data folder.
#include <filesystem>
#include <memory>

#include "ui/context.h"

namespace zatrax::backup {

/// A restore of one copy, in the order that leaves nothing behind when refused: the copy
/// read and every data file it replaces held (announced, so others see who holds them)
/// before the first question; then its contents shown and extracted; then, once the
/// caller has made its roll-back copy, the files put in place by renames.
class CopyRestore {
 public:
  /// Reads the archive `zip` and holds the files it replaces. A damaged archive, one that
  /// holds anything but data files, or files others hold are told to the user, and the
  /// restore is not ready.
  CopyRestore(ui::Context& ctx, const std::filesystem::path& zip);
  ~CopyRestore();
  bool ready() const { return ready_; }

  /// Shows the contents (TESTANDSHOWARCHIVE, under the name `shown`) and, when the user
  /// goes on, extracts every file into a work folder beside the data and checks room.
  /// False, told, when the user stops or it fails; the data folder is as it was.
  bool unpack(const std::filesystem::path& shown);

  /// Puts every extracted file in place of its data file, the restore in the journal
  /// first. `copyName` names the copy in the journal (its date). True when restored.
  bool replace(const ui::Text& copyName);

 private:
  struct State;
  ui::Context& ctx_;
  std::unique_ptr<State> state_;
  bool ready_ = false;
};

}  // namespace zatrax::backup
