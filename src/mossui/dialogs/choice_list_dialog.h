#pragma once
// A list with several lines to mark (XMENU), under its title and, when given, what it
// lists ("Выбор учреждений"). Space or a click marks a line, "+" or the button marks
// all, "-" clears all; Enter confirms (with nothing marked, the current line is the
// choice); Esc cancels and chooses nothing.
#include <QDialog>
#include <QStringList>
#include <vector>

class QListWidget;

namespace zatrax::mossui {

class ChoiceListDialog : public QDialog {
  Q_OBJECT
 public:
  ChoiceListDialog(const QString& title, const QStringList& lines, QWidget* parent = nullptr,
                   const QString& subject = {});

  /// Shows the list modally: the marked positions (1-based, ascending), empty on cancel.
  std::vector<int> choose();
  /// The marked positions as they stand.
  std::vector<int> marked() const;
  void markAll(bool on);
  QListWidget* list() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QListWidget* list_;
};

}  // namespace zatrax::mossui
