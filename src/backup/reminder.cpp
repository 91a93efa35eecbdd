#include <optional>

#include "backup/backup.h"
#include "backup/day_folder.h"
#include "backup/folder_records.h"
#include "platform/dbf_error.h"

using namespace zatrax::platform;

namespace zatrax::backup {

void DATEZIPCONTROL(ui::Context& ctx) {
  constexpr long kDaysAllowed = 5;
  bool opened = false;
  std::optional<std::chrono::year_month_day> last;
  try {
    Table& t = ctx.db.use(ctx.pathDb() / "DATEZIP.DB", OpenMode::Shared);
    opened = true;
    // An empty table has no record 1: its date reads as the empty date.
    t.goTo(1);
    int field = t.field("DATEZIP");
    if (field >= 0 && !t.eof()) last = t.record().date(field);
  } catch (const DbfError&) {
    // Not to be opened: no reminder, no message.
  }
  ctx.db.closeAll();
  if (!opened || daysSince(ctx.clock.today(), last) <= kDaysAllowed) return;
  // A folder of empty tables (a new one) has nothing to copy yet.
  if (!holdsRecords(ctx.pathDb())) return;
  ctx.ui.WARNING();
  ctx.ui.ALERTBOX(ru("Внимание!"),
                  {ru("Вы уже более 5 дней не создавали резервную"), ru("копию данных программы!"),
                   ru("Рекомендуется создать архивную копию из главного меню"),
                   ru("\"Утилиты\" -> \"Архивация данных\", либо с помощью кнопки"),
                   ru("\"Архивация\" на рабочем столе главного меню программы.")},
                  {});
}

}  // namespace zatrax::backup
