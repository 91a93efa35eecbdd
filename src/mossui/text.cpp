/*
 * Converts text between CP866 and QString by way of UTF-8 strings; a list of lines is converted
 * line by line, keeping its order.
 */
#include "mossui/text.h"

namespace zatrax::mossui {

QString toQ(const platform::Text& cp866) { return QString::fromStdString(platform::fromCp866(cp866)); }

platform::Text fromQ(const QString& text) { return platform::toCp866(text.toStdString()); }

QStringList toQ(const ui::Lines& lines) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(lines.size()));
  for (const auto& l : lines) out << toQ(l);
  return out;
}

}  // namespace zatrax::mossui
