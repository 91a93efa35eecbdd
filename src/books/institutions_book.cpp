/*
 * Edits the institutions of Uch.DB by number and name and, on closing, deletes the records whose
 * number is 0 or blank, even if they have a name.
 */
#include "books/book_frame.h"
#include "books/books.h"

using namespace zatrax::platform;

namespace zatrax::books {

void S__UCH(ui::Context& ctx) {
  TablesClosedOnExit closed(ctx);
  Table* t = openBookTable(ctx, "Uch.DB", {"NOM", "UCH"});
  if (!t) return;

  ui::BrowseSpec spec;
  spec.title = ru("Учреждения");
  spec.columns = {uniqueNumberColumn(ru("Номер"), "NOM", 7, "UCH", ru("учреждения")), plainColumn(ru("Наименование"), "UCH", 40)};
  // Expense records hold the institution's NOM in their ORG field, so the uses are counted there.
  spec.deleteRow = deletionCountingUse(ctx, {"NOM", "ORG", "UCH", ru("учреждения")});
  ctx.ui.MBROW(*t, spec);

  // Numbers are not renumbered: only number 0 goes.
  removeEmptyRecords(*t, numberIsZero(*t, "NOM"));
}

}  // namespace zatrax::books
