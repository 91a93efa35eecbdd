#pragma once
// The line under the browse's rows: the search field (Ctrl+F), the note of the last
// search ("Поиск продолжен с начала", "Не найдено"), the progress of a long search,
// and the filter's status ("Отобрано: N из M, сумма: S").
#include <QWidget>

class QLabel;
class QLineEdit;

namespace zatrax::mossui {

class SearchBar : public QWidget {
  Q_OBJECT
 public:
  /// `finds` names what the search finds in this browse ("номер, наименование").
  explicit SearchBar(const QString& finds, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  QLabel* note() const { return note_; }
  QLabel* progress() const { return progress_; }
  QLabel* status() const { return status_; }
  QString text() const;
  /// Puts the keys into the search field, its text selected.
  void enter();

 signals:
  /// The user changed the text (it is searched for at once).
  void edited(const QString& text);
  /// Enter in the field: the next row that holds the text.
  void next();
  /// Esc in the field: `empty` when the field was empty.
  void left(bool empty);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* field_;
  QLabel* note_;
  QLabel* progress_;
  QLabel* status_;
};

}  // namespace zatrax::mossui
