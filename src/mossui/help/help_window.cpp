/*
 * Shows a help document as a text pane beside a contents tree made from its headings, with a
 * search line and buttons above. Each tree item stores the character position of its heading, and
 * that number ties the panes together: a chosen item scrolls the text, and scrolling the text
 * selects the heading that covers the top of the view. The flag syncing_ keeps either direction
 * from setting off the other. The document must outlive the window, because the browser keeps a
 * reference to it.
 */
#include "mossui/help/help_window.h"

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

#include "mossui/dialogs/message_dialog.h"
#include "mossui/help/help_browser.h"
#include "mossui/help/help_document.h"
#include "mossui/help/wrapped_titles.h"
#include "mossui/text.h"

namespace zatrax::mossui {
namespace {

constexpr int kBlockRole = Qt::UserRole;

}  // namespace

HelpWindow::HelpWindow(const HelpDocument& document, const QString& section, QWidget* parent)
    : QDialog(parent),
      document_(document),
      browser_(new HelpBrowser(document)),
      contents_(new QTreeWidget),
      search_(new QLineEdit),
      status_(new QLabel) {
  setObjectName(QStringLiteral("HelpWindow"));
  QString title = document.title();
  setWindowTitle(title.isEmpty() ? tr8("Справка") : tr8("Справка: ") + title);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(makeBar());
  auto* split = makePanes();
  layout->addWidget(split, 1);
  layout->addWidget(new QLabel(tr8("F6 — оглавление / текст   Ctrl+F — поиск   F3 — найти дальше   Esc — закрыть справку")));
  // Needs the HTML that makePanes() has set, and runs before wirePanes() so that filling the tree
  // cannot scroll the text.
  buildContents();
  wirePanes();
  wireKeys();

  QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
  // 85 percent of the screen: 1280 x 800 gives 1088 x 680.
  resize(std::max(640, screen.width() * 17 / 20), std::max(480, screen.height() * 17 / 20));
  // The upper bound must not fall below 220; the minimum width of 640 already gives 256. A window
  // 1088 wide allows 435.
  const int pane = std::clamp(widestTitle(), 220, width() * 2 / 5);
  split->setSizes({pane, width() - pane});
  browser_->setFocus();
  // Only an anchor that exists is kept, so showEvent() repeats a jump known to have a target.
  if (openSection(section)) pending_ = section;
}

// The search line, its status and the buttons, wired.
QHBoxLayout* HelpWindow::makeBar() {
  auto* bar = new QHBoxLayout;
  auto* findLabel = new QLabel(tr8("&Найти:"));
  findLabel->setBuddy(search_);
  search_->setObjectName(QStringLiteral("helpSearch"));
  search_->setPlaceholderText(tr8("слово или часть слова (Ctrl+F; F3 — дальше, Shift+F3 — назад)"));
  status_->setObjectName(QStringLiteral("helpSearchStatus"));
  auto* next = new QPushButton(tr8("Дальше"));
  // An auto-default button in a dialog would also be pressed by Enter in the search line, on top
  // of the search itself.
  next->setAutoDefault(false);
  auto* open = new QPushButton(tr8("Открыть в браузере"));
  open->setObjectName(QStringLiteral("openInBrowser"));
  open->setAutoDefault(false);
  auto* close = new QPushButton(tr8("Закрыть"));
  close->setAutoDefault(false);
  bar->addWidget(findLabel);
  bar->addWidget(search_, 1);
  bar->addWidget(next);
  bar->addWidget(status_);
  bar->addStretch();
  bar->addWidget(open);
  bar->addWidget(close);
  // The lambda drops the checked flag of clicked(bool), which would otherwise arrive in findNext()
  // as `backward`.
  connect(next, &QPushButton::clicked, this, [this] { findNext(); });
  connect(open, &QPushButton::clicked, this, &HelpWindow::openInBrowser);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(search_, &QLineEdit::returnPressed, this, [this] { findNext(); });
  connect(search_, &QLineEdit::textEdited, this, [this] { status_->clear(); });
  return bar;
}

// The contents beside the text.
QSplitter* HelpWindow::makePanes() {
  contents_->setObjectName(QStringLiteral("helpContents"));
  contents_->setHeaderHidden(true);
  contents_->setColumnCount(1);
  // A long title wraps instead of being cut; the pane is widened to the titles first.
  new WrappedTitles(contents_);
  // Otherwise the browser would follow a clicked link itself and replace the guide; this way a
  // click only emits anchorClicked.
  browser_->setOpenLinks(false);
  browser_->setHtml(document_.html());
  auto* split = new QSplitter;
  split->addWidget(contents_);
  split->addWidget(browser_);
  split->setStretchFactor(1, 1);
  return split;
}

// The contents follow the text and the text the contents; a link inside the guide
// opens its section, any other the desktop's browser.
void HelpWindow::wirePanes() {
  connect(contents_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // With syncing_ set the change came from the text, which already stands where it should.
    if (!item || syncing_) return;
    // showBlock() moves the scroll bar, and its valueChanged would call syncContents() and might
    // select another item.
    syncing_ = true;
    browser_->showBlock(browser_->document()->findBlock(item->data(0, kBlockRole).toInt()));
    syncing_ = false;
  });
  connect(contents_, &QTreeWidget::itemActivated, this, [this] { browser_->setFocus(); });
  connect(browser_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncContents(); });
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // "#name" alone is a section of the guide; "page.htm#name" has a path and goes to the desktop.
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
      openSection(url.fragment());
    else
      QDesktopServices::openUrl(url);
  });
}

void HelpWindow::wireKeys() {
  auto shortcut = [this](QKeySequence key, auto slot) {
    auto* a = new QAction(this);
    a->setShortcut(key);
    // The keys work while the focus is anywhere in this window, but not in a message box opened
    // over it.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    connect(a, &QAction::triggered, this, slot);
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
    search_->setFocus();
    search_->selectAll();
  });
  shortcut(QKeySequence(Qt::Key_F3), [this] { findNext(); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findNext(true); });
  shortcut(QKeySequence(Qt::Key_F6), [this] {
    // From the search line or a button F6 leads to the contents as well.
    if (contents_->hasFocus()) browser_->setFocus(); else contents_->setFocus();
  });
}

// The text is laid out only when the window is shown; the section asked for is scrolled
// to again then.
void HelpWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Cleared after the first jump, so showing the window again keeps the reader's place.
  if (pending_.isEmpty()) return;
  QTimer::singleShot(0, this, [this] {
    openSection(pending_);
    pending_.clear();
  });
}

// The width the contents pane needs to show every title on one line.
int HelpWindow::widestTitle() const {
  QFontMetrics fm(contents_->font());
  int widest = 0;
  for (QTreeWidgetItemIterator it(contents_); *it; ++it) {
    int depth = 0;
    for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
    // One indentation step goes to the top level as well: at 20 pixels a step, a title two levels
    // down needs 60 beside its text.
    widest = std::max(widest, fm.horizontalAdvance((*it)->text(0)) + (depth + 1) * contents_->indentation());
  }
  // The scroll bar is counted even when hidden, so the titles still fit once it appears.
  return widest + 2 * contents_->frameWidth() + contents_->verticalScrollBar()->sizeHint().width() + 8;
}

// parents[n] holds the latest item of heading level n that can still take children. Items are
// created in text order, so walking the tree meets rising positions, which selectContentsFor()
// relies on.
void HelpWindow::buildContents() {
  QTreeWidgetItem* parents[7] = {};
  for (QTextBlock b = browser_->document()->begin(); b.isValid(); b = b.next()) {
    int level = b.blockFormat().headingLevel();
    QString text = b.text().simplified();
    if (level < 1 || level > 3 || text.isEmpty()) continue;
    QTreeWidgetItem* owner = nullptr;
    // The nearest higher level present becomes the owner: an h3 straight after an h1 hangs under
    // that h1, and a heading with none above it goes to the top level.
    for (int l = level - 1; l >= 1 && !owner; --l) owner = parents[l];
    auto* item = owner ? new QTreeWidgetItem(owner) : new QTreeWidgetItem(contents_);
    item->setText(0, text);
    item->setData(0, kBlockRole, b.position());
    parents[level] = item;
    // A new h2 ends the h3 before it, so nothing later can attach to the old branch.
    for (int l = level + 1; l < 7; ++l) parents[l] = nullptr;
  }
  contents_->expandToDepth(0);
}

// The contents list follows the text: the section at the top of the view is current.
void HelpWindow::syncContents() {
  if (syncing_) return;
  // The point is in viewport coordinates, so (0, 0) is the top left of what is visible, not of the
  // page.
  selectContentsFor(browser_->cursorForPosition(QPoint(0, 0)).position());
}

void HelpWindow::selectContentsFor(int position) {
  QTreeWidgetItem* best = nullptr;
  // The last heading at or before the position wins: with headings at 0, 400 and 900, position 650
  // selects the one at 400. Above the first heading none fits and the selection stays.
  for (QTreeWidgetItemIterator it(contents_); *it; ++it)
    if ((*it)->data(0, kBlockRole).toInt() <= position) best = *it;
  if (!best || best == contents_->currentItem()) return;
  bool was = syncing_;
  // Without the guard, setCurrentItem() would scroll the text to the heading while the reader is
  // moving through it.
  syncing_ = true;
  contents_->setCurrentItem(best);
  contents_->scrollToItem(best);
  // Puts back the earlier value, so a caller already holding the guard does not lose it.
  syncing_ = was;
}

bool HelpWindow::openSection(const QString& anchor) {
  QTextBlock block = browser_->anchorBlock(anchor);
  if (!block.isValid()) return false;
  // Near the end of the page the section cannot come to the top; the contents list
  // names the section asked for all the same.
  syncing_ = true;
  browser_->showBlock(block);
  syncing_ = false;
  // An anchor inside a paragraph selects the heading above it.
  selectContentsFor(block.position());
  return true;
}

// Searches on from the browser's cursor, ignoring case and accepting parts of words, and wraps
// round once at the end of the page (at its start when going backward). An empty search line only
// receives the focus.
bool HelpWindow::findNext(bool backward) {
  QString what = search_->text();
  if (what.isEmpty()) {
    search_->setFocus();
    return false;
  }
  QTextDocument::FindFlags flags;
  if (backward) flags |= QTextDocument::FindBackward;
  bool found = browser_->find(what, flags);
  if (!found) {
    QTextCursor start = browser_->textCursor();
    browser_->moveCursor(backward ? QTextCursor::End : QTextCursor::Start);
    found = browser_->find(what, flags);
    // A failed search gives back the cursor and selection it started with.
    if (!found) browser_->setTextCursor(start);
  }
  status_->setText(found ? QString() : tr8("Не найдено"));
  return found;
}

void HelpWindow::openInBrowser() {
  QString path = QString::fromStdString(document_.file().string());
  // A false result means the desktop could not open the file; the box then shows the path so the
  // user can find it.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    MessageDialog(MessageDialog::Kind::Error, tr8("Справка"),
                  {tr8("Не удалось открыть файл справки в браузере:"), path,
                   tr8("на этом компьютере нет программы для просмотра веб-архивов (MHT).")},
                  {}, this)
        .ask();
}

}  // namespace zatrax::mossui
