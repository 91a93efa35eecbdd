#pragma once
// The data check: every record of FACT.DB and LIMIT.DB that the reports would refuse
// or silently leave out, found in one pass over each table, shown as a report, and a
// list from which the user opens the entry run on each record in turn.
#include "ui/context.h"

namespace zatrax::check {

/// "Проверка данных" (menu "Данные"): reads the books and both tables (nothing is
/// written), shows the report of the records with problems, or the message "Ошибок в
/// данных не найдено"; then offers the records in a list. Enter on one opens the
/// entry run of its table on that record; when the entry run closes the check runs
/// again and the list comes back, until the user leaves it or no problem is left.
void PROVERKA(ui::Context& ctx);

}  // namespace zatrax::check
