/*
 * Leaves four tables empty, one after another: a missing one is created, an existing one is opened
 * exclusively and zapped. The first failure stops the run, and tables handled before it stay
 * emptied.
 */
#include "newfolder/expense_tables.h"

#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "store/catalogue.h"
#include "ui/holders.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::newfolder {

bool emptyExpenseTables(ui::Context& ctx, const std::filesystem::path& db) {
  for (const char* name : {"AFACT.DB", "ALIMIT.DB", "FACT.DB", "LIMIT.DB"}) {
    try {
      if (!fileExists(db / name)) {
        Table::create(db / name, store::layoutOf(name));
        continue;
      }
      if (!ui::USEEXCLUS(ctx, db / name)) {
        ctx.db.closeAll();
        return false;
      }
      ctx.db.current().zap();
      // The table is closed before the next pass opens its own.
      ctx.db.closeAll();
    } catch (const DbfError& e) {
      ctx.db.closeAll();
      ui::tellRefusal(ctx, e);
      return false;
    }
  }
  return true;
}

}  // namespace zatrax::newfolder
