#pragma once
// The table catalogue: the record layout of every table the program keeps, and the
// creation of missing tables so that a fresh program folder works.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf_field.h"

namespace zatrax::store {

/// Width of the journal code MO in FACT.DB, LIMIT.DB, their archives and MO.DB.
constexpr int kMoWidth = 10;

struct TableInfo {
  std::string file;  ///< upper-case file name, e.g. "FACT.DB"
  platform::Layout layout;
  /// Its absence from a folder that holds tables means data were lost (the expense and
  /// plan tables, their archives, the books); the others are made afresh unnoticed.
  bool missingMeansLoss = true;
};

platform::Layout factLayout();   ///< FACT.DB and AFACT.DB
platform::Layout limitLayout();  ///< LIMIT.DB and ALIMIT.DB

/// Every table of the data folder with its layout (expense, archive, reference,
/// VEDOMOST.DB, DATEZIP.DB, WILLDELT.DB).
const std::vector<TableInfo>& catalogue();
/// The layout of a catalogue table by file name (case-insensitive); throws when unknown.
const platform::Layout& layoutOf(const std::string& file);

/// Creates every catalogue table missing from `pathDb` (empty). Existing tables are
/// left as they are. Returns the names created.
std::vector<std::string> createMissingTables(const std::filesystem::path& pathDb);

}  // namespace zatrax::store
