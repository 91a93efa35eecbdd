#include "backup/backup_date.h"

#include "platform/dbf_error.h"

using namespace zatrax::platform;

namespace zatrax::backup {

void recordBackupDate(ui::Context& ctx) {
  try {
    Table& t = ctx.db.use(ctx.pathDb() / "DATEZIP.DB", OpenMode::Exclusive);
    int field = t.field("DATEZIP");
    if (field >= 0) {
      t.zap();
      t.appendBlank();
      t.setDate(field, ctx.clock.today());
    }
  } catch (const DbfError&) {
    // In use by another workstation (or unreadable): the copy stands without its date.
  }
  ctx.db.closeAll();
}

}  // namespace zatrax::backup
