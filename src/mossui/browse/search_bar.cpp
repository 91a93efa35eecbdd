/*
 * Lays out one row with the search field, two search labels and the status, and turns keys in the
 * field into signals. It runs no search itself: typing, plain Enter and Esc go out as edited(),
 * next() and left(), and the owner fills the labels through the accessors.
 */
#include "mossui/browse/search_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "mossui/fonts.h"
#include "mossui/text.h"

namespace zatrax::mossui {

SearchBar::SearchBar(const QString& finds, QWidget* parent)
    : QWidget(parent), field_(new QLineEdit), note_(new QLabel), progress_(new QLabel), status_(new QLabel) {
  setObjectName(QStringLiteral("searchBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(tr8("Поиск:"));
  label->setBuddy(field_);
  field_->setObjectName(QStringLiteral("browseSearch"));
  field_->setFont(monoFont());
  field_->setPlaceholderText(finds + tr8(" (Ctrl+F; F3 — дальше, Shift+F3 — назад)"));
  note_->setObjectName(QStringLiteral("searchNote"));
  progress_->setObjectName(QStringLiteral("searchProgress"));
  progress_->hide();
  status_->setObjectName(QStringLiteral("filterStatus"));
  QFont bold = status_->font();
  bold.setBold(true);
  status_->setFont(bold);
  // A filter's status with the sums of several columns (the plan entry's three) would
  // squeeze the field to a stub: the field keeps room for its hint, the status wraps.
  const QFontMetrics fm(field_->font());
  // The least width is the hint plus four average characters, capped at 80 characters so a long
  // hint cannot force a wide window. With 8-pixel characters a 400-pixel hint gives 432, a
  // 700-pixel one stops at 640.
  field_->setMinimumWidth(std::min(fm.horizontalAdvance(field_->placeholderText()) + 4 * fm.averageCharWidth(),
                                   80 * fm.averageCharWidth()));
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(label);
  row->addWidget(field_, 2);
  row->addWidget(note_);
  row->addWidget(progress_);
  row->addStretch(1);
  row->addWidget(status_, 3);
  field_->installEventFilter(this);
  // textEdited fires for the user's typing only, so a setText() from code starts no search.
  connect(field_, &QLineEdit::textEdited, this, &SearchBar::edited);
}

QString SearchBar::text() const { return field_->text(); }

void SearchBar::enter() {
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      emit next();
      return true;
    }
    // Esc is consumed here, so it does not travel on to a parent that might close on it. The text
    // stays; the receiver decides by the flag.
    if (key->key() == Qt::Key_Escape) {
      emit left(field_->text().isEmpty());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zatrax::mossui
