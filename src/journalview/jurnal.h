#pragma once
// "Журнал изменений" (routine JURNAL): who changed what and when, newest first, with a
// filter, each entry in full, a change returned, the entries shown saved for Excel.
#include "ui/context.h"

namespace zatrax::journalview {

void JURNAL(ui::Context& ctx);

}  // namespace zatrax::journalview
