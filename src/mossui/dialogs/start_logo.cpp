/*
 * Paints the splash picture once into a fixed-size pixmap and hands it to QSplashScreen. A QPixmap
 * needs the GUI application object, so that must exist first.
 */
#include "mossui/dialogs/start_logo.h"

#include <QPainter>
#include <QPixmap>

#include "mossui/text.h"

namespace zatrax::mossui {
namespace {

QPixmap drawLogo(const QString& name, const QString& version) {
  QPixmap pm(520, 240);
  pm.fill(QColor(0, 124, 178));
  QPainter p(&pm);
  p.setPen(Qt::white);
  QFont big(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
  p.setFont(big);
  // Each text is centred in a band as wide as the pixmap; the bands cover y 30-90, 100-140,
  // 170-200 and 200-230 and do not overlap.
  p.drawText(QRect(0, 30, 520, 60), Qt::AlignCenter, QStringLiteral("Vetrol"));
  QFont mid(QStringLiteral("DejaVu Sans"), 16);
  p.setFont(mid);
  p.drawText(QRect(0, 100, 520, 40), Qt::AlignCenter, name);
  QFont small(QStringLiteral("DejaVu Sans"), 10);
  p.setFont(small);
  p.drawText(QRect(0, 170, 520, 30), Qt::AlignCenter, version);
  p.drawText(QRect(0, 200, 520, 30), Qt::AlignCenter, tr8("Загрузка программы..."));
  return pm;
}

}  // namespace

StartLogo::StartLogo(const QString& name, const QString& version) : QSplashScreen(drawLogo(name, version)) {
  setObjectName(QStringLiteral("StartLogo"));
}

}  // namespace zatrax::mossui
