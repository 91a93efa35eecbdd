/*
 * Shows the two-button backup menu and keeps a failed copy or restore from ending it. Each
 * button's action runs inside a wrapper that closes the tables and turns table and file errors
 * into a message; other exceptions pass through.
 */
#include <functional>

#include "backup/backup.h"
#include "platform/dbf_error.h"
#include "ui/help_places.h"
#include "ui/holders.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::backup {
namespace {

// A failure inside one button ends that operation with a message; the menu stays.
std::function<void()> guarded(ui::Context& ctx, std::function<void()> action) {
  // The action is moved into the closure because it runs after this call has returned; ctx is held
  // by reference and must outlive the menu.
  return [&ctx, action = std::move(action)] {
    try {
      action();
    } catch (const DbfError& e) {
      // Closing comes before the message, so no table is held while the user reads it.
      ctx.db.closeAll();
      ui::tellRefusal(ctx, e);
    } catch (const fs::filesystem_error& e) {
      ctx.db.closeAll();
      ctx.ui.ERRORBOX({ru("Ошибка работы с файлами: ") + toCp866(e.what())});
    }
  };
}

}  // namespace

void CREATEZIP(ui::Context& ctx) {
  ctx.ui.BUTMENU({{ru("Создание архивной копии данных программы"), guarded(ctx, [&ctx] {
                     ui::RoutineHelp help(ctx, "MADEZIPHDD", 0);
                     MADEZIPHDD(ctx, true);
                   })},
                  {ru("Восстановление данных из архивной копии"), guarded(ctx, [&ctx] {
                     ui::RoutineHelp help(ctx, "REZIP", 0);
                     REZIP(ctx);
                   })}},
                 ru("Архивация данных"));
  // Covers tables that a button left open without throwing.
  ctx.db.closeAll();
}

}  // namespace zatrax::backup
