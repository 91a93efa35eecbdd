/*
 * Finds the files installed beside the program and builds a new program folder from them. An
 * installation is recognised by a DB folder under share/zatrax, next to the folder that holds the
 * executable. layOutProgramFolder makes the folders, copies data and resources, empties the four
 * tables and writes the help file. Each step returns its problem as lines of text, where empty
 * means success; the first problem ends the work, and what was already made stays.
 */
#include "newfolder/installed_files.h"

#include <algorithm>
#include <system_error>

#include "newfolder/copy_rules.h"
#include "newfolder/folder_layout.h"
#include "newfolder/help_file_copy.h"
#include "platform/dbf_error.h"
#include "platform/dbf_table.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "platform/path_text.h"
#include "platform/rewrite_temp.h"
#include "store/catalogue.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::newfolder {
namespace {

using Problem = std::vector<Text>;

Problem cannotMake(const fs::path& what) { return {ru("ОШИБКА СОЗДАНИЯ ") + toCp866(pathAsUtf8(what))}; }

// Files only, hidden ones left out as NEW_DIR leaves them out.
std::vector<fs::path> filesOf(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (it->is_regular_file(e2) && !isHiddenName(it->path().filename().string())) out.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the copy order repeatable, and with it the file
  // a failure stops at.
  std::sort(out.begin(), out.end());
  return out;
}

Problem copyFiles(const fs::path& from, const fs::path& into, bool dataOnly) {
  for (const auto& f : filesOf(from)) {
    const std::string name = f.filename().string();
    if (dataOnly && !isDataFile(name)) continue;
    // For example "fact.dbk" passes the data test through ".DB" and is written as "FACT.DBK".
    const fs::path to = into / destinationName(name);
    if (!copyFileSafely(f, to)) return cannotMake(to);
  }
  return {};
}

Problem layHelpFile(const fs::path& db) {
  const fs::path target = helpFilePlace(db);
  return writeHelpFile(target) ? Problem{} : cannotMake(target);
}

Problem emptyTables(const fs::path& db) {
  try {
    store::createMissingTables(db);
    // Installed files carry no records of anyone's, but the rule of a new folder holds.
    for (const char* name : {"AFACT.DB", "ALIMIT.DB", "FACT.DB", "LIMIT.DB"})
      Table::open(resolveFile(db / name), OpenMode::Exclusive)->zap();
  } catch (const DbfError& e) {
    return {Text(e.what())};
  }
  return {};
}

}  // namespace

std::optional<fs::path> installedFiles(const fs::path& executable) {
  std::error_code ec;
  // Links are followed first: a link /usr/bin/x to /opt/z/bin/x leads to /opt/z/share/zatrax. If
  // that fails, the path is used as given.
  const fs::path real = fs::canonical(executable, ec);
  for (const fs::path& place : {(ec ? executable : real).parent_path().parent_path() / "share" / "zatrax",
                                fs::path("/usr/share/zatrax")})
    if (isFolder(place / "DB")) return place;
  return std::nullopt;
}

// Unlike installedFiles, this has no fallback to /usr/share/zatrax, so it finds only files
// belonging to this executable.
std::optional<fs::path> ownInstalledFiles(const fs::path& executable) {
  std::error_code ec;
  const fs::path real = fs::canonical(executable, ec);
  const fs::path place = (ec ? executable : real).parent_path().parent_path() / "share" / "zatrax";
  if (isFolder(place / "DB")) return place;
  return std::nullopt;
}

bool runsInstalled(const fs::path& executable) {
  std::error_code ec;
  const fs::path real = fs::canonical(executable, ec);
  const fs::path bin = (ec ? executable : real).parent_path();
  return bin.filename() == "bin" && isFolder(bin.parent_path() / "share" / "zatrax" / "DB");
}

std::vector<Text> layOutProgramFolder(const fs::path& source, const fs::path& target) {
  for (const fs::path& folder : programFolders(target, ZipFolder::With))
    if (!makeOneLevel(folder)) return {ru("ОШИБКА СОЗДАНИЯ ПАПКИ ") + toCp866(pathAsUtf8(folder))};
  if (auto p = copyFiles(source / "DB", target / "DB", true); !p.empty()) return p;
  if (auto p = copyFiles(source / "RESOURCE", target / "RESOURCE", false); !p.empty()) return p;
  // Runs after the copy, which may have brought filled tables. The help file follows for the same
  // reason: ".MHT" files count as data, so an older guide may have been copied too.
  if (auto p = emptyTables(target / "DB"); !p.empty()) return p;
  return layHelpFile(target / "DB");
}

}  // namespace zatrax::newfolder
