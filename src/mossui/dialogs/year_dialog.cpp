/*
 * Asks for a year in a spin box limited to 1990-2099 and returns it. The 0 for a cancelled dialog
 * lies outside that range, so it cannot be mistaken for a choice.
 */
#include "mossui/dialogs/year_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "mossui/fonts.h"
#include "mossui/text.h"

namespace zatrax::mossui {

YearDialog::YearDialog(int year, QWidget* parent) : QDialog(parent), spin_(new QSpinBox) {
  setObjectName(QStringLiteral("YearDialog"));
  setWindowTitle(tr8("Выбор года"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr8("Год:")));
  spin_->setRange(1990, 2099);
  // A year outside the range starts at the nearer end: 0 becomes 1990, 2150 becomes 2099.
  spin_->setValue(std::clamp(year, 1990, 2099));
  spin_->setFont(monoFont(14));
  spin_->setAlignment(Qt::AlignRight);
  layout->addWidget(spin_);
  auto* box = new QDialogButtonBox;
  auto* ok = box->addButton(tr8("Выбрать"), QDialogButtonBox::AcceptRole);
  box->addButton(tr8("Отказаться"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);
  spin_->setFocus();
  spin_->selectAll();
}

int YearDialog::choose() {
  if (exec() != QDialog::Accepted) return 0;
  // Turns text still being typed into a value before it is read.
  spin_->interpretText();
  return spin_->value();
}

}  // namespace zatrax::mossui
