#pragma once
// Where the program works: the folder it was started in or given, or the one the user
// chooses in the question "Папка программы".
#include <filesystem>
#include <optional>

#include "app/folder_memory.h"
#include "ui/clock.h"
#include "ui/library.h"

namespace zatrax::app {

/// True for a folder that holds DB, whatever its letter case. That alone does not make it
/// a program folder: the home folder never is one (chooseProgramFolder refuses it).
bool holdsDbFolder(const std::filesystem::path& folder);

/// Why `folder` cannot be worked in as a program folder (Russian, CP866 lines); empty
/// when it can: it exists, holds DB, and both may be read and written.
ui::Lines folderProblem(const std::filesystem::path& folder);

/// How the program was started.
struct StartPlace {
  std::filesystem::path current;   ///< the folder it was started in
  std::filesystem::path argument;  ///< FOLDER of `zatrax FOLDER`; empty when none
  std::filesystem::path home;      ///< the user's home folder, never a program folder
  /// The files a new folder is made from; nullopt when the program finds none.
  std::optional<std::filesystem::path> installed;
};

/// The program folder to work in. Started in (or given) a program folder other than the
/// home folder: that folder,
/// asking nothing and remembering nothing. Otherwise, unless a FOLDER was given, the
/// remembered folder when it still works; else the question, again after every refusal (a Russian message says
/// why), until a folder works: the chosen one is remembered. A new folder is laid out
/// from the installed files; a folder that is not empty and not a program folder, or
/// the home folder itself, is refused. nullopt when the user leaves.
std::optional<std::filesystem::path> chooseProgramFolder(ui::Library& ui, const ui::Clock& clock,
                                                         const StartPlace& start, const FolderMemory& memory);

}  // namespace zatrax::app
