/*
 * Gives each S__ routine of books.h a body that only hands its own name to ui::notBuilt and opens
 * no table. The book sources define the same functions, so a program can link only one of the two
 * sets.
 */
#include "books/books.h"
#include "ui/not_built.h"

namespace zatrax::books {

void S__UCH(ui::Context& ctx) { ui::notBuilt(ctx, "S__UCH"); }
void S__ISTFIN(ui::Context& ctx) { ui::notBuilt(ctx, "S__ISTFIN"); }
void S__MO(ui::Context& ctx) { ui::notBuilt(ctx, "S__MO"); }
void S__RAZDEL(ui::Context& ctx) { ui::notBuilt(ctx, "S__RAZDEL"); }
void S__KOD(ui::Context& ctx) { ui::notBuilt(ctx, "S__KOD"); }
void S__PODKOD(ui::Context& ctx) { ui::notBuilt(ctx, "S__PODKOD"); }
void S__STAT(ui::Context& ctx) { ui::notBuilt(ctx, "S__STAT"); }
void S__GRUP(ui::Context& ctx) { ui::notBuilt(ctx, "S__GRUP"); }
void S__VEDOM(ui::Context& ctx) { ui::notBuilt(ctx, "S__VEDOM"); }

}  // namespace zatrax::books
