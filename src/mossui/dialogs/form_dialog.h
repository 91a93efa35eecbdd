#pragma once
// An input form (XGET, MGET): a title, a subtitle and labelled fields, each with its
// picture. Enter moves to the next field and confirms on the last one; Esc cancels.
// A check refuses values in the form: its message is shown, the form stays open with
// what was typed and the cursor goes to the field named.
#include <QDialog>
#include <QList>
#include <optional>
#include <vector>

#include "ui/library.h"

class QLineEdit;

namespace zatrax::mossui {

class FormDialog : public QDialog {
  Q_OBJECT
 public:
  FormDialog(const QString& title, const QString& subtitle, const std::vector<ui::FormField>& fields,
             QWidget* parent = nullptr, ui::FormCheck check = {});

  /// Shows the form modally: the edited values (CP866) in field order, or nullopt.
  std::optional<std::vector<platform::Text>> edit();
  QLineEdit* field(int i) const { return edits_.value(i); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void confirm();
  std::vector<platform::Text> values() const;
  QList<QLineEdit*> edits_;
  std::vector<ui::FormField> fields_;
  ui::FormCheck check_;
};

}  // namespace zatrax::mossui
