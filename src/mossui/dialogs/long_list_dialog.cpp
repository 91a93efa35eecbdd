/*
 * Shows a list whose rows are fetched from the caller's callbacks as the view needs them, with a
 * button and an optional key for each command. The model stores just the row count and asks for a
 * text each time data() is called. Commands go through run(), which reloads the model and puts the
 * current row back; opening a row goes through openCurrent(), which does not reload. Model and
 * dialog both refer to the caller's specification without copying it, so it must outlive them.
 */
#include "mossui/dialogs/long_list_dialog.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "mossui/fonts.h"
#include "mossui/text.h"

namespace zatrax::mossui {

// Qt numbers rows with int while the specification counts in size_t, so a count above INT_MAX is
// cut to it; reload() applies the same limit.
LongListModel::LongListModel(const ui::LongListSpec& spec, QObject* parent) : QAbstractListModel(parent), spec_(spec) {
  count_ = static_cast<int>(std::min<std::size_t>(spec_.count(), INT_MAX));
}

// A flat list: a valid parent is a row, and rows have no children.
int LongListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QVariant LongListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count_) return {};
  return toQ(spec_.row(static_cast<std::size_t>(index.row())));
}

// The count must change between the begin and end calls, so that views never see it half done. A
// reset also clears the view's current index, which run() has to set again.
void LongListModel::reload() {
  beginResetModel();
  count_ = static_cast<int>(std::min<std::size_t>(spec_.count(), INT_MAX));
  endResetModel();
}

LongListDialog::LongListDialog(const ui::LongListSpec& spec, QWidget* parent)
    : QDialog(parent), spec_(spec), model_(new LongListModel(spec, this)), view_(new QListView), status_(new QLabel) {
  setObjectName(QStringLiteral("LongListDialog"));
  setWindowTitle(toQ(spec.title));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(toQ(spec.header));
  heading->setFont(monoFont());
  heading->setTextFormat(Qt::PlainText);
  view_->setObjectName(QStringLiteral("longList"));
  view_->setFont(monoFont());
  // Every row has the same height: the view never measures rows it does not show.
  view_->setUniformItemSizes(true);
  view_->setModel(model_);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->installEventFilter(this);
  connect(view_, &QListView::activated, this, [this] { openCurrent(); });
  // Must follow setModel(), which gives the view a new selection model; a connection made earlier
  // would not watch it.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showStatus(); });
  status_->setObjectName(QStringLiteral("longListStatus"));
  status_->setTextFormat(Qt::PlainText);
  // The heading is as wide as the rows and scrolls sideways with them, so a wide list
  // never makes the window wider than the screen.
  auto* headingArea = new QScrollArea;
  // The scroll area sizes the label by its hint here, so the label's font and text have to be set
  // before.
  headingArea->setWidget(heading);
  headingArea->setFrameShape(QFrame::NoFrame);
  headingArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  headingArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  headingArea->setFocusPolicy(Qt::NoFocus);
  headingArea->setFixedHeight(heading->sizeHint().height() + 2);
  headingArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // The heading's own bar is hidden but still scrolls it when its value changes.
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, headingArea->horizontalScrollBar(),
          &QScrollBar::setValue);
  // A long status text is cut instead of widening the window.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(headingArea);
  layout->addWidget(view_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(status_, 1);
  for (const auto& c : spec.commands) {
    const QKeySequence key(QString::fromStdString(c.key));
    auto* b = new QPushButton(toQ(c.text) + (c.key.empty() ? QString() : QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QStringLiteral(")")));
    b->setAutoDefault(false);
    // Tab can reach the button, but a click leaves the focus in the list.
    b->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(b);
    // Points at the element inside the specification, not at the loop variable, so it holds after
    // the loop as long as the command vector is not changed.
    const ui::ListCommand* command = &c;
    connect(b, &QPushButton::clicked, this, [this, command] { run(*command); });
    if (!c.key.empty()) {
      auto* shortcut = new QShortcut(key, this);
      connect(shortcut, &QShortcut::activated, this, [this, command] { run(*command); });
    }
  }
  auto* close = new QPushButton(tr8("Закрыть"));
  close->setAutoDefault(false);
  close->setFocusPolicy(Qt::TabFocus);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  // Wide enough for the rows' key on a usual screen; a smaller one scrolls sideways.
  const int wide = QFontMetrics(monoFont()).horizontalAdvance(QString(150, QLatin1Char('0'))) + 60;
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
  // Leaves a margin on small screens: with 640 pixels of height available the window takes 560,
  // with 1024 it takes 600.
  resize(std::min(wide, screen.width() - 40), std::min(600, screen.height() - 80));
  if (model_->rowCount() > 0) view_->setCurrentIndex(model_->index(0));
  showStatus();
  view_->setFocus();
}

// Gives 0 for the first row and also when no row is current. openCurrent() therefore tests for an
// empty list first, while run() passes the 0 on to the action.
std::size_t LongListDialog::currentRow() const {
  const QModelIndex i = view_->currentIndex();
  return i.isValid() ? static_cast<std::size_t>(i.row()) : 0;
}

// Left and Right scroll a list wider than the window, as the mouse does with its bar.
bool LongListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      QScrollBar* bar = view_->horizontalScrollBar();
      const int step = QFontMetrics(monoFont()).horizontalAdvance(QString(10, QLatin1Char('0')));
      bar->setValue(bar->value() + (key == Qt::Key_Right ? step : -step));
      // The key is consumed, so the view does not also act on it.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void LongListDialog::keyPressEvent(QKeyEvent* event) {
  // The view has opened the row already (activated) and passes Enter on; the dialog
  // must not take it for its default button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void LongListDialog::openCurrent() {
  if (!spec_.open || model_->rowCount() == 0) return;
  spec_.open(currentRow());
  activateWindow();
  view_->setFocus();
}

void LongListDialog::run(const ui::ListCommand& command) {
  // The action may name the row to stand on next; otherwise the present row is kept. Both are read
  // before reload(), which loses the current index.
  const auto to = command.action(currentRow());
  const int row = static_cast<int>(to ? *to : currentRow());
  model_->reload();
  // The list may have become shorter: after the last of 10 rows is removed, row 9 becomes min(9,
  // 8) = 8. An emptied list gets no current row.
  if (model_->rowCount() > 0) view_->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1)));
  showStatus();
  activateWindow();
  view_->setFocus();
}

void LongListDialog::showStatus() {
  status_->setText(toQ(spec_.status ? spec_.status() : ui::Text()));
}

}  // namespace zatrax::mossui
