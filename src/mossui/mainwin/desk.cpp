/*
 * Fills the widget with one colour through its palette and paints two caption lines at the bottom
 * right; setCaption only stores the strings and schedules the repaint that draws them.
 */
#include "mossui/mainwin/desk.h"

#include <QPainter>

namespace zatrax::mossui {

Desk::Desk(QColor background, QWidget* parent) : QWidget(parent), background_(background) {
  setObjectName(QStringLiteral("desk"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, background);
  setPalette(pal);
}

void Desk::setCaption(const QString& name, const QString& version) {
  name_ = name;
  version_ = version;
  update();
}

void Desk::paintEvent(QPaintEvent*) {
  if (name_.isEmpty() && version_.isEmpty()) return;
  QPainter p(this);
  p.setPen(background_.lighter(190));
  QFont big = font();
  big.setPointSize(big.pointSize() + 12);
  big.setBold(true);
  QRect area = rect().adjusted(24, 24, -24, -24);
  p.setFont(big);
  QFontMetrics fm(big);
  // The name's area ends one line of the big font higher than the version's, so the two
  // bottom-aligned texts stack without overlapping.
  p.drawText(area.adjusted(0, 0, 0, -fm.height()), Qt::AlignRight | Qt::AlignBottom, name_);
  QFont small = font();
  small.setPointSize(small.pointSize() + 2);
  p.setFont(small);
  p.drawText(area, Qt::AlignRight | Qt::AlignBottom, version_);
}

}  // namespace zatrax::mossui
