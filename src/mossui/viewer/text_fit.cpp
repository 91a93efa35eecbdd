#include "mossui/viewer/text_fit.h"

#include <QFontMetricsF>
#include <QString>

#include <cmath>

namespace zatrax::mossui {
namespace {

qreal width(QFont f, double points, int stretch, int chars) {
  f.setPointSizeF(points);
  f.setStretch(stretch);
  return QFontMetricsF(f).horizontalAdvance(QString(chars, QLatin1Char('0')));
}

}  // namespace

TextFit fitText(const QFont& font, int chars, qreal room) {
  chars = std::max(1, chars);
  for (double p = 24; p >= kReadablePoints; p -= 0.5)
    if (width(font, p, 100, chars) <= room) return {p, 100, true};
  // The advance is not exactly proportional to the stretch (hinting rounds it): the
  // first stretch that fits, from the estimate down.
  const qreal usual = width(font, kReadablePoints, 100, chars);
  for (int s = std::min(99, static_cast<int>(std::floor(100 * room / usual))); s >= kNarrowestStretch; --s)
    if (width(font, kReadablePoints, s, chars) <= room) return {kReadablePoints, s, true};
  for (double p = kReadablePoints - 0.5; p >= 4; p -= 0.5)
    if (width(font, p, 100, chars) <= room) return {p, 100, false};
  return {4, 100, false};
}

}  // namespace zatrax::mossui
