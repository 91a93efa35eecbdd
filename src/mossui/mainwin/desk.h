#pragma once
// The main window's desk: its background colour with the program's name and version in
// a corner, so that the user sees which program and version is running.
#include <QWidget>

namespace zatrax::mossui {

class Desk : public QWidget {
  Q_OBJECT
 public:
  Desk(QColor background, QWidget* parent = nullptr);
  void setCaption(const QString& name, const QString& version);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor background_;
  QString name_;
  QString version_;
};

}  // namespace zatrax::mossui
