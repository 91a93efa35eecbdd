#pragma once
// The kind of file a file dialog offers, from the name it proposes: the reports' and the
// journal's "Книга Excel (*.xlsx)", the copies' "Архивная копия (*.zip *.ZIP)".
#include <QString>

#include "mossui/dialogs/file_dialog.h"

namespace zatrax::mossui {

/// The filter for a dialog starting at `start` (a file name or, to open, a folder); an
/// open dialog chooses copies; empty for a name of no kind the program writes.
QString fileFilterFor(const QString& start, FileMode mode);

}  // namespace zatrax::mossui
