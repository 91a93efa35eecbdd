/*
 * Brings one archived month back into the working table: a warning, the choice of year, month and
 * table, then moveMonth and a summary of what it carried. Nothing moves until both the warning and
 * the choice are accepted.
 */
#include "archive/archive.h"
#include "archive/month_move.h"
#include "archive/table_names.h"

namespace zatrax::archive {

using platform::ru;

void D_FROM_ARCHIV(ui::Context& ctx) {
  ArchiveChoice choice;
  const ui::Text title = ru("Извлечение данных из архива");
  const ui::Lines lines = {
      ru("ПРЕЖДЕ ЧЕМ ИЗВЛЕЧЬ ДАННЫЕ ИЗ АРХИВА - ПРОЧТИТЕ ЭТО ПОЯСНЕНИЕ!"),
      ru("ЕСЛИ ВЫ ПРОИЗВЕДЕТЕ НЕВЕРНЫЕ ДЕЙСТВИЯ - ЭТО ПРИВЕДЕТ К ПОЛНОМУ"),
      ru("УНИЧТОЖЕНИЮ ВАШИХ ДАННЫХ !"),
      ui::Text(),
      ru("Данные извлекаются за выбранный пользователем период."),
      ru("При этом:"),
      ru("- в том случае, если в основной базе данные за  выбранный  "),
      ru("  период  уже есть, они остаются,"),
      ru("- данные за выбранный период копируются из архивной базы"),
      ru("  в основную (в том случае, если в основной базе уже были"),
      ru("  данные за выбранный  период, то новые записи к ним добавляются),"),
      ru("- данные за выбранный период в архивной базе удаляются."),
  };
  // Refusal is the first button, so only 2 goes on; any other answer leaves before the period is
  // asked.
  if (ctx.ui.ALERTBOX(title, lines, {ru("Отказаться от переноса"), ru("Перенести данные из архива")}) != 2) return;
  if (!VIBOR(ctx, title, choice)) return;
  ctx.ui.PROCESS(ru("Подождите, пожалуйста..."));
  // The archive is the source here: choice 1 takes AFACT.DB to FACT.DB. Records the working table
  // already has for the month stay, since moveMonth only appends to its target.
  auto moved = moveMonth(ctx, archiveTable(choice.vibor), workingTable(choice.vibor), choice.gdr, choice.ms);
  ctx.ui.PROCESS_OFF();
  // No result means a table could not be opened, so no summary follows. vibor counts from 1, the
  // list from 0.
  if (moved) tellMoved(ctx, title, tableChoiceItems()[static_cast<std::size_t>(choice.vibor - 1)], choice.gdr, choice.ms, *moved);
}

}  // namespace zatrax::archive
