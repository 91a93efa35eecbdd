#pragma once
// Setting up a new program folder for a new working year.
#include <filesystem>
#include <vector>

#include "platform/running_program.h"
#include "ui/context.h"

namespace zatrax::newfolder {

/// What the new folder is made from, and where it may go.
struct NewDirOptions {
  /// The running program's executable: copied into the new folder under its real name,
  /// and its presence there means that the program was installed there before.
  std::filesystem::path executable = platform::runningProgram();
  /// The base folders offered as install places when usable; empty for the usual ones
  /// (the parent of the program folder, the home folder, mounted media).
  std::vector<std::filesystem::path> candidates;
};

/// "Создание новой папки программы" for the running program.
void NEW_DIR(ui::Context& ctx);
/// The same with the executable and the candidate places given.
void NEW_DIR(ui::Context& ctx, const NewDirOptions& options);

}  // namespace zatrax::newfolder
