#include "backup/folder_records.h"

#include <exception>

#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "store/catalogue.h"

using namespace zatrax::platform;

namespace zatrax::backup {

bool holdsRecords(const std::filesystem::path& pathDb) {
  for (const auto& info : store::catalogue()) {
    // The date of the last copy is the reminder's own record, not data.
    if (info.file == "DATEZIP.DB" || !fileExists(pathDb / info.file)) continue;
    try {
      auto t = Table::open(resolveFile(pathDb / info.file), OpenMode::Shared);
      // The first live record answers; a folder with data has it near the top.
      for (t->goTop(); !t->eof(); t->skip())
        if (!t->deleted()) return true;
    } catch (const std::exception&) {
      // Held or being replaced by another copy (an archive move renames its tables):
      // nothing proves the folder empty.
      return true;
    }
  }
  return false;
}

}  // namespace zatrax::backup
