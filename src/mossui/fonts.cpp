#include "mossui/fonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace zatrax::mossui {

QFont monoFont(int pointSize) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
  f.setFixedPitch(true);
  int size = pointSize > 0 ? pointSize : QApplication::font().pointSize();
  if (size > 0) f.setPointSize(size);
  return f;
}

QFont fontFromDescription(const std::string& description, int fallbackSize) {
  int size = 0;
  std::size_t i = 0;
  while (i < description.size() && description[i] >= '0' && description[i] <= '9' && size < 1000)
    size = size * 10 + (description[i++] - '0');
  // The program's sizes are for a 96-dpi Windows screen in pixels-ish points; keep them
  // within what reads well.
  if (size < 6 || size > 48) size = fallbackSize;
  return monoFont(size);
}

}  // namespace zatrax::mossui
