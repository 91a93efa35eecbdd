#pragma once
// Driving modal dialogs in tests: a handler runs as soon as a modal widget of the wanted
// class is up, inside the dialog's own event loop.
#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zatrax::test {

/// Keeps a handler waiting until it has run or the guard goes out of scope; a handler
/// must never outlive the test whose variables it touches.
class ModalGuard {
 public:
  explicit ModalGuard(QTimer* timer) : timer_(timer) {}
  ModalGuard(ModalGuard&& o) noexcept : timer_(o.timer_) { o.timer_ = nullptr; }
  ModalGuard(const ModalGuard&) = delete;
  ModalGuard& operator=(const ModalGuard&) = delete;
  ~ModalGuard() { delete timer_; }

 private:
  QTimer* timer_;
};

template <class W>
[[nodiscard]] ModalGuard whenModal(std::function<void(W*)> handle) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, handle] {
    W* w = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!w || !w->isVisible() || !timer->isActive()) return;
    timer->stop();
    handle(w);
  });
  timer->start();
  return ModalGuard(timer);
}

/// Like whenModal, for every modal widget of the class that comes up while the guard lives.
template <class W>
[[nodiscard]] ModalGuard everyModal(std::function<void(W*)> handle) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  auto last = std::make_shared<QPointer<W>>();
  QObject::connect(timer, &QTimer::timeout, [handle, last] {
    W* w = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!w || !w->isVisible() || *last == w) return;
    *last = w;
    handle(w);
  });
  timer->start();
  return ModalGuard(timer);
}

/// Types text key by key, Cyrillic included (each key carries its text).
inline void typeText(QWidget* w, const QString& text) {
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_A, QString(c), Qt::NoModifier);
}

/// The focus widget of a window (keys go there), or the window itself.
inline QWidget* focusOf(QWidget* w) {
  QWidget* f = w->focusWidget();
  return f ? f : w;
}

}  // namespace zatrax::test
