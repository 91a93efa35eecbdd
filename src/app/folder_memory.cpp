#include "app/folder_memory.h"

#include <fstream>
#include <string>
#include <system_error>

#include "platform/disk_tools.h"
#include "platform/path_text.h"
#include "platform/user_account.h"

namespace fs = std::filesystem;

namespace zatrax::app {
namespace {

constexpr std::string_view kKey = "folder=";

}  // namespace

fs::path homeFolder() { return platform::homeFolder(); }

FolderMemory FolderMemory::forUser() { return FolderMemory(platform::settingsFolder() / "zatrax" / "zatrax.conf"); }

std::optional<fs::path> FolderMemory::last() const {
  std::ifstream in(file_);
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(kKey) && line.size() > kKey.size()) return platform::pathFromUtf8(line.substr(kKey.size()));
  return std::nullopt;
}

bool FolderMemory::remember(const fs::path& folder) const {
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  return platform::writeFileSafely(file_, std::string(kKey) + platform::pathAsUtf8(folder) + "\n", ".zatrax", ".tmp");
}

}  // namespace zatrax::app
