#pragma once
// Moving months between the working tables and the archive, and the archive viewer.
#include "ui/context.h"

namespace zatrax::archive {

/// The choice of one move: year (GDR), month (MS) and table (VIBOR: 1 the actual
/// expenditures, 2 the estimate, appropriation and cash table; 0 not chosen yet).
struct ArchiveChoice {
  int gdr = 0;
  int ms = 0;
  int vibor = 0;
};

/// Asks for the year, the month and the table (the list titled `title`). False as
/// soon as one of them is cancelled; a cancelled year asks nothing more.
bool VIBOR(ui::Context& ctx, const ui::Text& title, ArchiveChoice& choice);

/// "Перенос данных в архив": one month of FACT.DB or LIMIT.DB into AFACT.DB or ALIMIT.DB.
void D_IN_ARCHIV(ui::Context& ctx);
/// "Извлечение данных из архива": one month back from the archive into the working table.
void D_FROM_ARCHIV(ui::Context& ctx);
/// "Просмотр архива": read-only browse of AFACT.DB or ALIMIT.DB with the information panel.
void VIEW_ARCHIV(ui::Context& ctx);

}  // namespace zatrax::archive
