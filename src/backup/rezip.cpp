#include <chrono>
#include <optional>

#include "backup/backup.h"
#include "backup/backup_date.h"
#include "backup/copy_list.h"
#include "backup/day_copy.h"
#include "backup/day_folder.h"
#include "backup/further_copy.h"
#include "backup/restore_code.h"
#include "backup/restore_files.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "platform/path_text.h"
#include "ui/clock.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::backup {
namespace {

// The limit itself is still free: a copy 20 days old needs no code, one 21 days old does.
constexpr long kDaysWithoutCode = 20;

bool codeMatches(const Text& typed, long code) {
  Text t = trim(typed);
  // At most six digits reach std::stol, so the number fits a long and the conversion cannot throw.
  // Blanks around the code are ignored, while a sign or a letter inside it refuses the code.
  if (t.empty() || t.size() > 6) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return std::stol(t) == code;
}

// The copy's date: the file's name when it ends with one (a further copy,
// "ZATRAX_01-02-2010.ZIP"), or its folder's (a copy taken from ZIP as it is), else the
// day the file was last written.
std::optional<std::chrono::year_month_day> fileCopyDate(const fs::path& zip) {
  if (auto d = dateAtEnd(zip.stem().string())) return d;
  if (auto d = dateAtEnd(zip.parent_path().filename().string())) return d;
  std::error_code ec;
  auto written = fs::last_write_time(zip, ec);
  if (ec) return std::nullopt;
  auto sys = std::chrono::file_clock::to_sys(written);
  return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(sys));
}

// A copy saved elsewhere ("Сохранить как"): any archive the user points at, looked for
// first where the last further copy was saved.
std::optional<BackupCopy> otherCopy(ui::Context& ctx) {
  auto chosen = ctx.ui.GETFILENAME(furtherCopyFolder(ctx.pathZip()), ru("Другая архивная копия (ZATRAX.ZIP)"),
                                   ui::Library::FileDialog::Open);
  if (!chosen || chosen->empty()) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*chosen, ec)) {
    ctx.ui.ERRORBOX({ru("Файл не найден:"), toCp866(pathAsUtf8(*chosen))});
    return std::nullopt;
  }
  return BackupCopy{pathAsUtf8(*chosen), ru("Архивная копия от ") + shownDate(fileCopyDate(*chosen)), true};
}

// The copy the user picks from the list (or "Другая копия..."); nothing when none.
std::optional<BackupCopy> chooseCopy(ui::Context& ctx) {
  auto copies = listCopies(ctx.settings.text("PATHZIP"));
  if (copies.empty()) ctx.ui.ERRORBOX({ru("Ни одной архивной копии данных не было создано!")});
  ui::Lines menu;
  for (const auto& c : copies) menu.push_back(c.line);
  // A copy saved elsewhere can be chosen even when ZIP holds none.
  menu.push_back(ru("Другая копия..."));
  int chosen = ctx.ui.SMENU(menu, ru("Имеющиеся архивные копии"), 0);
  if (chosen < 1 || chosen > static_cast<int>(menu.size())) return std::nullopt;
  if (chosen == static_cast<int>(menu.size())) return otherCopy(ctx);
  return copies[static_cast<std::size_t>(chosen - 1)];
}

fs::path archiveOf(const BackupCopy& copy) {
  return copy.archiveItself ? pathFromUtf8(copy.path) : resolveFile(pathFromUtf8(copy.path) / "ZATRAX.ZIP");
}

class Warnings {
 public:
  Warnings(ui::Context& ctx, const Text& line) : ctx_(ctx), title_(ru("Восстановление данных: ") + line) {}
  bool confirmed(const Text& title, const ui::Lines& lines) {
    ctx_.ui.WARNING();
    return ctx_.ui.ALERTBOX(title, lines, {ru("Не восстанавливать данные"), ru("Восстановить данные")}) == 2;
  }
  bool confirmed(const ui::Lines& lines) { return confirmed(title_, lines); }

 private:
  ui::Context& ctx_;
  Text title_;
};

// A copy more than 20 days old: two warnings and the support service's code between them.
bool oldCopyAllowed(ui::Context& ctx, Warnings& w, const Text& line) {
  if (daysSince(ctx.clock.today(), dateAtEnd(line)) <= kDaysWithoutCode) return true;
  if (!w.confirmed({ru("Внимание! Опасная ситуация!"), Text(), ru("Рекомендуется обратиться к разработчику!"), Text(),
                    ru("Скорее всего данные слишком \"стары\" и могут оказаться"), ru("несовместимы с программой!")}))
    return false;
  auto typed = ctx.ui.MGET(ru("Пароль для восстановления данных:"), Text("0"), Text("999999"));
  if (!typed) return false;
  if (!codeMatches(*typed, restoreCode(ctx))) {
    ctx.ui.ERRORBOX({ru("Обратитесь к разработчику!")});
    return false;
  }
  return w.confirmed({ru("Внимание! Опасная ситуация!"), Text(), ru("Рекомендуется обратиться к разработчику!"), Text(),
                      ru("Восстановление слишком \"старых\" данных может привести"),
                      ru("к тому, что программа перестанет работать!"), Text(),
                      ru("Восстановление данных может применяться только"),
                      ru("в чрезвычайных обстоятельствах, когда другим"), ru("методом решить проблему не удается!")});
}

bool replacingConfirmed(Warnings& w, const Text& line) {
  const ui::Lines warning = {ru("Все данные в программе будут уничтожены и заменены на"),
                             ru("данные, которые хранятся в архивной копии от ") + right(line, 10) + ".", Text(),
                             ru("Будьте внимательны!")};
  return w.confirmed(warning) && w.confirmed(ru("Последнее предупреждение"), warning);
}

// The way back goes into a folder of its own, so it replaces no copy, the chosen one
// least of all. Without it there is no way back, and nothing is replaced
// (makeRollBackCopy has already said "Ошибка создания архива!").
std::optional<fs::path> wayBack(ui::Context& ctx) {
  ctx.ui.MADEINFORM({ru("Сейчас будет сделана архивная копия программы"), ru("на жестком диске на сегодняшний день для"),
                     ru("возможности отката!"), ru("Если восстановленные данные вас не устроят -"),
                     ru("можно будет восстановить прежние данные"), ru("с сегодняшней копии!")});
  auto rollBack = makeRollBackCopy(ctx);
  if (!rollBack)
    ctx.ui.ERRORBOX({ru("Восстановление невозможно: не удалось сделать архивную копию"),
                     ru("сегодняшних данных для возможности отката."),
                     ru("Освободите место на диске или проверьте папку ZIP и повторите."),
                     ru("Данные программы не изменены.")});
  return rollBack;
}

void tellRestored(ui::Context& ctx, const fs::path& zip, const Text& line, const fs::path& rollBack) {
  std::string time;
  isRollBackFolder(rollBack.parent_path().filename().string(), &time);
  ctx.ui.MADEINFORM({ru("Данные программы восстановлены из архивной копии от ") + right(line, 10) + ru(":"),
                     toCp866(pathAsUtf8(zip)), Text(), ru("Копия прежних данных (для отката) сохранена в"),
                     toCp866(pathAsUtf8(rollBack)),
                     ru("В списке восстановления она называется \"Копия перед восстановлением (") + time +
                         ru(") от ") + ui::formatDate(ctx.clock.today()) + "\"."});
}

}  // namespace

void REZIP(ui::Context& ctx) {
  const auto copy = chooseCopy(ctx);
  if (!copy) return;
  const fs::path zip = archiveOf(*copy);
  // Held before the first question: a refusal comes at once and leaves nothing behind.
  CopyRestore restore(ctx, zip);
  if (!restore.ready()) return;
  Warnings warnings(ctx, copy->line);
  if (!oldCopyAllowed(ctx, warnings, copy->line) || !replacingConfirmed(warnings, copy->line)) return;
  if (!restore.unpack(zip)) return;
  auto rollBack = wayBack(ctx);
  if (!rollBack || !restore.replace(right(copy->line, 10))) return;
  // The restored DATEZIP.DB is the copy's own; the copy just made is the last one.
  recordBackupDate(ctx);
  tellRestored(ctx, zip, copy->line, *rollBack);
}

}  // namespace zatrax::backup
