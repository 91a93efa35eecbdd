#include "app/routine_rights.h"

#include <set>

#include "platform/file_names.h"

namespace zatrax::app {

server::OfficeRole roleNeeded(const std::string& routine) {
  using server::OfficeRole;
  // What reads only: the reports, the data check, the journal, the archive viewer, and
  // the program's own windows.
  static const std::set<std::string> viewing = {
      "PRINT_FACTR", "PRINT_FACTRI", "PRINT_FACTRMO", "PRINT_FACTRER", "PRINT_FACTG", "PRINT_VEDAN", "PRINT_ISPOLN",
      "PROVERKA",    "JURNAL",       "VIEW_ARCHIV",   "KTO",           "SALHLP",      "NEWSPROGRAMM", "WRITESVEDREAD",
      "DATEZIPCONTROL", "START",     "QUIT",          "D_NA_SERVER"};
  // The entry runs.
  static const std::set<std::string> entering = {"VVOD"};
  const std::string up = platform::upperAscii(routine);
  if (viewing.count(up)) return OfficeRole::Viewer;
  if (entering.count(up)) return OfficeRole::Accountant;
  // The books, the statement settings, archive moves, backup copies and restores, the
  // new program folder: the chief accountant's.
  return OfficeRole::Chief;
}

bool readsAsOne(const std::string& routine) {
  // The reports, the statement, budget execution and the data check. The check's Enter
  // opens the entry run, whose first save ends the snapshot.
  static const std::set<std::string> reading = {"PRINT_FACTR", "PRINT_FACTRI", "PRINT_FACTRMO", "PRINT_FACTRER",
                                                "PRINT_FACTG", "PRINT_VEDAN",  "PRINT_ISPOLN",  "PROVERKA"};
  return reading.count(platform::upperAscii(routine)) > 0;
}

bool mayRun(const ui::Context& ctx, const std::string& routine) {
  return !ctx.server || ctx.server->role >= roleNeeded(routine);
}

}  // namespace zatrax::app
