/*
 * The platform layer finds the user's folders; this code only adds zatrax/zatrax.conf below the
 * settings folder.
 */
#include "app/folder_memory.h"

#include "platform/user_account.h"

namespace fs = std::filesystem;

namespace zatrax::app {

fs::path homeFolder() { return platform::homeFolder(); }

FolderMemory FolderMemory::forUser() { return FolderMemory(platform::settingsFolder() / "zatrax" / "zatrax.conf"); }

}  // namespace zatrax::app
