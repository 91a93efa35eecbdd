#pragma once
// ZIP backup copies of the data folder, restoring one, and the reminder at quit.
#include "ui/context.h"

namespace zatrax::backup {

/// The button menu "Архивация данных".
void CREATEZIP(ui::Context& ctx);
/// Makes today's copy; `ask` false skips the question (the automatic copy of REZIP).
void MADEZIPHDD(ui::Context& ctx, bool ask = true);
void REZIP(ui::Context& ctx);
void DATEZIPCONTROL(ui::Context& ctx);

/// Creates the backup settings at start: REZIPKEY, the key of the restore code.
void createBackupSettings(ui::Context& ctx);

}  // namespace zatrax::backup
