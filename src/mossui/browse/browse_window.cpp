#include "mossui/browse/browse_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>
#include <variant>

#include "mossui/browse/background_search.h"
#include "mossui/browse/browse_view.h"
#include "mossui/browse/filter_dialog.h"
#include "mossui/browse/search_bar.h"
#include "mossui/browse/table_model.h"
#include "mossui/focus/focus_return.h"
#include "mossui/fonts.h"
#include "mossui/text.h"
#include "ui/browse_rules.h"
#include "ui/search_hint.h"

namespace zatrax::mossui {

BrowseWindow::BrowseWindow(ui::Library& lib, platform::Table& table, const ui::BrowseSpec& spec, QWidget* parent)
    : QDialog(parent), lib_(lib), table_(table), spec_(spec), rows_(table, spec) {
  setObjectName(QStringLiteral("BrowseWindow"));
  setWindowTitle(toQ(spec.title));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  auto* layout = new QVBoxLayout(this);
  makeHeading(layout);
  makeGrid();
  layout->addWidget(view_, 1);
  if (spec.panel && spec.panelLines > 0) layout->addWidget(makePanel());
  search_ = new SearchBar(toQ(ui::searchHint(spec)));
  layout->addWidget(search_);
  layout->addLayout(makeButtonRow());
  wireKeys();
  wireGrid();
  fitToScreen();
  followTable();
  view_->setFocus();
}

void BrowseWindow::makeHeading(QVBoxLayout* layout) {
  auto* title = new QLabel(toQ(spec_.title));
  QFont tf = title->font();
  tf.setBold(true);
  tf.setPointSize(tf.pointSize() + 2);
  title->setFont(tf);
  layout->addWidget(title);
  if (!spec_.hint.empty()) {
    auto* hint = new QLabel(toQ(spec_.hint));
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::PlainText);
    layout->addWidget(hint);
  }
}

void BrowseWindow::makeGrid() {
  model_ = new TableModel(table_, spec_, rows_, this);
  view_ = new BrowseView(model_, spec_.frozenColumns, this);
  for (int c = 0; c < model_->columnCount(); ++c) view_->setColumnChars(c, model_->displayChars(c));
}

QPlainTextEdit* BrowseWindow::makePanel() {
  panel_ = new QPlainTextEdit;
  panel_->setObjectName(QStringLiteral("panel"));
  panel_->setReadOnly(true);
  panel_->setFocusPolicy(Qt::NoFocus);
  panel_->setLineWrapMode(QPlainTextEdit::NoWrap);
  panel_->setFont(fontFromDescription(spec_.panelFont, 12));
  QFontMetrics fm(panel_->font());
  // Every line in view, with room kept for the scroll bar that a long line brings.
  panel_->setFixedHeight(fm.lineSpacing() * spec_.panelLines + 2 * panel_->frameWidth() +
                         2 * static_cast<int>(panel_->document()->documentMargin()) +
                         panel_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
  QPalette pal = panel_->palette();
  pal.setColor(QPalette::Base, QColor(255, 255, 224));
  panel_->setPalette(pal);
  return panel_;
}

// The routine's commands on F5 and on, the filter buttons and the keys' hint.
QHBoxLayout* BrowseWindow::makeButtonRow() {
  auto* row = new QHBoxLayout;
  for (std::size_t i = 0; i < spec_.commands.size(); ++i) {
    QKeySequence key(static_cast<int>(Qt::Key_F5) + static_cast<int>(i));
    auto* b = new QPushButton(key.toString(QKeySequence::NativeText) + QStringLiteral(" — ") +
                              toQ(platform::trim(spec_.commands[i].text)));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, i] { runCommand(i); });
    auto* sc = new QShortcut(key, this);
    connect(sc, &QShortcut::activated, this, [this, i] { runCommand(i); });
    row->addWidget(b);
  }
  auto* filter = new QPushButton(tr8("Отбор (Ctrl+Shift+F)"));
  auto* unfilter = new QPushButton(tr8("Снять отбор"));
  filter->setObjectName(QStringLiteral("filterButton"));
  unfilter->setObjectName(QStringLiteral("unfilterButton"));
  for (auto* b : {filter, unfilter}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  connect(filter, &QPushButton::clicked, this, &BrowseWindow::openFilter);
  connect(unfilter, &QPushButton::clicked, this, &BrowseWindow::clearFilter);

  QString keys = spec_.readOnly ? tr8("Режим просмотра: изменения невозможны.   Esc — выход")
                                : tr8("Enter/F4 — выбор или ввод значения   Ins — новая строка   "
                                      "Del — удалить строку   Esc — выход");
  auto* help = new QLabel(keys);
  help->setObjectName(QStringLiteral("keys"));
  // The hint wraps rather than widen the window beyond a small screen.
  help->setWordWrap(true);
  row->addWidget(help, 1);
  return row;
}

// Find and filter: the keys and the search bar.
void BrowseWindow::wireKeys() {
  auto shortcut = [this](const QKeySequence& key, auto&& act) {
    auto* sc = new QShortcut(key, this);
    connect(sc, &QShortcut::activated, this, act);
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { search_->enter(); });
  shortcut(QKeySequence(Qt::Key_F3), [this] { findRow(ui::FindDirection::Forward, true); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findRow(ui::FindDirection::Backward, true); });
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), [this] { openFilter(); });
  connect(search_, &SearchBar::edited, this, [this] { findRow(ui::FindDirection::Forward, false); });
  connect(search_, &SearchBar::next, this, [this] { findRow(ui::FindDirection::Forward, true); });
  connect(search_, &SearchBar::left, this, [this](bool empty) {
    // Esc keeps the row found; on an empty line it also shows every row again.
    if (empty && rows_.filtered()) clearFilter();
    view_->setFocus();
  });
}

// What the grid and its model ask of the window.
void BrowseWindow::wireGrid() {
  connect(view_, &BrowseView::actionRequested, this, &BrowseWindow::runAction);
  connect(view_, &BrowseView::deleteRequested, this, &BrowseWindow::deleteRow);
  connect(view_, &BrowseView::appendRequested, this, [this](bool byInsert) {
    // Down on the last row adds a row only where adding is allowed; Ins says why not.
    if (!byInsert && (spec_.readOnly || !spec_.allowAppend)) return;
    appendRow();
  });
  // A refused value: the message comes after the editor has closed, so the box does not
  // fight the editor for the focus.
  connect(model_, &TableModel::refused, this, [this](const QString& m) {
    if (auto journal = model_->takeJournalRefusal()) lib_.tellRefused(*journal);
    else tell(m);
  }, Qt::QueuedConnection);
  connect(model_, &TableModel::written, this, [this](int) {
    rows_.afterChange();
    updatePanel();
    updateStatus();
  });
  view_->setEditGate([this](const QModelIndex& i) {
    model_->seek(i.row());
    return mayEdit();
  });
  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now, const QModelIndex& before) {
            if (spec_.rowLeft && before.isValid() && before.row() != now.row()) spec_.rowLeft(*this);
            if (busy_) return;
            model_->seek(now.row());
            updatePanel();
          });
}

void BrowseWindow::fitToScreen() {
  QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
  // The window's own room around the grid: frames, margins, the vertical scroll bar.
  const int chrome = 2 * view_->frameWidth() + 40;
  // Columns fit the screen where they can; otherwise the grid scrolls sideways.
  view_->fitColumns(screen.width() - 20 - chrome);
  int want = view_->horizontalHeader()->length() + chrome;
  // Wide enough for every column where the screen allows, and most of its height.
  resize(std::min(std::max(want, 640), screen.width() - 20), std::max(480, screen.height() * 4 / 5));
}

BrowseWindow::~BrowseWindow() = default;

QString BrowseWindow::panelText() const { return panel_ ? panel_->toPlainText() : QString(); }

void BrowseWindow::tell(const QString& message) { lib_.ERRORBOX({fromQ(message)}); }

bool BrowseWindow::mayEdit() {
  if (!spec_.editing || spec_.readOnly || model_->rowCount() == 0) return true;
  std::optional<platform::Text> refusal;
  try {
    refusal = spec_.editing(*this);
  } catch (const std::exception& e) {
    refusal = platform::Text(e.what());
  }
  if (!refusal) return true;
  // The record may show what is stored now.
  model_->refresh();
  updatePanel();
  const QString said = toQ(*refusal);
  QMetaObject::invokeMethod(this, [this, said] { tell(said); }, Qt::QueuedConnection);
  return false;
}

// Brings the rows up to date before counting, so records added or deleted since the last refresh
// are taken into account.
bool BrowseWindow::hasRecords() {
  rows_.afterChange();
  return rows_.rowCount() > 0;
}

template <class F>
void BrowseWindow::guarded(F&& f) {
  if (busy_) return;
  busy_ = true;
  rows_.beforeChange();
  try {
    f();
  } catch (const platform::DbfError& e) {
    busy_ = false;
    rows_.afterChange();
    lib_.tellRefused(e);
  } catch (const std::exception& e) {
    busy_ = false;
    rows_.afterChange();
    lib_.ERRORBOX({platform::Text(e.what())});
  }
  busy_ = false;
  rows_.afterChange();
  rows_.keepCurrentShown();
  refreshAll();
}

// Makes a row current in the grid and in the table, keeping the column. The row is clamped: of 10
// rows, 12 becomes 9 and -1 becomes 0. An empty grid is left alone.
void BrowseWindow::showRecord(int row) {
  if (model_->rowCount() == 0) return;
  row = std::clamp(row, 0, model_->rowCount() - 1);
  int col = view_->currentIndex().isValid() ? view_->currentIndex().column() : 0;
  QModelIndex idx = model_->index(row, col);
  // Held up so that the row-change handler does not seek and redraw the panel on its own; the seek
  // below does that part, and the callers update the panel.
  busy_ = true;
  view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
  busy_ = false;
  view_->scrollTo(idx);
  model_->seek(row);
}

// Past the end of the table the last row is taken. With no rows showRecord does nothing, but the
// panel and the status line are still updated.
void BrowseWindow::followTable() {
  // The routines leave the table on the record the browse should show next.
  int row = table_.eof() ? model_->rowCount() - 1 : static_cast<int>(rows_.rowAtOrBefore(table_.recNo()));
  showRecord(row);
  updatePanel();
  updateStatus();
}

// An error while the status is made up appears in the status line itself, so a redraw does not
// raise a message box.
void BrowseWindow::updateStatus() {
  try {
    search_->status()->setText(toQ(rows_.status()));
  } catch (const std::exception& e) {
    search_->status()->setText(toQ(e.what()));
  }
}

// False means that something was thrown and the user has been told. A search stopped with Esc
// still returns true, so callers have to look at the result as well.
bool BrowseWindow::searchBeside(const QString& what, const std::function<void(const ui::ScanProgress&)>& work) {
  try {
    BackgroundSearch(search_->progress()).run(what, work);
    return true;
  } catch (const std::exception& e) {
    tell(toQ(e.what()));
    return false;
  }
}

void BrowseWindow::findRow(ui::FindDirection direction, bool next) {
  const platform::Text typed = fromQ(search_->text());
  if (platform::isBlank(typed)) {
    search_->note()->clear();
    // F3 with nothing typed moves to the search line instead of searching.
    if (next) search_->enter();
    return;
  }
  if (busy_ || model_->rowCount() == 0) {
    search_->note()->setText(toQ(ui::findNote({}, direction)));
    return;
  }
  const QModelIndex current = view_->currentIndex();
  // The search starts from the record number of the current row, or from 0 when there is none; row
  // numbers would not do, as a filter changes them.
  const std::uint32_t from = current.isValid() ? rows_.recordOf(static_cast<std::size_t>(current.row())) : 0;
  ui::FindResult found;
  // Events are still handled here while the work runs on its own thread. The flag keeps row
  // changes from moving the table and commands from starting meanwhile.
  busy_ = true;
  const bool done = searchBeside(tr8("Поиск..."), [&](const ui::ScanProgress& progress) {
    found = rows_.find(typed, from, !next, direction, progress);
  });
  busy_ = false;
  if (!done) return;
  search_->note()->setText(toQ(ui::findNote(found, direction)));
  // Record 0 stands for no match; the table and the cursor then stay where they were.
  if (found.record != 0) {
    table_.goTo(found.record);
    followTable();
  }
}

// Asks for conditions, builds a filter from them, collects the matching rows and only then swaps
// them in. Every way out before that point, except clearing, leaves the present rows as they are.
void BrowseWindow::openFilter() {
  if (busy_) return;
  std::optional<ui::RowFilter> made;
  FilterDialog form(spec_, table_, rows_.filter() ? rows_.filter()->lines() : std::vector<ui::ConditionInput>{},
                    [&](const std::vector<ui::ConditionInput>& lines) -> std::optional<QString> {
                      // make returns either a message, which goes back to the form, or a filter,
                      // which is kept in made. The code after the form reads made on Apply, so it
                      // counts on an accepted check having filled it.
                      auto result = ui::RowFilter::make(table_, spec_, lines);
                      if (auto* bad = std::get_if<platform::Text>(&result)) return toQ(*bad);
                      made = std::move(std::get<ui::RowFilter>(result));
                      return std::nullopt;
                    },
                    this);
  FilterDialog::Choice choice;
  {
    // The keys come back to the grid, whether the form was opened from it or from the
    // search line.
    view_->setFocus();
    FocusReturn back;
    choice = form.ask();
  }
  // Applying a form without conditions is the same as clearing the filter.
  if (choice == FilterDialog::Choice::Clear || (choice == FilterDialog::Choice::Apply && made->empty())) {
    clearFilter();
    return;
  }
  if (choice != FilterDialog::Choice::Apply) return;
  std::optional<ui::Selection> selection;
  busy_ = true;
  const bool done = searchBeside(tr8("Отбор..."), [&](const ui::ScanProgress& progress) {
    selection = rows_.select(*made, progress);
  });
  busy_ = false;
  if (!done) return;
  // An empty optional means the selection was stopped before its end; a partial one is not shown.
  if (!selection) {
    search_->note()->setText(tr8("Отбор прерван"));
    return;
  }
  // The table is put on the grid's current record while row numbers still refer to the old set,
  // because resetRows finds its place again from the table.
  if (model_->rowCount() > 0) model_->seek(view_->currentIndex().row());
  rows_.show(std::move(*made), std::move(*selection));
  search_->note()->clear();
  resetRows();
}

void BrowseWindow::resetRows() {
  // The column stays; the row is the one the table stands on now.
  const int column = std::max(view_->currentIndex().column(), 0);
  busy_ = true;
  model_->reset();
  // The reset drops the current cell, and showRecord takes its column from there. Row 0 is set
  // only to carry the saved column over; busy_ keeps the table from moving to it, and followTable
  // then picks the real row.
  if (model_->rowCount() > 0)
    view_->selectionModel()->setCurrentIndex(model_->index(0, column), QItemSelectionModel::NoUpdate);
  busy_ = false;
  followTable();
}

// Does nothing when no filter is on. As in openFilter, the seek comes before the rows change, so
// the cursor stays on the same record.
void BrowseWindow::clearFilter() {
  if (busy_ || !rows_.filtered()) return;
  if (model_->rowCount() > 0) model_->seek(view_->currentIndex().row());
  rows_.showAll();
  resetRows();
}

void BrowseWindow::refreshAll() {
  // A routine that deleted or added rows redraws before it returns.
  rows_.afterChange();
  // The model is refreshed after the rows it draws and before followTable, which looks the record
  // up in the new set.
  model_->refresh();
  followTable();
}

void BrowseWindow::updatePanel() {
  if (!panel_) return;
  QString text;
  // The panel routine is called only when the table stands on a record; otherwise the panel is
  // emptied. An error text takes the place of the panel's text.
  if (!table_.eof() && table_.recCount() > 0) {
    try {
      text = toQ(spec_.panel());
    } catch (const std::exception& e) {
      text = toQ(e.what());
    }
  }
  // The last line break is dropped, as it would add an empty line and push a full text out of
  // view: "a\r\nb\r\n" becomes "a\nb".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  panel_->setPlainText(text);
}

void BrowseWindow::runAction(const QModelIndex& index) {
  if (!index.isValid()) return;
  const auto& col = model_->column(index.column());
  if (spec_.readOnly) {
    tell(tr8("Изменение данных в режиме просмотра невозможно!"));
    return;
  }
  if (!col.edit) return;
  model_->seek(index.row());
  if (!mayEdit()) return;
  guarded([&] { col.edit(*this); });
}

void BrowseWindow::runCommand(std::size_t i) {
  if (i >= spec_.commands.size() || !spec_.commands[i].action) return;
  // With no rows there is nothing to seek to, but the command still runs.
  if (model_->rowCount() > 0) model_->seek(view_->currentIndex().row());
  guarded([&] { spec_.commands[i].action(*this); });
}

void BrowseWindow::deleteRow() {
  if (spec_.readOnly) {
    tell(tr8("Изменение данных в режиме просмотра невозможно!"));
    return;
  }
  if (model_->rowCount() == 0) return;
  model_->seek(view_->currentIndex().row());
  if (!mayEdit()) return;
  guarded([&] {
    if (spec_.deleteRow) spec_.deleteRow(*this);
    else ui::libraryDeleteRow(lib_, *this);
  });
}

void BrowseWindow::appendRow() {
  if (spec_.readOnly || !spec_.allowAppend) {
    tell(tr8("Добавление записей в режиме просмотра невозможно!"));
    return;
  }
  // The blank record has to exist before fillNewRow can fill it. When guarded ends, followTable
  // moves the cursor to the record the table was left on.
  guarded([&] {
    table_.appendBlank();
    rows_.fillNewRow();
  });
}

}  // namespace zatrax::mossui
