#pragma once
// "Кто работает": the running copies of the program, one a line in the list's font under
// its heading, asked for again every few seconds and on F5; Esc closes it.
#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;

namespace zatrax::mossui {

class WhoListDialog : public QDialog {
  Q_OBJECT
 public:
  /// `rows` gives the lines (already as the user reads them).
  WhoListDialog(const QString& title, const QString& header, std::function<QStringList()> rows,
                QWidget* parent = nullptr);

  /// Reads the list again, keeping the current line where it still is.
  void refresh();
  QListWidget* list() const { return list_; }
  QLabel* status() const { return status_; }

 private:
  std::function<QStringList()> rows_;
  QListWidget* list_;
  QLabel* status_;
};

}  // namespace zatrax::mossui
