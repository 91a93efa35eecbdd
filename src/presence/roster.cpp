/*
 * Lists the copies at work on a data folder and clears away the files of those that ended
 * abruptly. Both folder walks go through readLive, which tells by the lock on the alive byte
 * whether a file has an owner, and reads its text only then. runningCopies keeps the announcement,
 * while removeDeadAnnouncements uses only the `dead` flag.
 */
#include "presence/roster.h"

#include <algorithm>
#include <chrono>

#include "platform/file_names.h"
#include "platform/open_file.h"
#include "presence/announcement_file.h"

namespace fs = std::filesystem;

namespace zatrax::presence {
namespace {

// The start as a sortable key: "DD.MM.YYYY HH:MM:SS" → "YYYYMMDD HH:MM:SS".
std::string sortKey(const std::string& when) {
  // A text too short to hold a date is its own key, as substr would throw past its end.
  // "05.03.2024 09:00:00" becomes "20240305 09:00:00".
  if (when.size() < 10) return when;
  return when.substr(6, 4) + when.substr(3, 2) + when.substr(0, 2) + when.substr(10);
}

// `dead` is set only for a file that opened and has no owner's lock. An empty result alone proves
// nothing: the file may be gone, not lockable or not an announcement, and must not be removed for
// that.
std::optional<Announcement> readLive(const fs::path& file, bool& dead) {
  dead = false;
  auto open = platform::OpenFile::openForReading(file);
  if (!open) return std::nullopt;  // gone meanwhile: its copy ended
  if (!open->heldByOther(kAliveByte)) {
    dead = true;
    return std::nullopt;
  }
  if (!open->lock(platform::LockKind::Shared, kContentBytes, platform::LockWait::Yes)) return std::nullopt;
  const std::string text = open->readAll(std::size_t{1} << 20);
  open->unlock(kContentBytes);
  return fromJson(text);
}

bool olderThanAMinute(const fs::path& file) {
  std::error_code ec;
  auto written = fs::last_write_time(file, ec);
  // A file whose time cannot be read counts as new and so is kept.
  return !ec && fs::file_time_type::clock::now() - written > std::chrono::minutes(1);
}

}  // namespace

std::vector<RunningCopy> runningCopies(const fs::path& dataFolder) {
  std::vector<RunningCopy> out;
  std::error_code ec;
  for (fs::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isAnnouncementName(it->path().filename().string())) continue;
    bool dead = false;
    if (auto said = readLive(it->path(), dead)) out.push_back({std::move(*said), it->path()});
  }
  // Copies started within the same second keep the order in which the folder listed them.
  std::stable_sort(out.begin(), out.end(), [](const RunningCopy& a, const RunningCopy& b) {
    return sortKey(a.said.started) < sortKey(b.said.started);
  });
  return out;
}

void removeDeadAnnouncements(const fs::path& dataFolder) {
  std::error_code ec;
  for (fs::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool staging = isStagingName(name);
    if (!staging && !isAnnouncementName(name)) continue;
    // A staging file exists for a moment before its lock is taken, so a missing lock proves
    // nothing while it is fresh.
    if (staging && !olderThanAMinute(it->path())) continue;
    bool dead = false;
    readLive(it->path(), dead);
    std::error_code rec;
    if (dead) fs::remove(it->path(), rec);
  }
}

std::vector<RunningCopy> holdersOf(const fs::path& dataFolder, const fs::path& table) {
  const std::string name = platform::upperAscii(table.filename().string());
  std::vector<RunningCopy> out;
  for (auto& copy : runningCopies(dataFolder))
    if (copy.said.holding(name)) out.push_back(std::move(copy));
  return out;
}

}  // namespace zatrax::presence
