#include <optional>

#include "backup/backup.h"
#include "backup/backup_date.h"
#include "backup/copy_list.h"
#include "backup/day_copy.h"
#include "backup/day_folder.h"
#include "backup/restore_code.h"
#include "backup/restore_files.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::backup {
namespace {

constexpr long kDaysWithoutCode = 20;

bool codeMatches(const Text& typed, long code) {
  Text t = trim(typed);
  if (t.empty() || t.size() > 6) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return std::stol(t) == code;
}

// A private copy of the chosen archive, removed when the restore ends.
struct Snapshot {
  fs::path path;
  ~Snapshot() {
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
  }
};

}  // namespace

void REZIP(ui::Context& ctx) {
  auto copies = listCopies(ctx.settings.text("PATHZIP"));
  if (copies.empty()) {
    ctx.ui.ERRORBOX({ru("Ни одной архивной копии данных не было создано!")});
    return;
  }
  ui::Lines menu;
  for (const auto& c : copies) menu.push_back(c.line);
  int chosen = ctx.ui.SMENU(menu, ru("Имеющиеся архивные копии"), 0);
  if (chosen < 1 || chosen > static_cast<int>(copies.size())) return;
  const BackupCopy& copy = copies[static_cast<std::size_t>(chosen - 1)];
  const Text& line = copy.line;

  const Text title = ru("Восстановление данных: ") + line;
  const std::vector<Text> buttons = {ru("Не восстанавливать данные"), ru("Восстановить данные")};
  auto confirmed = [&](const Text& t, const ui::Lines& lines) {
    ctx.ui.WARNING();
    return ctx.ui.ALERTBOX(t, lines, buttons) == 2;
  };

  if (daysSince(ctx.clock.today(), dateAtEnd(line)) > kDaysWithoutCode) {
    if (!confirmed(title, {ru("Внимание! Опасная ситуация!"), Text(), ru("Рекомендуется обратиться к разработчику!"),
                           Text(), ru("Скорее всего данные слишком \"стары\" и могут оказаться"),
                           ru("несовместимы с программой!")}))
      return;
    auto typed = ctx.ui.MGET(ru("Пароль для восстановления данных:"), Text("0"), Text("999999"));
    if (!typed) return;
    if (!codeMatches(*typed, restoreCode(ctx))) {
      ctx.ui.ERRORBOX({ru("Обратитесь к разработчику!")});
      return;
    }
    if (!confirmed(title, {ru("Внимание! Опасная ситуация!"), Text(), ru("Рекомендуется обратиться к разработчику!"),
                           Text(), ru("Восстановление слишком \"старых\" данных может привести"),
                           ru("к тому, что программа перестанет работать!"), Text(),
                           ru("Восстановление данных может применяться только"),
                           ru("в чрезвычайных обстоятельствах, когда другим"),
                           ru("методом решить проблему не удается!")}))
      return;
  }
  const ui::Lines warning = {ru("Все данные в программе будут уничтожены и заменены на"),
                             ru("данные, которые хранятся в архивной копии от ") + right(line, 10) + ".", Text(),
                             ru("Будьте внимательны!")};
  if (!confirmed(title, warning)) return;
  if (!confirmed(ru("Последнее предупреждение"), warning)) return;

  ctx.ui.MADEINFORM({ru("Сейчас будет сделана архивная копия программы"), ru("на жестком диске на сегодняшний день для"),
                     ru("возможности отката!"), ru("Если восстановленные данные вас не устроят -"),
                     ru("можно будет восстановить прежние данные"), ru("с сегодняшней копии!")});

  fs::path zip = resolveFile(fs::path(copy.path) / "ZATRAX.ZIP");
  // The copy of today is about to be made again from the current data. When the chosen
  // copy is today's, its archive is kept aside first, so that restoring today's copy still
  // brings back what it held (the way back from a restore that went wrong).
  Snapshot snapshot;
  std::error_code ec;
  if (fs::equivalent(fs::path(copy.path), todayFolder(ctx), ec) && fs::exists(zip, ec)) {
    snapshot.path = uniquePath(ctx.pathTmp(), "~REZIP", ".ZIP");
    if (!fs::copy_file(zip, snapshot.path, ec) || ec) {
      ctx.ui.ERRORBOX({ru("Архивная копия повреждена или не читается!"),
                       ru("Восстановление невозможно. Данные программы не изменены.")});
      return;
    }
  }
  // The user was just promised the way back; without today's copy there is none, so
  // nothing is replaced (makeDayCopy has already said "Ошибка создания архива!").
  if (makeDayCopy(ctx, false) != CopyResult::Made) {
    ctx.ui.ERRORBOX({ru("Восстановление невозможно: не удалось сделать архивную копию"),
                     ru("сегодняшних данных для возможности отката."),
                     ru("Освободите место на диске или проверьте папку ZIP и повторите."),
                     ru("Данные программы не изменены.")});
    return;
  }
  // The restored DATEZIP.DB is the copy's own; the copy just made is the last one.
  if (restoreDataFiles(ctx, snapshot.path.empty() ? zip : snapshot.path, zip)) recordBackupDate(ctx);
}

}  // namespace zatrax::backup
