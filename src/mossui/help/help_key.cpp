#include "mossui/help/help_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "mossui/help/help_window.h"

namespace zatrax::mossui {

HelpKey::HelpKey(std::function<void()> help) : help_(std::move(help)) {
  QApplication::instance()->installEventFilter(this);
}

HelpKey::~HelpKey() {
  if (auto* app = QApplication::instance()) app->removeEventFilter(this);
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return QObject::eventFilter(watched, event);
  // Taking the override keeps F1 from any shortcut (the main window's "Справка"), so
  // that the press arrives here in every window alike, modal dialogs included.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  // A press goes to the window first and then to the focus widget; taking it here
  // makes one press one help call. Inside the help window F1 does nothing.
  bool inHelp = qobject_cast<HelpWindow*>(QApplication::activeModalWidget()) != nullptr;
  if (!key->isAutoRepeat() && !running_ && !inHelp && help_)
    QTimer::singleShot(0, this, [this] {
      if (running_) return;
      running_ = true;
      try {
        help_();
      } catch (...) {
        // The program's help action shows its own failures; nothing may leave the event loop.
      }
      running_ = false;
    });
  return true;
}

}  // namespace zatrax::mossui
