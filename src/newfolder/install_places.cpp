#include "newfolder/install_places.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "newfolder/system_mounts.h"
#include "platform/cp866.h"
#include "platform/disk_tools.h"
#include "platform/folder_rights.h"
#include "platform/path_text.h"
#include "platform/user_account.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::newfolder {
namespace {

void addPlace(std::vector<fs::path>& out, const fs::path& folder) {
  if (!folder.empty() && std::find(out.begin(), out.end(), folder) == out.end()) out.push_back(folder);
}

// The parent of the program folder and the home folder are local: taken as they really are.
void addFolder(std::vector<fs::path>& out, const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return;
  fs::path canonical = fs::canonical(folder, ec);
  if (!ec) addPlace(out, canonical);
}

// The system's own mounts there (a snap's image, a tmpfs) are no disk to keep a folder on.
void addSubfolders(std::vector<fs::path>& out, const fs::path& folder, const std::vector<fs::path>& system) {
  for (const auto& f : mountPointsIn(folder))
    if (std::find(system.begin(), system.end(), f) == system.end()) addPlace(out, f);
}

// The answers of one round of probes. Shared with the probing threads, which may outlive
// the round when a mount never answers.
struct Round {
  std::mutex mutex;
  std::condition_variable done;
  std::vector<char> usable;
  std::size_t answered = 0;
};

}  // namespace

std::vector<fs::path> usualPlaces(const fs::path& programDir) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::path program = fs::weakly_canonical(programDir, ec);
  if (ec) program = programDir;
  addFolder(out, program.parent_path());
  const UserAccount account = currentAccount();
  addFolder(out, account.home);
  const std::vector<fs::path> system = systemMountPoints();
  for (const fs::path& media : userMediaFolders(account.login)) addSubfolders(out, media, system);
  for (const fs::path& disks : mountFolders()) addSubfolders(out, disks, system);
  return out;
}

PlaceProbe systemProbe() {
  PlaceProbe p;
  p.writable = [](const fs::path& place) { return isFolder(place) && userMay(place, Access::Write | Access::Enter); };
  p.readOnly = [](const fs::path& place) { return onReadOnlyFileSystem(place); };
  return p;
}

std::vector<fs::path> usablePlaces(const std::vector<fs::path>& candidates, const PlaceProbe& probe) {
  auto round = std::make_shared<Round>();
  round->usable.assign(candidates.size(), 0);
  auto answer = [round](std::size_t i, bool ok) {
    std::lock_guard lock(round->mutex);
    round->usable[i] = ok;
    ++round->answered;
    round->done.notify_all();
  };
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    try {
      std::thread([answer, i, place = candidates[i], writable = probe.writable, readOnly = probe.readOnly] {
        bool ok = false;
        try {
          ok = writable(place) && !readOnly(place);
        } catch (...) {
        }
        answer(i, ok);
      }).detach();
    } catch (const std::system_error&) {
      answer(i, false);  // no thread to ask it in: the place is not offered
    }
  }
  std::vector<char> usable;
  {
    std::unique_lock lock(round->mutex);
    round->done.wait_for(lock, probe.limit, [&] { return round->answered == candidates.size(); });
    usable = round->usable;
  }
  std::vector<fs::path> out;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (usable[i]) out.push_back(candidates[i]);
  return out;
}

ui::Text placesSubtitle(const std::vector<fs::path>& places) {
  ui::Text s = ru("ВОЗМОЖНЫЕ МЕСТА: ");
  for (std::size_t i = 0; i < places.size(); ++i) s += (i ? ", " : "") + toCp866(pathAsUtf8(places[i]));
  return s;
}

}  // namespace zatrax::newfolder
