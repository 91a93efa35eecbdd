/*
 * Runs the work on a second thread and holds the caller in a local event loop until it ends, so
 * the window keeps painting while the call still looks synchronous. Progress and the wish to stop
 * pass between the two threads through atomics: the worker stores its counts and reads the stop
 * flag, the window side does the reverse.
 */
#include "mossui/browse/background_search.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>

#include "mossui/text.h"

namespace zatrax::mossui {

namespace {

// While the search runs: Esc stops it, every other key and click goes nowhere.
class InputHold : public QObject {
 public:
  explicit InputHold(std::atomic<bool>& stop) : stop_(stop) {}

 protected:
  // True swallows an event before its target sees it, so Esc stops the search without also closing
  // the dialog. Paint and timer events take the default branch and keep the progress line moving.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) stop_ = true;
        return true;
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::Close:
        return true;
      default:
        return false;
    }
  }

 private:
  std::atomic<bool>& stop_;
};

}  // namespace

void BackgroundSearch::run(const QString& what, const std::function<void(const ui::ScanProgress&)>& work) {
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> done{0}, total{0};
  // Called on the worker's thread, so it touches the atomics and no widget. False asks the search
  // to stop.
  ui::ScanProgress progress = [&](std::uint64_t d, std::uint64_t t) {
    done = d;
    total = t;
    return !stop.load();
  };
  std::future<void> result = std::async(std::launch::async, [&] { work(progress); });
  // Most searches end well within the time a user notices.
  if (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    InputHold hold(stop);
    qApp->installEventFilter(&hold);
    QEventLoop loop;
    QTimer tick;
    auto show = [&] {
      const std::uint64_t t = total.load();
      // Before the first report the total is 0 and the line shows 0%; 250 of 1000 gives 25%.
      const int percent = t > 0 ? static_cast<int>(done.load() * 100 / t) : 0;
      line_->setText(what + QStringLiteral(" %1%   ").arg(percent) + tr8("Esc — прервать"));
    };
    // A future sends no signal, so the timer polls it.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
      if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        loop.quit();
      else
        show();
    });
    show();
    line_->show();
    tick.start(30);
    loop.exec();
    qApp->removeEventFilter(&hold);
    line_->hide();
  }
  // Rethrows here what the work threw, after the filter is removed and the line hidden.
  result.get();
}

}  // namespace zatrax::mossui
