#include "entry/entry.h"
#include "ui/holders.h"

using namespace zatrax::platform;

namespace zatrax::entry {

bool DELRECNOFROMFACT(ui::Context& ctx, ui::Browse& browse) {
  Table& t = browse.table();
  // Nothing under the cursor (an empty table): nothing to ask about.
  if (t.eof() || t.recCount() == 0) return browse.hasRecords();
  ctx.ui.WARNING();
  int answer = ctx.ui.ALERTBOX(ru("Удаление записи"), {ru("Подтвердите удаление записи")},
                               {ru("Не удалять запись"), ru("Удалить запись")});
  if (answer == 2) {
    std::uint32_t current = t.recNo();
    // Packing renumbers only the records behind the deleted one, so the preceding
    // record keeps its number.
    std::uint32_t previous = current > 1 ? current - 1 : 1;
    try {
      t.goTo(current);
      t.deleteRecord();
      t.pack();
    } catch (const DbfError& e) {
      // The packed copy never replaced the table; keep the row rather than leave it
      // half-deleted under the cursor.
      try {
        t.goTo(current);
        t.recall();
      } catch (const DbfError&) {
      }
      ui::tellRefusal(ctx, e);
    }
    t.goTo(previous);
    if (!browse.hasRecords()) return false;
  }
  browse.refreshAll();
  return true;
}

}  // namespace zatrax::entry
