/*
 * Builds a browse of the numbers and names in Uch.DB and runs it only if the table opened.
 */
#include "books/book_frame.h"
#include "books/books.h"

using namespace zatrax::platform;

namespace zatrax::books {

void S__UCH(ui::Context& ctx) {
  // Declared before the book, so it is destroyed after it, on the early return too.
  TablesClosedOnExit closed(ctx);
  BookTable book(ctx, "Uch.DB", {"NOM", "UCH"});
  Table* t = book.table();
  if (!t) return;

  ui::BrowseSpec spec;
  spec.title = ru("Учреждения");
  spec.columns = {uniqueNumberColumn(ru("Номер"), "NOM", 7, "UCH", ru("учреждения")), plainColumn(ru("Наименование"), "UCH", 40)};
  spec.deleteRow = deletionCountingUse(ctx, {"NOM", "ORG", "UCH", ru("учреждения")});

  book.numbersUnique({"NOM", "UCH", ru("учреждения")});
  // Numbers are not renumbered: only number 0 goes.
  book.browse(spec, numberIsZero(*t, "NOM"));
}

}  // namespace zatrax::books
