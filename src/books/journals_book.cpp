/*
 * Edits the operation journals of Mo.DB, whose only column is the name, and removes the blank ones
 * on closing.
 */
#include "books/book_frame.h"
#include "books/books.h"

using namespace zatrax::platform;

namespace zatrax::books {

void S__MO(ui::Context& ctx) {
  TablesClosedOnExit closed(ctx);
  Table* t = openBookTable(ctx, "Mo.DB", {"MO"});
  if (!t) return;

  ui::BrowseSpec spec;
  spec.title = ru("Журналы операций");
  spec.columns = {plainColumn(ru("Наименование ж/о"), "MO", 17)};
  // A journal has no separate code: its name is what expense records store, so MO serves in all
  // three roles.
  spec.deleteRow = deletionCountingUse(ctx, {"MO", "MO", "MO", ru("журнала операций")});
  ctx.ui.MBROW(*t, spec);

  removeEmptyRecords(*t, textIsBlank(*t, "MO"));
}

}  // namespace zatrax::books
