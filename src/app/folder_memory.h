#pragma once
// The program folder the user chose last, remembered per user.
#include <filesystem>

#include "platform/remembered_folder.h"

namespace zatrax::app {

class FolderMemory : public platform::RememberedFolder {
 public:
  using RememberedFolder::RememberedFolder;

  /// The user's own: $XDG_CONFIG_HOME/zatrax/zatrax.conf, or ~/.config/zatrax/zatrax.conf
  /// (the home folder from HOME, else from the password database).
  static FolderMemory forUser();
};

/// The user's home folder: HOME when set, else the password database's.
std::filesystem::path homeFolder();

}  // namespace zatrax::app
