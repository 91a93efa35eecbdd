#include "backup/day_copy.h"

#include "backup/backup.h"
#include "backup/backup_date.h"
#include "backup/data_archive.h"
#include "backup/day_folder.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::backup {
namespace {

const char* const kArchiveName = "ZATRAX.ZIP";

// Every file of the day's folder goes, except the archive itself: an earlier copy of the
// day is replaced only once the new one is complete, so a failed second copy loses nothing.
void emptyDayFolder(const fs::path& folder) {
  for (const auto& name : filesByMask(folder, "*")) {
    if (upperAscii(name) == kArchiveName) continue;
    std::error_code ec;
    fs::remove(folder / name, ec);
  }
}

void removeDayFolder(const fs::path& folder) {
  deleteByMask(folder, "*");
  removeFolder(folder);
}

// "Сохранить как": a further copy of the archive wherever the user wants it.
void offerFurtherCopy(ui::Context& ctx, const fs::path& zip) {
  auto chosen = ctx.ui.GETFILENAME(zip, ru("Сохранить как"));
  if (!chosen || chosen->empty()) return;
  fs::path target = *chosen;
  std::error_code ec;
  if (fs::is_directory(target, ec)) target /= kArchiveName;
  if (fs::equivalent(zip, target, ec)) return;
  if (!copyFileSafely(zip, target))
    ctx.ui.ERRORBOX({ru("Не удалось сохранить копию архива в файл"), toCp866(target.string())});
}

}  // namespace

fs::path todayFolder(const ui::Context& ctx) { return ctx.pathZip() / dayFolderName(ctx.clock.today()); }

CopyResult makeDayCopy(ui::Context& ctx, bool ask) {
  Text date = ui::formatDate(ctx.clock.today());
  ctx.ui.MADEINFORM({ru("Создание архива (на HDD) на ") + date + ".", Text(),
                     ru("ВНИМАНИЕ! Если вы работаете в сети - все рабочие станции (кроме"),
                     ru("вашей) должны выйти из программы и не работать с ней во время"),
                     ru("всей процедуры архивации (создания резервной копии)!")});
  if (ask && ctx.ui.SMENU({ru("Создать архивную копию программы"), ru("Отказаться от создания архивной копии")},
                          ru("Создание архивной копии программы"), 0) != 1)
    return CopyResult::Declined;

  fs::path folder = todayFolder(ctx);
  bool made = makeFolder(folder);
  if (made) emptyDayFolder(folder);
  fs::path zip = resolveFile(folder / kArchiveName);
  if (!made || !writeDataArchive(ctx.pathDb(), zip)) {
    ctx.ui.ERRORBOX({ru("Ошибка создания архива!")});
    std::error_code ec;
    if (made && !fs::exists(zip, ec)) removeDayFolder(folder);
    return CopyResult::Failed;
  }
  ctx.ui.MADEINFORM({ru("Резервная копия данных на ") + date + ru(" создана!")});
  recordBackupDate(ctx);
  offerFurtherCopy(ctx, zip);
  return CopyResult::Made;
}

void MADEZIPHDD(ui::Context& ctx, bool ask) { makeDayCopy(ctx, ask); }

}  // namespace zatrax::backup
