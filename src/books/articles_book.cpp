/*
 * Lets the user edit the list of articles, with deletion that first counts the expense records
 * using a code.
 */
#include "books/book_frame.h"
#include "books/books.h"

using namespace zatrax::platform;

namespace zatrax::books {

void S__KOD(ui::Context& ctx) {
  // Declared before the book, so it is destroyed after BookTable's own destructor has run.
  TablesClosedOnExit closed(ctx);
  BookTable book(ctx, "Kod.DB", {"KOD", "NAME"});
  Table* t = book.table();
  if (!t) return;

  ui::BrowseSpec spec;
  spec.title = ru("Статьи");
  spec.columns = {plainColumn(ru("Статья"), "KOD", 15), plainColumn(ru("Наименование"), "NAME", 45)};
  spec.deleteRow = deletionCountingUse(ctx, {"KOD", "KOD", "NAME", ru("статьи")});

  book.browse(spec, codeAndNameEmpty(*t, "KOD", "NAME"), "Kod.DBK", "KOD");
}

}  // namespace zatrax::books
