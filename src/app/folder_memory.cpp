#include "app/folder_memory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/disk_tools.h"

namespace fs = std::filesystem;

namespace zatrax::app {
namespace {

constexpr std::string_view kKey = "folder=";

}  // namespace

fs::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

FolderMemory FolderMemory::forUser() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
  fs::path config = xdg && *xdg && fs::path(xdg).is_absolute() ? fs::path(xdg) : homeFolder() / ".config";
  return FolderMemory(config / "zatrax" / "zatrax.conf");
}

std::optional<fs::path> FolderMemory::last() const {
  std::ifstream in(file_);
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(kKey) && line.size() > kKey.size()) return fs::path(line.substr(kKey.size()));
  return std::nullopt;
}

bool FolderMemory::remember(const fs::path& folder) const {
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  return platform::writeFileSafely(file_, std::string(kKey) + folder.string() + "\n", ".zatrax", ".tmp");
}

}  // namespace zatrax::app
