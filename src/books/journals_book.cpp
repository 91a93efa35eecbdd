/*
 * Builds a one-column browse over Mo.DB and runs it only if the table opened.
 */
#include "books/book_frame.h"
#include "books/books.h"

using namespace zatrax::platform;

namespace zatrax::books {

void S__MO(ui::Context& ctx) {
  TablesClosedOnExit closed(ctx);
  BookTable book(ctx, "Mo.DB", {"MO"});
  Table* t = book.table();
  if (!t) return;

  ui::BrowseSpec spec;
  spec.title = ru("Журналы операций");
  spec.columns = {plainColumn(ru("Наименование ж/о"), "MO", 17)};
  spec.deleteRow = deletionCountingUse(ctx, {"MO", "MO", "MO", ru("журнала операций")});

  // MO is text, so the row test is blankness, not a zero number.
  book.browse(spec, textIsBlank(*t, "MO"));
}

}  // namespace zatrax::books
