#pragma once
// The start logo (STARTLOGO): the program's name and version on the background colour,
// shown while the program starts and closed when the main window appears.
#include <QSplashScreen>

namespace zatrax::mossui {

class StartLogo : public QSplashScreen {
  Q_OBJECT
 public:
  StartLogo(const QString& name, const QString& version);
};

}  // namespace zatrax::mossui
