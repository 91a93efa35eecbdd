#pragma once
// The year picker (GOD): a number field with Up/Down, Enter confirms, Esc gives 0.
#include <QDialog>

class QSpinBox;

namespace zatrax::mossui {

class YearDialog : public QDialog {
  Q_OBJECT
 public:
  YearDialog(int year, QWidget* parent = nullptr);
  /// Shows the picker modally: the year, or 0 when cancelled.
  int choose();
  QSpinBox* spin() const { return spin_; }

 private:
  QSpinBox* spin_;
};

}  // namespace zatrax::mossui
