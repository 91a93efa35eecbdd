#include "newfolder/install_places.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <system_error>

#include "platform/dbf_table.h"
#include "platform/file_names.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::newfolder {
namespace {

void addFolder(std::vector<fs::path>& out, const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return;
  fs::path canonical = fs::canonical(folder, ec);
  if (ec) return;
  if (std::find(out.begin(), out.end(), canonical) == out.end()) out.push_back(canonical);
}

void addSubfolders(std::vector<fs::path>& out, const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) found.push_back(it->path());
  std::sort(found.begin(), found.end());
  for (const auto& f : found) addFolder(out, f);
}

bool probe(const fs::path& place) {
  const fs::path test = place / "proba.db";
  // Someone's own file of that name is never replaced or removed.
  if (fileExists(test)) return ::access(place.c_str(), W_OK) == 0;
  try {
    Table::create(test, {numField("NAME", 1)});
  } catch (const std::exception&) {  // a folder that cannot take the table is no place
    return false;
  }
  if (!fileExists(test)) return false;
  std::error_code ec;
  fs::remove(resolveFile(test), ec);
  return !ec;
}

}  // namespace

std::vector<fs::path> usualPlaces(const fs::path& programDir) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::path program = fs::weakly_canonical(programDir, ec);
  if (ec) program = programDir;
  addFolder(out, program.parent_path());
  std::string user;
  if (const passwd* pw = ::getpwuid(::getuid())) {
    addFolder(out, pw->pw_dir);
    user = pw->pw_name;
  }
  if (!user.empty()) {
    addSubfolders(out, fs::path("/media") / user);
    addSubfolders(out, fs::path("/run/media") / user);
  }
  addSubfolders(out, "/media");
  addSubfolders(out, "/mnt");
  return out;
}

std::vector<fs::path> usablePlaces(const std::vector<fs::path>& candidates) {
  std::vector<fs::path> out;
  for (const auto& c : candidates)
    if (probe(c)) out.push_back(c);
  return out;
}

ui::Text placesSubtitle(const std::vector<fs::path>& places) {
  ui::Text s = ru("ВОЗМОЖНЫЕ МЕСТА: ");
  for (std::size_t i = 0; i < places.size(); ++i) s += (i ? " " : "") + toCp866(places[i].string()) + ",";
  return s;
}

}  // namespace zatrax::newfolder
