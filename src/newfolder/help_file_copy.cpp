/*
 * Writes the help file's bytes into the data folder as ZATRAX.MHT under a wait message. They go to
 * a temporary file first and are renamed over the target only once written and synced, so a failed
 * write leaves an existing guide as it was.
 */
#include "newfolder/help_file_copy.h"

#include <fstream>
#include <system_error>

#include "helpfile/help_file.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::newfolder {
namespace {

bool writeWhole(const fs::path& target, std::string_view bytes) {
  // The temporary file lies in the target's own folder, so the rename stays within one volume.
  fs::path tmp = uniquePath(target.parent_path(), "~HLP", ".TMP");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // close() flushes what is still buffered and records a failure in the stream, so the test
    // below covers opening, writing and closing together.
    out.close();
    if (!out || !syncFile(tmp)) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  if (renameOver(tmp, target)) return true;
  std::error_code ec;
  fs::remove(tmp, ec);
  return false;
}

}  // namespace

bool layHelpFile(ui::Context& ctx, const fs::path& db) {
  // The copy of the data folder may have brought an older guide under another spelling.
  fs::path target = fileExists(db / "ZATRAX.MHT") ? resolveFile(db / "ZATRAX.MHT") : db / "ZATRAX.MHT";
  ctx.ui.PROCESS(ru("Копирование ZATRAX.MHT в ") + toCp866(target.string()));
  bool written = writeWhole(target, helpfile::helpFile());
  ctx.ui.PROCESS_OFF();
  if (!written) ctx.ui.ERRORBOX({ru("ОШИБКА СОЗДАНИЯ ") + toCp866(target.string())});
  return written;
}

}  // namespace zatrax::newfolder
