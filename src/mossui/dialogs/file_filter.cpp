#include "mossui/dialogs/file_filter.h"

#include <QFileInfo>

#include "mossui/text.h"

namespace zatrax::mossui {

QString fileFilterFor(const QString& start, FileMode mode) {
  const QString suffix = QFileInfo(start).suffix().toLower();
  if (suffix == QStringLiteral("xlsx")) return tr8("Книга Excel (*.xlsx)");
  if (suffix == QStringLiteral("pdf")) return tr8("Документ PDF (*.pdf)");
  // The program opens only copies (the restore's "Другая копия...").
  if (suffix == QStringLiteral("zip") || mode == FileMode::Open) return tr8("Архивная копия (*.zip *.ZIP)");
  return {};
}

}  // namespace zatrax::mossui
