/*
 * Shows a table whose first columns can stay put while the rest scroll sideways. The frozen
 * columns are a second view laid over the grid's left edge, sharing its model and selection;
 * column widths, row heights, header height and vertical scrolling are kept equal so that the two
 * look like one. updateOverlay places that second view and has to follow changes of the frozen
 * width or the header. Keys and double clicks either signal an action, for columns that have one,
 * or lead to editing in place, which passes through edit() and its gate.
 */
#include "mossui/browse/browse_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "mossui/browse/column_fit.h"
#include "mossui/browse/frozen_overlay.h"
#include "mossui/browse/table_model.h"
#include "mossui/fonts.h"

namespace zatrax::mossui {

// The frozen count is held between 0 and the number of columns, so loops up to it stay inside the
// model. With 0 no overlay is made.
BrowseView::BrowseView(TableModel* model, int frozenColumns, QWidget* parent)
    : QTableView(parent), model_(model), frozen_(std::clamp(frozenColumns, 0, model->columnCount())) {
  setObjectName(QStringLiteral("browseView"));
  setModel(model);
  setFont(monoFont());
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setTabKeyNavigation(false);
  // Rows of one height: a million records scroll without measuring each one.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
  verticalHeader()->hide();
  horizontalHeader()->setHighlightSections(true);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  // Room for headings broken into two lines.
  headerMinimum_ = 2 * QFontMetrics(horizontalHeader()->font()).height() + 8;
  horizontalHeader()->setMinimumHeight(headerMinimum_);
  setWordWrap(false);
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.isValid() && model_->column(i.column()).edit) emit actionRequested(i);
  });

  if (frozen_ > 0) {
    overlay_ = new FrozenOverlay(this);
    overlay_->setModel(model);
    overlay_->setFont(font());
    // One selection model gives both views the same current cell. It is handed over after
    // setModel, which gives a view a new selection model of its own.
    overlay_->setSelectionModel(selectionModel());
    overlay_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    overlay_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    overlay_->setWordWrap(false);
    overlay_->horizontalHeader()->setDefaultAlignment(horizontalHeader()->defaultAlignment());
    // The overlay holds the whole model, so the columns that belong to the grid are hidden in it.
    for (int c = frozen_; c < model->columnCount(); ++c) overlay_->setColumnHidden(c, true);
    viewport()->stackUnder(overlay_);
    // Covers a frozen column resized by hand as well as from code: the overlay takes the new width
    // and grows or shrinks with it.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
      if (c < frozen_) {
        overlay_->setColumnWidth(c, size);
        updateOverlay();
      }
    });
    connect(horizontalHeader(), &QHeaderView::geometriesChanged, this, &BrowseView::updateOverlay);
    // The two vertical scroll bars drive each other. This does not go round without end, because a
    // slider signals just when its value really changes.
    connect(overlay_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, overlay_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(overlay_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
      if (i.isValid() && model_->column(i.column()).edit) emit actionRequested(i);
    });
    overlay_->show();
    updateOverlay();
  }
}

void BrowseView::setColumnChars(int c, int chars) {
  // The width is measured in zeros of the cell font, at least two of them, plus 12 pixels of
  // padding.
  int w = QFontMetrics(font()).horizontalAdvance(QString(std::max(chars, 2), QLatin1Char('0'))) + 12;
  // Wide enough for its heading too (both lines of a broken one): a heading is never cut.
  w = std::max(w, horizontalHeader()->sectionSizeHint(c));
  setColumnWidth(c, w);
  if (overlay_ && c < frozen_) overlay_->setColumnWidth(c, w);
  updateOverlay();
}

// Narrows columns towards `available` by breaking headings. It starts from the widths the columns
// have now, so those must be set first, and a second call starts from what the first one left.
void BrowseView::fitColumns(int available) {
  const int n = model_->columnCount();
  QFontMetrics header(horizontalHeader()->font());
  QFontMetrics cells(font());
  std::vector<int> natural, floor, margin;
  for (int c = 0; c < n; ++c) {
    int shown = 0;
    for (const QString& line : model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split(QLatin1Char('\n')))
      shown = std::max(shown, header.horizontalAdvance(line));
    // What the header adds around its text (margins, the sort mark's room).
    margin.push_back(std::max(0, horizontalHeader()->sectionSizeHint(c) - shown));
    natural.push_back(columnWidth(c));
    const int content = cells.horizontalAdvance(QString(model_->contentChars(c), QLatin1Char('0'))) + 12;
    // The least width keeps the contents and the heading's longest word whole, but does not exceed
    // the present width. With contents of 60, a word of 70 and a margin of 16 the floor is 86; for
    // a column now 80 wide it is 80.
    floor.push_back(std::min(natural.back(), std::max(content, widestWord(model_->heading(c), header) + margin.back())));
  }
  const std::vector<int> widths = fitWidths(natural, floor, available);
  for (int c = 0; c < n; ++c) {
    const auto i = static_cast<std::size_t>(c);
    // A column that keeps its width keeps its heading as it is.
    if (widths[i] == natural[i]) continue;
    // The text gets the new width less the header's margin, or a line that fits by measure would
    // still be cut.
    model_->setHeading(c, wrapHeading(model_->heading(c), header, widths[i] - margin[i]));
    setColumnWidth(c, widths[i]);
    if (overlay_ && c < frozen_) overlay_->setColumnWidth(c, widths[i]);
  }
  updateOverlay();
}

int BrowseView::frozenWidth() const {
  int w = 0;
  for (int c = 0; c < frozen_; ++c) w += columnWidth(c);
  return w;
}

void BrowseView::updateOverlay() {
  if (!overlay_) return;
  // One header height for both parts, whatever their headings: the rows below then
  // start at the same y in the frozen part and in the grid.
  int h = std::max({horizontalHeader()->sizeHint().height(), overlay_->horizontalHeader()->sizeHint().height(),
                    headerMinimum_});
  // Laying out the header can signal geometriesChanged, which leads back here. Setting the height
  // just when it differs lets that circle come to rest.
  if (horizontalHeader()->minimumHeight() != h) {
    horizontalHeader()->setMinimumHeight(h);
    updateGeometries();
  }
  if (overlay_->horizontalHeader()->minimumHeight() != h) {
    overlay_->horizontalHeader()->setMinimumHeight(h);
    // Qt keeps updateGeometries protected, so on another object it is called by name as a slot.
    QMetaObject::invokeMethod(overlay_, "updateGeometries");
  }
  // The overlay covers the header and the viewport but not the horizontal scroll bar, which stays
  // free for the mouse.
  overlay_->setGeometry(verticalHeader()->isVisible() ? verticalHeader()->width() + frameWidth() : frameWidth(),
                        frameWidth(), frozenWidth() + 2, viewport()->height() + horizontalHeader()->height());
}

void BrowseView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  updateOverlay();
}

QModelIndex BrowseView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  QModelIndex current = QTableView::moveCursor(action, modifiers);
  // Moving left can land on a grid cell that is inside the viewport yet under the frozen part.
  // With 100 pixels frozen, a cell at 60 and the bar at 300, the bar goes to 300 + 60 - 100 = 260,
  // and the cell starts where the frozen part ends.
  if (overlay_ && action == MoveLeft && current.column() >= frozen_ &&
      visualRect(current).topLeft().x() < frozenWidth()) {
    int value = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozenWidth();
    horizontalScrollBar()->setValue(value);
  }
  return current;
}

void BrowseView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!overlay_ || index.column() >= frozen_) {
    QTableView::scrollTo(index, hint);
    // A grid cell scrolled to the left edge would hide under the frozen part.
    if (overlay_ && index.isValid() && !isColumnHidden(index.column())) {
      // The part of the column that is covered: with 100 pixels frozen and the column at 70, the
      // grid scrolls back by 30. Zero or less means nothing is hidden.
      int under = frozenWidth() - columnViewportPosition(index.column());
      if (under > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - under);
    }
    return;
  }
  // A frozen cell is always in view sideways; only the rows follow. The grid keeps its
  // sideways place (scrolling it to the first grid column while the window is still
  // being laid out would leave that column's first digits under the frozen part).
  const int sideways = horizontalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  horizontalScrollBar()->setValue(sideways);
}

bool BrowseView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool opens = trigger != QAbstractItemView::CurrentChanged && trigger != QAbstractItemView::NoEditTriggers &&
                     state() != QAbstractItemView::EditingState;
  // The gate is asked when no editor is open yet and the column is edited in place; its refusal
  // stops the edit before an editor appears.
  if (opens && editGate_ && index.isValid() && model_->directlyEditable(index.column()) && !editGate_(index))
    return false;
  // An editor opened by the grid would lie under the overlay, so a frozen cell is edited in the
  // overlay itself.
  if (overlay_ && index.isValid() && index.column() < frozen_ && trigger != QAbstractItemView::CurrentChanged &&
      trigger != QAbstractItemView::NoEditTriggers)
    return overlay_->editHere(index, trigger, event);
  return QTableView::edit(index, trigger, event);
}

void BrowseView::activate(const QModelIndex& index) {
  if (!index.isValid()) return;
  // An action takes precedence over editing in place. The editor is opened through edit(), so the
  // gate applies here too; a column with neither does nothing.
  if (model_->column(index.column()).edit) emit actionRequested(index);
  else if (model_->directlyEditable(index.column())) edit(index, QAbstractItemView::EditKeyPressed, nullptr);
}

void BrowseView::keyPressEvent(QKeyEvent* event) {
  // While an editor is open, the keys below lose their special meaning and go to the base class.
  if (state() != QAbstractItemView::EditingState) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_F4: activate(currentIndex()); return;
      case Qt::Key_Delete: emit deleteRequested(); return;
      case Qt::Key_Insert: emit appendRequested(true); return;
      case Qt::Key_Down:
        // Down asks for a new row just from the last one and without modifiers. In an empty table
        // both sides are -1, so it asks there too.
        if (event->modifiers() == Qt::NoModifier && currentIndex().row() == model()->rowCount() - 1) {
          emit appendRequested(false);
          return;
        }
        break;
      default:
        if (isTyping(event)) {
          // Codes are chosen, never typed: a character opens the column's list, and
          // elsewhere it starts editing or does nothing; it never jumps to another row.
          QModelIndex i = currentIndex();
          if (i.isValid() && model_->column(i.column()).edit) {
            emit actionRequested(i);
            return;
          }
          if (!i.isValid() || !model_->directlyEditable(i.column())) {
            event->accept();
            return;
          }
        }
        break;
    }
  }
  // A character typed in a directly editable column comes through to here, and the AnyKeyPressed
  // trigger opens its editor.
  QTableView::keyPressEvent(event);
}

bool BrowseView::isTyping(const QKeyEvent* event) {
  // Shift is not in the list, so capital letters count as typing, while shortcuts with Ctrl, Alt
  // or Meta do not.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString t = event->text();
  return !t.isEmpty() && t.at(0).isPrint();
}

// Left empty on purpose of the typing rule above: Qt's own version would move the current cell to
// a row that matches the typed text.
void BrowseView::keyboardSearch(const QString&) {}

}  // namespace zatrax::mossui
