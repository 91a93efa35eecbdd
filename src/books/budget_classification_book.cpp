/*
 * Edits the budget classification codes after a note on what they may contain. Closing clears out
 * empty records, and no re-sort follows because no file for the sorted copy is passed to browse.
 */
#include "books/book_frame.h"
#include "books/books.h"

using namespace zatrax::platform;

namespace zatrax::books {

void S__RAZDEL(ui::Context& ctx) {
  TablesClosedOnExit closed(ctx);
  ctx.ui.WIND_T({ru("Справочник \"Бюджетная классификация РФ\" может включать в себя:"),
                 ru("- функциональную классификацию расходов бюджетов РФ,"),
                 ru("- экономическую классификацию расходов бюджетов РФ.")});
  BookTable book(ctx, "Razdel.DB", {"KOD", "NAME"});
  Table* t = book.table();
  if (!t) return;

  ui::BrowseSpec spec;
  spec.title = ru("Бюджетная классификация РФ");
  spec.columns = {plainColumn(ru("КБК"), "KOD", 20), plainColumn(ru("Наименование"), "NAME", 40)};
  spec.hint = ru(
      "ФКР: раздел (2 знака), подраздел (2 знака), целевая статья (7 знаков), вид расхода (3 знака) "
      "ЭКР: группа (3 знака). Первая запись всегда пустая.");
  // Expense records keep this code in RAZDEL while the book calls it KOD; with KOD given twice the
  // wrong field would be counted.
  spec.deleteRow = deletionCountingUse(ctx, {"KOD", "RAZDEL", "NAME", ru("кода КБК")});

  // No empty first record is kept: it goes like any other empty one.
  book.browse(spec, codeAndNameEmpty(*t, "KOD", "NAME"));
}

}  // namespace zatrax::books
