/*
 * Decides which files of the data folder belong in a backup and writes them to a ZIP. The test of
 * a single name and the listing of the folder share the same masks and both refuse hidden names,
 * so a change to the masks reaches both.
 */
#include "backup/data_archive.h"

#include <algorithm>

#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "platform/rewrite_temp.h"
#include "platform/zip_archive.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::backup {

const std::vector<std::string>& dataMasks() {
  static const std::vector<std::string> masks = {"*.DB*", "*.LOG*"};
  return masks;
}

bool isDataFileName(const std::string& name) {
  // Hidden files are never data: the leftovers of interrupted rewrites among them.
  if (isHiddenName(name)) return false;
  return std::any_of(dataMasks().begin(), dataMasks().end(),
                     [&](const std::string& mask) { return matchesMask(name, mask); });
}

std::vector<std::string> dataFiles(const fs::path& pathDb) {
  std::vector<std::string> out;
  // The outer loop runs over the masks, so names found by the first mask precede those found by
  // the second.
  for (const auto& mask : dataMasks())
    for (auto& name : filesByMask(pathDb, mask))
      // A name matching both masks goes in once, with the first.
      if (!isHiddenName(name) && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
  return out;
}

bool writeDataArchive(const fs::path& pathDb, const fs::path& zip) {
  std::vector<ZipMember> members;
  // The list is gathered outside the try: an error thrown while reading the folder reaches the
  // caller, and only the ZIP and file errors of createZip become false.
  for (const auto& name : dataFiles(pathDb)) members.push_back({pathDb / name, name});
  try {
    createZip(zip, members);
    return true;
  } catch (const ZipError&) {
    return false;
  } catch (const fs::filesystem_error&) {
    return false;
  }
}

}  // namespace zatrax::backup
