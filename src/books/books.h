#pragma once
// The reference books: each opens its table exclusively, lets the user edit it in
// the browse and cleans it up on closing.
#include "ui/context.h"

namespace zatrax::books {

void S__UCH(ui::Context& ctx);
void S__ISTFIN(ui::Context& ctx);
void S__MO(ui::Context& ctx);
void S__RAZDEL(ui::Context& ctx);
void S__KOD(ui::Context& ctx);
void S__PODKOD(ui::Context& ctx);
void S__STAT(ui::Context& ctx);
void S__GRUP(ui::Context& ctx);
void S__VEDOM(ui::Context& ctx);

}  // namespace zatrax::books
