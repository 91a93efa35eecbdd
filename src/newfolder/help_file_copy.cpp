/*
 * Puts the program's own help file into a data folder: the path is settled first, then the file is
 * written there, and layHelpFile wraps both in messages for the user.
 */
#include "newfolder/help_file_copy.h"

#include "helpfile/help_file.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::newfolder {

fs::path helpFilePlace(const fs::path& db) {
  return fileExists(db / "ZATRAX.MHT") ? resolveFile(db / "ZATRAX.MHT") : db / "ZATRAX.MHT";
}

bool writeHelpFile(const fs::path& target) { return writeFileSafely(target, helpfile::helpFile(), "~HLP", ".TMP"); }

bool layHelpFile(ui::Context& ctx, const fs::path& db) {
  // The copy of the data folder may have brought an older guide under another spelling.
  const fs::path target = helpFilePlace(db);
  ctx.ui.PROCESS(ru("Копирование ZATRAX.MHT в ") + toCp866(pathAsUtf8(target)));
  bool written = writeHelpFile(target);
  // The wait message is taken down on success and failure alike, before an error box can open.
  ctx.ui.PROCESS_OFF();
  if (!written) ctx.ui.ERRORBOX({ru("ОШИБКА СОЗДАНИЯ ") + toCp866(pathAsUtf8(target))});
  return written;
}

}  // namespace zatrax::newfolder
