/*
 * Turns the browse's current record into a closing entry by writing its journal; the browse is
 * refreshed only after a successful write.
 */
#include "entry/entry.h"
#include "ui/holders.h"

using namespace zatrax::platform;

namespace zatrax::entry {

void AADDENDREC(ui::Context& ctx, ui::Browse& browse) {
  Table& t = browse.table();
  // No current record exists here.
  if (t.eof()) return;
  bool qualifies = isBlank(t.str("MO")) && t.num("YEAR") != 0 && t.num("MONTH") != 0 && t.num("BILL") != 0 &&
                   t.num("ORG") != 0;
  if (!qualifies) return;
  try {
    t.setStr("MO", ru("ЗАК/ЗП"));
  } catch (const DbfError& e) {
    ui::tellRefusal(ctx, e);
    return;
  }
  browse.refreshAll();
}

}  // namespace zatrax::entry
