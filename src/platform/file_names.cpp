/*
 * Finds files whatever the case of their last path component, trying the exact spelling before
 * scanning the folder.
 */
#include "platform/file_names.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace zatrax::platform {

std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

fs::path resolveFile(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  fs::path dir = path.parent_path();
  std::string wanted = upperAscii(path.filename().string());
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    // With several spellings present, the first one the folder iteration yields is taken, and that
    // order is unspecified.
    if (upperAscii(it->path().filename().string()) == wanted) return dir / it->path().filename();
  }
  return dir / wanted;
}

bool fileExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(resolveFile(path), ec);
}

}  // namespace zatrax::platform
