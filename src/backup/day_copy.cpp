#include "backup/day_copy.h"


#include <algorithm>
#include <vector>

#include "backup/backup.h"
#include "backup/backup_date.h"
#include "backup/data_archive.h"
#include "backup/day_folder.h"
#include "backup/further_copy.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "platform/folder_rights.h"
#include "platform/path_text.h"
#include "platform/user_account.h"
#include "ui/tables.h"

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

// "Сохранить как": a further copy of the archive on another disk, asked first, since a
// save dialog alone does not say what it is for. Offered under the copy's date where
// the last one went.
void offerFurtherCopy(ui::Context& ctx, const fs::path& zip) {
  if (ctx.ui.ALERTBOX(ru("Сохранить как"), {ru("Сохранить ещё одну копию на другой диск (флешку)?")},
                      {ru("Сохранить"), ru("Не сохранять")}) != 1)
    return;
  const std::string name = furtherCopyName(ctx.clock.today());
  auto chosen = ctx.ui.GETFILENAME(furtherCopyFolder(zip.parent_path()) / name, ru("Сохранить как"));
  if (!chosen || chosen->empty()) return;
  fs::path target = *chosen;
  std::error_code ec;
  if (fs::is_directory(target, ec)) target /= name;
  if (fs::equivalent(zip, target, ec)) return;
  if (!copyFileSafely(zip, target)) {
    ctx.ui.ERRORBOX({ru("Не удалось сохранить копию архива в файл"), toCp866(pathAsUtf8(target))});
    return;
  }
  // A copy put among the day copies is no copy on another disk, and the restore's list
  // would show it as a copy without a date: such a folder is not offered again.
  if (!insideFolder(target.parent_path(), ctx.pathZip())) copyFolderMemory().remember(target.parent_path());
  ctx.ui.MADEINFORM({ru("Копия архива сохранена в файл"), toCp866(pathAsUtf8(target))});
}

// The copy itself into `folder`, with its windows; the archive's path when made.
std::optional<fs::path> makeCopy(ui::Context& ctx, bool ask, const fs::path& folder, CopyResult& result) {
  Text date = ui::formatDate(ctx.clock.today());
  ctx.ui.MADEINFORM({ru("Создание архива (на HDD) на ") + date + ".", Text(),
                     ru("ВНИМАНИЕ! Если вы работаете в сети - все рабочие станции (кроме"),
                     ru("вашей) должны выйти из программы и не работать с ней во время"),
                     ru("всей процедуры архивации (создания резервной копии)!")});
  if (ask && ctx.ui.SMENU({ru("Создать архивную копию программы"), ru("Отказаться от создания архивной копии")},
                          ru("Создание архивной копии программы"), 0) != 1) {
    result = CopyResult::Declined;
    return std::nullopt;
  }
  if (!ui::tablesAsStored(ctx)) {
    result = CopyResult::Failed;
    return std::nullopt;
  }
  bool made = makeFolder(folder);
  if (made) emptyDayFolder(folder);
  fs::path zip = resolveFile(folder / kArchiveName);
  if (!made || !writeDataArchive(ctx.pathDb(), zip)) {
    ctx.ui.ERRORBOX({ru("Ошибка создания архива!")});
    std::error_code ec;
    if (made && !fs::exists(zip, ec)) removeDayFolder(folder);
    result = CopyResult::Failed;
    return std::nullopt;
  }
  ctx.ui.MADEINFORM({ru("Резервная копия данных на ") + date + ru(" создана!")});
  recordBackupDate(ctx);
  offerFurtherCopy(ctx, zip);
  result = CopyResult::Made;
  return zip;
}

}  // namespace

fs::path todayFolder(const ui::Context& ctx) { return ctx.pathZip() / dayFolderName(ctx.clock.today()); }

// Where a further copy is offered: a removable medium when one is mounted, else the
// home folder; the day's folder only when neither is there.
fs::path removableOrHome(const fs::path& fallback) {
  const UserAccount account = currentAccount();
  for (const fs::path& base : userMediaFolders(account.login))
    for (const fs::path& medium : mountPointsIn(base))
      if (isFolder(medium) && userMay(medium, Access::Write)) return medium;
  if (!account.home.empty() && isFolder(account.home)) return account.home;
  return fallback;
}

CopyResult makeDayCopy(ui::Context& ctx, bool ask) {
  CopyResult result = CopyResult::Failed;
  makeCopy(ctx, ask, todayFolder(ctx), result);
  return result;
}

std::optional<fs::path> makeRollBackCopy(ui::Context& ctx) {
  ui::DateTime now = ctx.clock.now();
  // Two restores within one second: the later roll-back copy takes the next free second.
  fs::path folder;
  std::error_code ec;
  for (int s = now.second; s < now.second + 60; ++s) {
    int sec = s % 60, min = (now.minute + s / 60) % 60;
    folder = ctx.pathZip() / rollBackFolderName(now.date, now.hour, min, sec);
    if (!fs::exists(folder, ec)) break;
  }
  CopyResult result = CopyResult::Failed;
  return makeCopy(ctx, false, folder, result);
}

void MADEZIPHDD(ui::Context& ctx, bool ask) { makeDayCopy(ctx, ask); }

}  // namespace zatrax::backup
