#include "mossui/dialogs/wait_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "mossui/text.h"
#include "platform/progress.h"

namespace zatrax::mossui {
namespace {

WaitWindow* g_shown = nullptr;
QElapsedTimer g_sincePump;

// Paints pending updates and handles window-system events (expose, resize) without
// letting the user's keys and clicks in while the program is busy.
void pump() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  g_sincePump.restart();
}

}  // namespace

WaitWindow::WaitWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      label_(new QLabel) {
  setObjectName(QStringLiteral("WaitWindow"));
  setWindowTitle(tr8("Подождите"));
  auto* layout = new QVBoxLayout(this);
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignCenter);
  QFont f = label_->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 1);
  label_->setFont(f);
  layout->addWidget(label_);
  auto* bar = new QProgressBar;
  bar->setRange(0, 0);  // a moving bar: the length of the work is unknown
  bar->setTextVisible(false);
  layout->addWidget(bar);
  setMinimumWidth(380);
}

WaitWindow::~WaitWindow() {
  if (g_shown == this) {
    g_shown = nullptr;
    platform::setProgressHook(nullptr);
  }
}

QString WaitWindow::text() const { return label_->text(); }

void WaitWindow::showText(const QString& text) {
  label_->setText(text);
  adjustSize();
  if (QWidget* p = parentWidget(); p && p->isVisible()) {
    move(p->geometry().center() - rect().center());
  } else if (QScreen* s = QApplication::primaryScreen()) {
    move(s->availableGeometry().center() - rect().center());
  }
  show();
  raise();
  g_shown = this;
  platform::setProgressHook(&WaitWindow::tick);
  // Wait (briefly) until the window system has mapped the window, then paint it, so it
  // never stands there white while the work runs.
  QElapsedTimer waited;
  waited.start();
  do {
    pump();
  } while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 300);
  repaint();
  pump();
}

void WaitWindow::hideWindow() {
  if (g_shown == this) {
    g_shown = nullptr;
    platform::setProgressHook(nullptr);
  }
  hide();
}

void WaitWindow::tick() {
  if (g_shown && (!g_sincePump.isValid() || g_sincePump.elapsed() >= 80)) pump();
}

}  // namespace zatrax::mossui
