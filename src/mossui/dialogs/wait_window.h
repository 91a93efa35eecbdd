#pragma once
// The wait window (PROCESS): a text and a moving bar while the program works. The work
// runs on the one thread, so the window paints itself when shown and again on every tick
// the table engine gives during long scans (platform/progress.h).
#include <QWidget>

class QLabel;

namespace zatrax::mossui {

class WaitWindow : public QWidget {
  Q_OBJECT
 public:
  explicit WaitWindow(QWidget* parent = nullptr);
  ~WaitWindow() override;

  /// Shows (or re-labels) the window and returns once it is on the screen.
  void showText(const QString& text);
  void hideWindow();
  QString text() const;

 private:
  static void tick();
  QLabel* label_;
};

}  // namespace zatrax::mossui
