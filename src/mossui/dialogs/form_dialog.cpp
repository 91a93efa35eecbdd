/*
 * Builds an input form from field descriptions and gives back the texts typed. edits_ and fields_
 * run in parallel, so one index names both the widget and its description. Enter on the last field
 * and the accepting button both lead to confirm(), which tests every field against its picture,
 * then puts all the values to the optional check, and only then accepts. edit() collects the
 * values after that.
 */
#include "mossui/dialogs/form_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "mossui/dialogs/message_dialog.h"
#include "mossui/dialogs/picture.h"
#include "mossui/fonts.h"
#include "mossui/text.h"

namespace zatrax::mossui {

// The descriptions are copied into fields_, because confirm() and values() parse the pictures
// again long after the constructor has returned.
FormDialog::FormDialog(const QString& title, const QString& subtitle, const std::vector<ui::FormField>& fields,
                       QWidget* parent, ui::FormCheck check)
    : QDialog(parent), fields_(fields), check_(std::move(check)) {
  setObjectName(QStringLiteral("FormDialog"));
  setWindowTitle(title.isEmpty() ? tr8("Ввод данных") : title);
  auto* layout = new QVBoxLayout(this);
  if (!title.isEmpty()) {
    auto* head = new QLabel(title);
    QFont f = head->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 1);
    head->setFont(f);
    layout->addWidget(head);
  }
  if (!subtitle.isEmpty()) layout->addWidget(new QLabel(subtitle));
  auto* form = new QFormLayout;
  QFontMetrics fm(monoFont());
  for (const auto& f : fields) {
    Picture pic = parsePicture(f.picture, f.value);
    auto* e = new QLineEdit(toQ(platform::trimRight(f.value)));
    e->setFont(monoFont());
    e->setMaxLength(pic.maxLength);
    if (pic.hidden) e->setEchoMode(QLineEdit::Password);
    if (pic.digitsOnly) {
      // Padding spaces would not match the digits-only pattern set next. For a maximum length of 5
      // that pattern is \d{0,5}, which also allows an emptied field.
      e->setText(e->text().trimmed());
      e->setValidator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("\\d{0,%1}").arg(pic.maxLength)), e));
      e->setAlignment(Qt::AlignRight);
    }
    // Keeps very short fields usable and very long ones on the screen: a length of 2 gives room
    // for 4 + 2 characters, a length of 200 for 60 + 2.
    int chars = std::clamp(pic.maxLength, 4, 60);
    e->setMinimumWidth(fm.horizontalAdvance(QString(chars + 2, QLatin1Char('0'))));
    // A number field is as wide as its picture; text fields take the form's width.
    if (pic.digitsOnly) e->setMaximumWidth(fm.horizontalAdvance(QString(chars + 3, QLatin1Char('0'))));
    if (!f.choices.empty()) {
      // The values to pick from: F4 or Alt+Down shows them all, typing narrows them.
      QStringList words;
      for (const auto& c : f.choices) words << toQ(c);
      auto* list = new QCompleter(words, e);
      list->setCaseSensitivity(Qt::CaseInsensitive);
      list->setCompletionMode(QCompleter::PopupCompletion);
      e->setCompleter(list);
      e->setPlaceholderText(tr8("F4 - список"));
    }
    e->installEventFilter(this);
    form->addRow(toQ(f.label), e);
    edits_ << e;
  }
  layout->addLayout(form);
  auto* box = new QDialogButtonBox;
  box->addButton(tr8("Готово"), QDialogButtonBox::AcceptRole);
  box->addButton(tr8("Отказаться"), QDialogButtonBox::RejectRole);
  // Push buttons in a dialog are auto-default, which lets Enter press them; in this form Enter
  // belongs to the fields.
  for (auto* b : box->buttons())
    if (auto* p = qobject_cast<QPushButton*>(b)) p->setAutoDefault(false);
  // Acceptance goes through confirm() and not straight to accept(), or the button would skip the
  // checks.
  connect(box, &QDialogButtonBox::accepted, this, &FormDialog::confirm);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);
  if (!edits_.isEmpty()) {
    edits_.first()->setFocus();
    edits_.first()->selectAll();
  }
}

// Stops at the first field that does not fit its picture and selects its text, without a message.
// The form's own check runs only when every field fits, so it can count on well-formed values.
void FormDialog::confirm() {
  for (int i = 0; i < edits_.size(); ++i) {
    Picture pic = parsePicture(fields_[static_cast<std::size_t>(i)].picture, fields_[static_cast<std::size_t>(i)].value);
    if (!fitsPicture(pic, edits_[i]->text().toStdString())) {
      edits_[i]->setFocus();
      edits_[i]->selectAll();
      return;
    }
  }
  if (check_) {
    if (auto no = check_(values())) {
      MessageDialog(MessageDialog::Kind::Error, tr8("Ошибка"), {toQ(no->message)}, {}, this).ask();
      // value() gives a null pointer for an index outside the list, so a refusal that names no
      // existing field shows its message and leaves the focus alone.
      if (QLineEdit* e = edits_.value(no->field)) {
        activateWindow();
        e->setFocus();
        e->selectAll();
      }
      return;
    }
  }
  accept();
}

std::optional<std::vector<platform::Text>> FormDialog::edit() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  return values();
}

std::vector<platform::Text> FormDialog::values() const {
  std::vector<platform::Text> out;
  for (int i = 0; i < edits_.size(); ++i) {
    // An emptied number field reads as zero, as the program's forms always did.
    bool digits = parsePicture(fields_[static_cast<std::size_t>(i)].picture, "").digitsOnly;
    QString t = edits_[i]->text();
    // Only an entirely empty text is replaced by "0", and only in a digits field; an empty text
    // field stays empty.
    out.push_back(digits && t.isEmpty() ? platform::Text("0") : fromQ(t));
  }
  return out;
}

bool FormDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Gives -1 for any watched object that is not one of the fields, and the event then takes the
    // ordinary way.
    int at = static_cast<int>(edits_.indexOf(qobject_cast<QLineEdit*>(watched)));
    if (at >= 0) {
      bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      if (enter && at + 1 < edits_.size()) {
        edits_[at + 1]->setFocus();
        edits_[at + 1]->selectAll();
        return true;
      }
      if (enter) {
        confirm();
        return true;
      }
      QLineEdit* edit = edits_[at];
      const bool showList = key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
      if (showList && edit->completer()) {
        // The empty prefix matches every choice, so the whole list opens whatever the field
        // already holds.
        edit->completer()->setCompletionPrefix(QString());
        edit->completer()->complete();
        return true;
      }
      // Alt+Down has been tried above as the list key, so it gets here only in a field without
      // choices and then moves on like plain Down.
      if (key->key() == Qt::Key_Down && at + 1 < edits_.size()) {
        edits_[at + 1]->setFocus();
        return true;
      }
      if (key->key() == Qt::Key_Up && at > 0) {
        edits_[at - 1]->setFocus();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace zatrax::mossui
