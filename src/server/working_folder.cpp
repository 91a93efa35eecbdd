#include "server/working_folder.h"

#include <cstdlib>
#include <random>

#include "platform/user_account.h"

namespace fs = std::filesystem;

namespace zatrax::server {
namespace {

std::string hexHash(const std::string& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char ch : s) h = (h ^ ch) * 1099511628211ull;
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int i = 60; i >= 0; i -= 4) out += digits[(h >> i) & 0xF];
  return out;
}

fs::path cacheRoot() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "zatrax";
  return platform::homeFolder() / ".cache" / "zatrax";
}

// The folder's hold: a file that exists only while its owner has it open and locked.
std::optional<platform::OpenFile> holdOf(const fs::path& folder) {
  const fs::path file = folder / ".in-use";
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::error_code ec;
    if (auto f = platform::OpenFile::createNew(file, ec)) {
      if (f->lock(platform::LockKind::Exclusive, {0, 1}, platform::LockWait::No)) return f;
      return std::nullopt;
    }
    if (ec != std::errc::file_exists) return std::nullopt;
    auto other = platform::OpenFile::openForReading(file);
    if (other && other->heldByOther(0)) return std::nullopt;
    fs::remove(file, ec);  // left by a copy that ended without removing it
  }
  return std::nullopt;
}

}  // namespace

WorkingFolder WorkingFolder::forSession(const std::string& server, const std::string& user) {
  const fs::path cache = cacheRoot() / ("server-" + hexHash(server + "\n" + user));
  std::error_code ec;
  fs::create_directories(cache, ec);
  if (!ec)
    if (auto hold = holdOf(cache)) return WorkingFolder(cache, std::move(hold));
  std::random_device rd;
  fs::path temp = fs::temp_directory_path() / ("zatrax-server-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(temp, ec);
  return WorkingFolder(temp, std::nullopt);
}

WorkingFolder::~WorkingFolder() {
  if (path_.empty()) return;
  // A kept folder's hold goes with its file's lock: the next copy takes the file over.
  std::error_code ec;
  if (!hold_) fs::remove_all(path_, ec);
}

}  // namespace zatrax::server
