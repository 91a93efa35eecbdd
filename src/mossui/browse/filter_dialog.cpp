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

const ui::ConditionInput* lineFor(const std::vector<ui::ConditionInput>& current, const std::string& field) {
  for (const auto& c : current)
    if (platform::upperAscii(c.field) == platform::upperAscii(field)) return &c;
  return nullptr;
}

QLineEdit* edit(const platform::Text& value) {
  auto* e = new QLineEdit(toQ(platform::trim(value)));
  e->setFont(monoFont());
  return e;
}

}  // namespace

FilterDialog::FilterDialog(const ui::BrowseSpec& spec, const platform::Table& table,
                           const std::vector<ui::ConditionInput>& current, Check check, QWidget* parent)
    : QDialog(parent), message_(new QLabel), check_(std::move(check)) {
  setObjectName(QStringLiteral("FilterDialog"));
  setWindowTitle(tr8("Отбор"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr8("Отбор строк: показываются только строки, в которых выполнены все условия")));
  layout->addLayout(makeLines(spec, table, current));
  makeMessage();
  layout->addWidget(message_);
  layout->addWidget(new QLabel(tr8("Enter — отобрать   Стрелки вверх и вниз — поля   F4 — список   Esc — отказаться")));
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
    Line line;
    line.column = &c;
    line.kind = ui::conditionKind(c, table.layout()[static_cast<std::size_t>(f)]);
    auto* label = new QLabel(toQ(platform::trim(c.header)));
    grid->addWidget(label, row, 0);
    label->setBuddy(makeInput(line, lineFor(current, c.field), grid, row));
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
  choice_ = Choice::Cancel;
  exec();
  return choice_;
}

std::vector<ui::ConditionInput> FilterDialog::lines() const {
  std::vector<ui::ConditionInput> out;
  for (const auto& l : lines_) {
    ui::ConditionInput in;
    in.field = l.column->field;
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
  if (auto bad = check_ ? check_(lines()) : std::nullopt) {
    message_->setText(*bad);
    message_->show();
    return;
  }
  choice_ = Choice::Apply;
  accept();
}

bool FilterDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const auto at = order_.indexOf(qobject_cast<QWidget*>(watched));
    if (at >= 0 && key->modifiers() == Qt::NoModifier) {
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: confirm(); return true;
        case Qt::Key_Down:
          if (at + 1 < order_.size()) order_[at + 1]->setFocus();
          return true;
        case Qt::Key_Up:
          if (at > 0) order_[at - 1]->setFocus();
          return true;
        default: break;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace zatrax::mossui
