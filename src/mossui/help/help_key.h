#pragma once
// F1 from every window of the program: a key filter over the whole application that
// calls the program's help action, whatever window or dialog has the focus.
#include <QObject>
#include <functional>

namespace zatrax::mossui {

class HelpKey : public QObject {
  Q_OBJECT
 public:
  /// Installs itself on the application; `help` runs once per F1 press, after the
  /// key's event has been handled, and never while an earlier help call is running.
  explicit HelpKey(std::function<void()> help);
  ~HelpKey() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> help_;
  bool running_ = false;
};

}  // namespace zatrax::mossui
