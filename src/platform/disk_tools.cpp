/*
 * Wraps file system calls so that failures come back as plain results, using error_code overloads
 * and raw POSIX calls. The mask matcher filters a folder listing, and deletion by mask works from
 * that filtered list. Both safe writers take one path: pick an unused name beside the target, fill
 * that file, flush it, then rename it over the target and flush the folder. Flushing before the
 * rename matters, since otherwise a crash could leave the target's name on data that never reached
 * the disk.
 */
#include "platform/disk_tools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace zatrax::platform {
namespace {

// toupper is undefined for negative values, which a plain char above 127 can be, hence the cast to
// unsigned char.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// A type that cannot be read gives false, so filesByMask keeps such an entry as a file.
bool entryIsFolder(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_directory(ec);
}

bool syncPath(const fs::path& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool matchesMask(std::string_view name, std::string_view mask) {
  // Iterative wildcard match with one back-tracking point for the last '*'.
  std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || upper(mask[m]) == upper(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      // The star first stands for no characters; its place and the current name position are
      // remembered for a retry.
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching resumes after it. "AAB"
      // against "*AB" fails at the second A, restarts there with the star holding the first A, and
      // matches.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Mask left over other than stars needs more characters, so "FACT" does not match "FACT?".
  return m == mask.size();
}

std::vector<std::string> listFolder(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // An error midway ends the loop, and the names read so far are still returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> filesByMask(const fs::path& folder, std::string_view mask) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!entryIsFolder(*it) && matchesMask(name, mask)) out.push_back(std::move(name));
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool deleteByMask(const fs::path& folder, std::string_view mask) {
  bool all = true;
  // The names are gathered before anything is deleted, so the folder does not change under its
  // iterator. One failure does not stop the rest.
  for (const auto& name : filesByMask(folder, mask)) {
    std::error_code ec;
    fs::remove(folder / name, ec);
    if (ec) all = false;
  }
  return all;
}

bool makeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The final check decides, so a folder that already existed also gives true.
  return fs::is_directory(folder, ec);
}

bool removeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::remove(folder, ec);
  // symlink_status does not follow links, so a dangling link still counts as present.
  return !fs::exists(fs::symlink_status(folder, ec));
}

std::optional<std::uintmax_t> freeSpace(const fs::path& path) {
  std::error_code ec;
  auto info = fs::space(path, ec);
  if (ec || info.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
  return info.available;
}

fs::path uniquePath(const fs::path& folder, std::string_view prefix, std::string_view suffix) {
  static std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789ABCDEF";
  for (;;) {
    std::string name(prefix);
    auto v = rng();
    // Takes the low 32 bits, lowest digit first: 0x1A gives "A1000000".
    for (int i = 0; i < 8; ++i) name += hex[(v >> (4 * i)) & 0xF];
    name += suffix;
    fs::path p = folder / name;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(p, ec))) return p;
  }
}

namespace {
std::atomic<bool> syncsFail{false};
}  // namespace

void failSyncsForTesting(bool fail) { syncsFail.store(fail); }

// The test switch acts here only; syncFolder still flushes for real.
bool syncFile(const fs::path& file) { return !syncsFail.load() && syncPath(file, O_RDONLY); }

bool syncFolder(const fs::path& folder) { return syncPath(folder, O_RDONLY | O_DIRECTORY); }

bool renameOver(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  // The flush result is not passed on, because the target has already been replaced by now.
  syncFolder(to.parent_path());
  return true;
}

bool isFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec) && !ec;
}

std::vector<fs::path> userMediaFolders(const std::string& user) {
  if (user.empty()) return {};
  return {fs::path("/media") / user, fs::path("/run/media") / user};
}

std::vector<fs::path> mountFolders() { return {"/media", "/mnt"}; }

std::vector<fs::path> mountPointsIn(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code keeps one unreadable entry from ending the loop, which tests ec.
    std::error_code e2;
    if (it->is_directory(e2) || it->is_symlink(e2)) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool writeFileSafely(const fs::path& to, std::string_view bytes, std::string_view tempPrefix,
                     std::string_view tempSuffix, Permissions permissions) {
  // The new file must share the target's file system for rename to work; a bare name means the
  // current folder.
  const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
  const fs::path temp = uniquePath(folder, tempPrefix, tempSuffix);
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out the buffer, so a late error such as a full disk shows in the stream state
    // tested below.
    out.close();
    if (permissions == Permissions::KeptFromTarget) {
      const auto old = fs::status(to, ec);
      if (!ec && fs::exists(old)) fs::permissions(temp, old.permissions(), ec);
    }
    if (out && syncFile(temp) && renameOver(temp, to)) return true;
  }
  fs::remove(temp, ec);
  return false;
}

bool copyFileSafely(const fs::path& from, const fs::path& to) {
  fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
  fs::path temp = uniquePath(folder, "~", ".TMP");
  std::error_code ec;
  // The chain stops at the first failure, so an incomplete or unflushed copy is never renamed over
  // the target.
  bool ok = fs::copy_file(from, temp, fs::copy_options::none, ec) && !ec && syncFile(temp) && renameOver(temp, to);
  if (!ok) fs::remove(temp, ec);
  return ok;
}

FileStamp fileStamp(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
  return {static_cast<std::uintmax_t>(st.st_size), st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec,
          static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace zatrax::platform
