#pragma once
// A list to choose one line from (SMENU, the month picker). Enter or a double click
// chooses, Esc cancels; typing the beginning of a line jumps to it.
#include <QDialog>
#include <QStringList>

class QListWidget;

namespace zatrax::mossui {

class ListMenuDialog : public QDialog {
  Q_OBJECT
 public:
  /// `start` preselects a line (1-based); 0 or out of range selects the first.
  /// `header` heads the lines' columns, in their font (none when empty).
  ListMenuDialog(const QString& title, const QStringList& lines, int start, QWidget* parent = nullptr,
                 const QString& header = QString());

  /// Shows the list modally: the chosen position (1-based) or 0 when cancelled.
  int choose();
  QListWidget* list() const { return list_; }

 private:
  QListWidget* list_;
};

}  // namespace zatrax::mossui
