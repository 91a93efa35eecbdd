/*
 * Shows text lines supplied by a caller's function and keeps them current. The constructor ties a
 * button, F5 and a repeating timer to the same refresh(), then calls it once so the list is filled
 * before the window appears. The function runs on the dialog's own thread, so a slow one holds up
 * the window.
 */
#include "mossui/dialogs/who_list_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "mossui/fonts.h"
#include "mossui/text.h"

namespace zatrax::mossui {

namespace {
constexpr int kRefreshMs = 3000;
}

WhoListDialog::WhoListDialog(const QString& title, const QString& header, std::function<QStringList()> rows,
                             QWidget* parent)
    : QDialog(parent), rows_(std::move(rows)), list_(new QListWidget), status_(new QLabel) {
  setObjectName(QStringLiteral("WhoListDialog"));
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(header);
  heading->setFont(monoFont());
  heading->setTextFormat(Qt::PlainText);
  list_->setFont(monoFont());
  list_->setObjectName(QStringLiteral("whoList"));
  status_->setObjectName(QStringLiteral("whoStatus"));
  layout->addWidget(heading);
  layout->addWidget(list_, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(status_, 1);
  auto* again = new QPushButton(tr8("Обновить (F5)"));
  // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press one
  // from the list.
  again->setAutoDefault(false);
  auto* close = new QPushButton(tr8("Закрыть"));
  close->setAutoDefault(false);
  row->addWidget(again);
  row->addWidget(close);
  layout->addLayout(row);
  connect(again, &QPushButton::clicked, this, &WhoListDialog::refresh);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(f5, &QShortcut::activated, this, &WhoListDialog::refresh);
  auto* timer = new QTimer(this);
  timer->setInterval(kRefreshMs);
  connect(timer, &QTimer::timeout, this, &WhoListDialog::refresh);
  timer->start();
  refresh();
  // The width follows the heading but never drops below 640: a heading of 700 pixels gives 760,
  // one of 300 gives 640.
  const int wide = QFontMetrics(monoFont()).horizontalAdvance(header) + 60;
  resize(std::max(wide, 640), 360);
  list_->setFocus();
}

void WhoListDialog::refresh() {
  // Read before clear(), which drops the current row.
  const int current = list_->currentRow();
  const QStringList lines = rows_();
  list_->clear();
  list_->addItems(lines);
  // The row number is kept, not the line's text: row 5 of a list that shrank to 3 lines becomes
  // row 2, and no row (-1) becomes 0. An empty list is skipped because the upper bound would be
  // -1, below the lower one.
  if (list_->count() > 0) list_->setCurrentRow(std::clamp(current, 0, list_->count() - 1));
  status_->setText(tr8("Работают: ") + QString::number(lines.size()) + tr8("   обновлено в ") +
                   QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                   tr8("   F5 — обновить   Esc — закрыть"));
}

}  // namespace zatrax::mossui
