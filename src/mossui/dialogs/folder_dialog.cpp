/*
 * Asks which program folder to work with, as three radio offers, two of them with a path field and
 * a browse button. The checked radio button is the only record of the choice: typing, browsing and
 * the arrow keys each end by checking one, and ask() reads it, with the path beside it, only after
 * the dialog is accepted. The folder proposed and the last one come in with the question, of which
 * the dialog keeps its own copy.
 */
#include "mossui/dialogs/folder_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mossui/dialogs/file_dialog.h"
#include "mossui/text.h"

namespace zatrax::mossui {
namespace {

// Takes the path's narrow string as UTF-8; ask() goes the opposite way with toStdString(), so the
// two must stay a pair.
QString pathText(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

}  // namespace

FolderDialog::FolderDialog(const ui::FolderQuestion& question, QWidget* parent)
    : QDialog(parent),
      question_(question),
      last_(new QRadioButton(tr8("&Последняя папка: ") + (question.last.empty() ? tr8("нет") : pathText(question.last)))),
      existing_(new QRadioButton(tr8("&Другая папка программы (с папкой DB), например на сетевом диске:"))),
      new_(new QRadioButton(tr8("&Новая папка программы:"))),
      existingPath_(new QLineEdit),
      newPath_(new QLineEdit(pathText(question.proposed))) {
  setObjectName(QStringLiteral("FolderDialog"));
  setWindowTitle(tr8("Папка программы"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(tr8("Выберите папку программы: в ней хранятся таблицы (папка DB),\n"
                               "резервные копии (ZIP) и временные файлы (TEMP)."));
  layout->addWidget(intro);

  auto* grid = new QGridLayout;
  auto* browseExisting = new QPushButton(tr8("Обзор..."));
  auto* browseNew = new QPushButton(tr8("Обзор..."));
  browseExisting->setObjectName(QStringLiteral("browseExisting"));
  browseNew->setObjectName(QStringLiteral("browseNew"));
  // Enter opens the folder chosen; it must not press a browse button that had the focus.
  for (auto* b : {browseExisting, browseNew}) b->setAutoDefault(false);
  // The radio buttons exclude one another because they share a parent, the dialog, which the
  // layout gives them.
  grid->addWidget(last_, 0, 0, 1, 2);
  grid->addWidget(existing_, 1, 0, 1, 2);
  grid->addWidget(existingPath_, 2, 0);
  grid->addWidget(browseExisting, 2, 1);
  grid->addWidget(new_, 3, 0, 1, 2);
  grid->addWidget(newPath_, 4, 0);
  grid->addWidget(browseNew, 4, 1);
  layout->addLayout(grid);
  existingPath_->setMinimumWidth(480);

  // A disabled offer stays visible, and eventFilter() steps over it.
  last_->setEnabled(!question.last.empty());
  for (auto* offer : {last_, existing_, new_}) offer->installEventFilter(this);
  (question.last.empty() ? new_ : last_)->setChecked(true);
  // Typing a path means taking its offer.
  connect(existingPath_, &QLineEdit::textEdited, existing_, [this] { existing_->setChecked(true); });
  // textEdited comes from typing only, not from setText(), so browse() has to check the offer
  // itself.
  connect(newPath_, &QLineEdit::textEdited, new_, [this] { new_->setChecked(true); });
  connect(browseExisting, &QPushButton::clicked, this, [this] { browse(existingPath_, existing_); });
  connect(browseNew, &QPushButton::clicked, this, [this] { browse(newPath_, new_); });

  auto* box = new QDialogButtonBox;
  open_ = box->addButton(tr8("Открыть"), QDialogButtonBox::AcceptRole);
  open_->setObjectName(QStringLiteral("open"));
  box->addButton(tr8("Выход"), QDialogButtonBox::RejectRole);
  open_->setDefault(true);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);
  (question.last.empty() ? static_cast<QWidget*>(newPath_) : last_)->setFocus();
}

// Up and Down go from offer to offer and take it, the last one skipped when there is none.
bool FolderDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Up && key != Qt::Key_Down) return QDialog::eventFilter(watched, event);
  const QList<QRadioButton*> offers{last_, existing_, new_};
  int i = offers.indexOf(qobject_cast<QRadioButton*>(watched));
  // Arrows pressed anywhere but on the three offers keep their usual meaning.
  if (i < 0) return QDialog::eventFilter(watched, event);
  for (int n = 0; n < offers.size(); ++n) {
    // Up adds size - 1 rather than subtracting 1, so the remainder stays in range: from 0 it gives
    // (0 + 2) % 3 = 2. With no last folder, Down from 2 gives 0, which is disabled, and the next
    // turn stops at 1.
    i = (i + (key == Qt::Key_Down ? 1 : offers.size() - 1)) % offers.size();
    if (offers[i]->isEnabled()) break;
  }
  offers[i]->setChecked(true);
  offers[i]->setFocus();
  return true;
}

void FolderDialog::browse(QLineEdit* path, QRadioButton* offer) {
  // An empty field starts the search beside the proposed folder, in its parent.
  const QString start = path->text().isEmpty() ? pathText(question_.proposed.parent_path()) : path->text();
  const QString chosen = askFolder(this, tr8("Папка программы"), start);
  // Cancelling leaves both the path and the offer as they were.
  if (chosen.isEmpty()) return;
  path->setText(chosen);
  offer->setChecked(true);
  // The folder is chosen: Enter opens it now, instead of pressing "Обзор..." again.
  open_->setFocus();
}

std::optional<ui::FolderAnswer> FolderDialog::ask() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  // The last folder comes from the question itself, not from the button's label.
  if (last_->isChecked()) return ui::FolderAnswer{ui::FolderChoice::Last, question_.last};
  const bool isNew = new_->isChecked();
  // Spaces around a typed path are dropped; nothing here looks at the disk.
  const QString typed = (isNew ? newPath_ : existingPath_)->text().trimmed();
  return ui::FolderAnswer{isNew ? ui::FolderChoice::New : ui::FolderChoice::Existing,
                          std::filesystem::path(typed.toStdString())};
}

}  // namespace zatrax::mossui
