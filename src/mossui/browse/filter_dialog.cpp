#include "mossui/browse/filter_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mossui/fonts.h"
#include "platform/file_names.h"
#include "mossui/text.h"

namespace zatrax::mossui {

namespace {

// Field names match without regard to ASCII case. The result points into `current`, so it holds
// only while that vector is unchanged; null means the column has no condition yet.
const ui::ConditionInput* lineFor(const std::vector<ui::ConditionInput>& current, const std::string& field) {
  for (const auto& c : current)
    if (platform::upperAscii(c.field) == platform::upperAscii(field)) return &c;
  return nullptr;
}

// Made without a parent: the layout it is put into hands it over to the dialog.
QLineEdit* edit(const platform::Text& value) {
  auto* e = new QLineEdit(toQ(platform::trim(value)));
  e->setFont(monoFont());
  return e;
}

}  // namespace

FilterDialog::FilterDialog(const ui::BrowseSpec& spec, const platform::Table& table,
                           const std::vector<ui::ConditionInput>& current, Check check, QWidget* parent)
    : QDialog(parent), filtered_(!current.empty()), message_(new QLabel), check_(std::move(check)) {
  setObjectName(QStringLiteral("FilterDialog"));
  setWindowTitle(tr8("Отбор"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr8("Отбор строк: показываются только строки, в которых выполнены все условия")));
  layout->addLayout(makeLines(spec, table, current));
  makeMessage();
  layout->addWidget(message_);
  layout->addWidget(new QLabel(
      tr8("Enter — отобрать   Стрелки вверх и вниз — строки   Tab — следующее поле   F4 — список   Esc — отказаться")));
  layout->addLayout(makeButtons());
  for (QWidget* w : order_) w->installEventFilter(this);
  if (!order_.isEmpty()) order_.first()->setFocus();
}

// A line per shown column of the table, filled in with the conditions in force.
QGridLayout* FilterDialog::makeLines(const ui::BrowseSpec& spec, const platform::Table& table,
                                     const std::vector<ui::ConditionInput>& current) {
  auto* grid = new QGridLayout;
  int row = 0;
  for (const auto& c : spec.columns) {
    const int f = table.field(c.field);
    if (f < 0) continue;
    const auto first = order_.size();
    Line line;
    line.column = &c;
    line.kind = ui::conditionKind(c, table.layout()[static_cast<std::size_t>(f)]);
    auto* label = new QLabel(toQ(platform::trim(c.header)));
    grid->addWidget(label, row, 0);
    label->setBuddy(makeInput(line, lineFor(current, c.field), grid, row));
    for (auto i = first; i < order_.size(); ++i) places_.push_back({lines_.size(), static_cast<int>(i - first)});
    // An entry chosen from the opened list is what the user meant, whatever was typed.
    if (line.list)
      connect(line.list, &QComboBox::activated, this, [this, at = lines_.size()] {
        lines_[at].typed.clear();
        lines_[at].stray = false;
      });
    lines_.push_back(line);
    ++row;
  }
  return grid;
}

// The line's input for its kind of condition, in the grid's second column and in the
// order of the Up and Down keys; the widget its label names.
QWidget* FilterDialog::makeInput(Line& line, const ui::ConditionInput* now, QGridLayout* grid, int row) {
  const ui::BrowseColumn& c = *line.column;
  switch (line.kind) {
    case ui::ConditionKind::Value: {
      line.list = new QComboBox;
      line.list->setFont(monoFont());
      // The style's thin focus frame is hardly seen on a closed list: the list in focus
      // shows its value as the selected row of a table does.
      line.list->setStyleSheet(
          QStringLiteral("QComboBox:focus { background: palette(highlight); color: palette(highlighted-text); }"));
      line.list->addItem(tr8("(все)"));
      for (const auto& entry : c.choices) {
        line.list->addItem(toQ(platform::trimRight(entry)));
        if (now && now->value && ui::choiceCode(c, entry) == platform::trim(*now->value) &&
            line.list->currentIndex() == 0)
          line.list->setCurrentIndex(line.list->count() - 1);
      }
      grid->addWidget(line.list, row, 1);
      order_ << line.list;
      return line.list;
    }
    case ui::ConditionKind::Contains:
      line.text = edit(now ? now->contains : platform::Text());
      line.text->setPlaceholderText(tr8("часть текста"));
      grid->addWidget(line.text, row, 1);
      order_ << line.text;
      return line.text;
    case ui::ConditionKind::Range: {
      auto* range = new QHBoxLayout;
      line.from = edit(now ? now->from : platform::Text());
      line.to = edit(now ? now->to : platform::Text());
      range->addWidget(new QLabel(tr8("от")));
      range->addWidget(line.from, 1);
      range->addWidget(new QLabel(tr8("до")));
      range->addWidget(line.to, 1);
      grid->addLayout(range, row, 1);
      order_ << line.from << line.to;
      return line.from;
    }
  }
  return nullptr;
}

void FilterDialog::makeMessage() {
  message_->setObjectName(QStringLiteral("filterMessage"));
  message_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
  message_->setWordWrap(true);
  message_->hide();
}

QHBoxLayout* FilterDialog::makeButtons() {
  auto* buttons = new QHBoxLayout;
  auto* apply = new QPushButton(tr8("Отобрать"));
  auto* clear = new QPushButton(tr8("Снять отбор"));
  auto* cancel = new QPushButton(tr8("Отказаться"));
  for (auto* b : {apply, clear, cancel}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  clear->setObjectName(QStringLiteral("clearFilter"));
  connect(apply, &QPushButton::clicked, this, &FilterDialog::confirm);
  connect(clear, &QPushButton::clicked, this, [this] {
    choice_ = Choice::Clear;
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  return buttons;
}

FilterDialog::Choice FilterDialog::ask() {
  // Esc and the cancel button do not touch choice_, so without this reset a second ask() could
  // return the answer of the first.
  choice_ = Choice::Cancel;
  exec();
  return choice_;
}

std::vector<ui::ConditionInput> FilterDialog::lines() const {
  std::vector<ui::ConditionInput> out;
  for (const auto& l : lines_) {
    ui::ConditionInput in;
    in.field = l.column->field;
    // Only the widgets of the line's kind exist, the other pointers are null. List index 3 gives
    // choices[2]; index 0 gives no value.
    if (l.list && l.list->currentIndex() > 0)
      in.value = ui::choiceCode(*l.column, l.column->choices[static_cast<std::size_t>(l.list->currentIndex() - 1)]);
    if (l.text) in.contains = fromQ(l.text->text());
    if (l.from) in.from = fromQ(l.from->text());
    if (l.to) in.to = fromQ(l.to->text());
    // A list line whose choice is the blank code still sets a condition.
    const bool set = (l.list && l.list->currentIndex() > 0) || !platform::isBlank(in.contains) ||
                     !platform::isBlank(in.from) || !platform::isBlank(in.to);
    if (set) out.push_back(std::move(in));
  }
  return out;
}

void FilterDialog::confirm() {
  if (auto bad = unfit()) return tell(*bad);
  if (auto bad = check_ ? check_(lines()) : std::nullopt) return tell(*bad);
  choice_ = Choice::Apply;
  accept();
}

// What the form cannot filter by as it is filled in: typing into a list that begins
// none of its entries (a range typed there is lost), or no condition at all when none
// is in force either (Enter would do nothing).
std::optional<QString> FilterDialog::unfit() const {
  for (const auto& l : lines_)
    if (l.list && l.stray)
      return tr8("В строке \"%1\" набрано \"%2\", но в списке нет такого значения. Значение выбирают из "
                 "списка (F4); диапазон \"от\" - \"до\" задается только для чисел.")
          .arg(toQ(platform::trim(l.column->header)), l.typed);
  if (!filtered_ && lines().empty())
    return tr8("Не задано ни одного условия отбора: заполните хотя бы одну строку (Esc - отказаться).");
  return std::nullopt;
}

void FilterDialog::tell(const QString& message) {
  message_->setText(message);
  message_->show();
}

// Up and Down keep to "от" or "до" where the next line has both.
void FilterDialog::toLine(qsizetype at, int step) {
  const Place here = places_[static_cast<std::size_t>(at)];
  const auto target = static_cast<std::ptrdiff_t>(here.line) + step;
  if (target < 0 || target >= static_cast<std::ptrdiff_t>(lines_.size())) return;
  QWidget* best = nullptr;
  for (qsizetype i = 0; i < order_.size(); ++i) {
    const Place p = places_[static_cast<std::size_t>(i)];
    if (static_cast<std::ptrdiff_t>(p.line) != target) continue;
    if (!best || p.column <= here.column) best = order_[i];
  }
  if (best) best->setFocus();
}

// The entry that begins with what was typed, the blanks before a code aside (a list's
// codes stand right-aligned: "  2 Сад"); the last character alone when the whole does
// not begin one, as a list's own search does.
void FilterDialog::typeIntoList(Line& line, const QString& typed) {
  auto find = [&](const QString& what) {
    for (int i = 0; i < line.list->count(); ++i)
      if (line.list->itemText(i).trimmed().startsWith(what, Qt::CaseInsensitive)) return i;
    return -1;
  };
  line.typed = typed;
  int at = typed.isEmpty() ? -1 : find(typed);
  if (at < 0 && typed.size() > 1) at = find(typed.right(1));
  if (at < 0 && !typed.isEmpty()) line.stray = true;
  if (at >= 0) line.list->setCurrentIndex(at);
}

bool FilterDialog::eventFilter(QObject* watched, QEvent* event) {
  const auto at = order_.indexOf(qobject_cast<QWidget*>(watched));
  if (at < 0) return QDialog::eventFilter(watched, event);
  Line& line = lines_[places_[static_cast<std::size_t>(at)].line];
  if (event->type() == QEvent::FocusIn && line.list) {
    line.typed.clear();
    line.stray = false;
  }
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const auto mods = key->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::NoModifier) {
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: confirm(); return true;
      case Qt::Key_Down: toLine(at, 1); return true;
      case Qt::Key_Up: toLine(at, -1); return true;
      case Qt::Key_Backspace:
        if (!line.list) break;
        typeIntoList(line, line.typed.chopped(std::min<qsizetype>(1, line.typed.size())));
        return true;
      default: break;
    }
  }
  if (line.list && (mods == Qt::NoModifier || mods == Qt::ShiftModifier) && !key->text().isEmpty() &&
      key->text().at(0).isPrint()) {
    typeIntoList(line, line.typed + key->text());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace zatrax::mossui
