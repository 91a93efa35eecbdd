/*
 * Reads and writes a small text file, the path going through UTF-8 both ways, so that last() finds
 * what remember() wrote.
 */
#include "platform/remembered_folder.h"

#include <fstream>
#include <string>
#include <system_error>

#include "platform/disk_tools.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;

namespace zatrax::platform {
namespace {

constexpr std::string_view kKey = "folder=";

}  // namespace

std::optional<fs::path> RememberedFolder::last() const {
  std::ifstream in(file_);
  std::string line;
  // A bare "folder=" is passed over and the search goes on.
  while (std::getline(in, line))
    if (line.starts_with(kKey) && line.size() > kKey.size()) return pathFromUtf8(line.substr(kKey.size()));
  return std::nullopt;
}

bool RememberedFolder::remember(const fs::path& folder) const {
  std::error_code ec;
  // `ec` only keeps this from throwing; the answer comes from the write alone.
  fs::create_directories(file_.parent_path(), ec);
  return writeFileSafely(file_, std::string(kKey) + pathAsUtf8(folder) + "\n", ".zatrax", ".tmp");
}

}  // namespace zatrax::platform
