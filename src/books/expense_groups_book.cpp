/*
 * Lets the user edit the numbered expense groups; unlike books with codes counted on deletion, it
 * sets no deletion routine, and it asks for no re-sort.
 */
#include "books/book_frame.h"
#include "books/books.h"

using namespace zatrax::platform;

namespace zatrax::books {

void S__GRUP(ui::Context& ctx) {
  TablesClosedOnExit closed(ctx);
  BookTable book(ctx, "Grup.DB", {"NUMBER", "NAME"});
  Table* t = book.table();
  if (!t) return;

  ui::BrowseSpec spec;
  spec.title = ru("Группы расходов учреждения");
  spec.columns = {plainColumn(ru("Номер"), "NUMBER", 5), plainColumn(ru("Наименование"), "NAME", 17)};

  book.browse(spec, codeAndNameEmpty(*t, "NUMBER", "NAME"));
}

}  // namespace zatrax::books
