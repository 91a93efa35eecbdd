/*
 * Sends one month from a working table to its archive twin, in the order warning, choice of period
 * and table, move, summary. Refusing the warning or cancelling the choice ends it before a table
 * is opened.
 */
#include "archive/archive.h"
#include "archive/month_move.h"
#include "archive/table_names.h"

namespace zatrax::archive {

using platform::ru;

void D_IN_ARCHIV(ui::Context& ctx) {
  ArchiveChoice choice;
  const ui::Text title = ru("Перенос данных в архив");
  const ui::Lines lines = {
      ru("ПРЕЖДЕ ЧЕМ НАЧАТЬ ПЕРЕНОС ДАННЫХ В АРХИВ - ПРОЧТИТЕ ЭТО ПОЯСНЕНИЕ!"),
      ru("ЕСЛИ ВЫ ПРОИЗВЕДЕТЕ НЕВЕРНЫЕ ДЕЙСТВИЯ - ЭТО ПРИВЕДЕТ К ПОЛНОМУ"),
      ru("УНИЧТОЖЕНИЮ ВАШИХ ДАННЫХ!"),
      ui::Text(),
      ru("В архив переносятся данные по выбранной базе за указанный период."),
      ru("При этом:"),
      ru("- данные за выбранный период копируются из основной базы в архивную,"),
      ru("- данные за выбранный период в основной базе удаляются."),
  };
  if (ctx.ui.ALERTBOX(title, lines, {ru("Отказаться от переноса"), ru("Перенести данные в архив")}) != 2) return;
  if (!VIBOR(ctx, title, choice)) return;
  ctx.ui.PROCESS(ru("Подождите, пожалуйста..."));
  // moveMonth deletes from its first table, so swapping these two would take the month out of the
  // archive instead. Choice 2 moves LIMIT.DB to ALIMIT.DB.
  auto moved = moveMonth(ctx, workingTable(choice.vibor), archiveTable(choice.vibor), choice.gdr, choice.ms);
  ctx.ui.PROCESS_OFF();
  // A month without records still gives a result, with a count of 0, and is reported as having no
  // data.
  if (moved) tellMoved(ctx, title, tableChoiceItems()[static_cast<std::size_t>(choice.vibor - 1)], choice.gdr, choice.ms, *moved);
}

}  // namespace zatrax::archive
