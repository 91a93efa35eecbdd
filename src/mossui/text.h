#pragma once
// The one crossing between the program's CP866 text and Qt's QString.
#include <QString>
#include <QStringList>

#include "platform/cp866.h"
#include "ui/library.h"

namespace zatrax::mossui {

/// CP866 bytes to a QString.
QString toQ(const platform::Text& cp866);
/// A QString to CP866 bytes; characters CP866 lacks become '?'.
platform::Text fromQ(const QString& text);
/// CP866 lines to a QStringList.
QStringList toQ(const ui::Lines& lines);
/// A UTF-8 source literal (for the library's own texts, which never pass through CP866).
inline QString tr8(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace zatrax::mossui
