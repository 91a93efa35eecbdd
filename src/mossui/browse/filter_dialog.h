#pragma once
// The browse's filter form ("Отбор"): a line per shown column, a value of the column's
// list, a text to contain or, for numbers, a range "от" – "до" on one line. Keyboard
// first: Up and Down go from line to line, Tab and Shift+Tab from field to field down
// the form; F4 or Alt+Down opens a list, typed characters pick the entry they begin
// (blanks before a code aside); Enter sets the filter, Esc leaves the form and the
// filter as they were. Bad input is told in the form, which stays open: so are a list
// line typed with what none of its entries begins (a range "2-3" typed into a list),
// and Enter on a form with no condition while no filter is in force.
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dbf_table.h"
#include "ui/row_filter.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace zatrax::mossui {

class FilterDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Choice { Cancel, Apply, Clear };
  /// The message for lines that make no filter (nullopt: they do).
  using Check = std::function<std::optional<QString>(const std::vector<ui::ConditionInput>&)>;

  FilterDialog(const ui::BrowseSpec& spec, const platform::Table& table,
               const std::vector<ui::ConditionInput>& current, Check check, QWidget* parent = nullptr);

  /// Shows the form modally: Apply with lines() accepted by the check, Clear
  /// ("Снять отбор") or Cancel.
  Choice ask();
  /// The lines as filled in, one per column with a condition.
  std::vector<ui::ConditionInput> lines() const;

  /// The focusable fields in their order (a list, a text, or "от" and "до").
  const QList<QWidget*>& fields() const { return order_; }
  QLabel* message() const { return message_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Line {
    const ui::BrowseColumn* column = nullptr;
    ui::ConditionKind kind = ui::ConditionKind::Contains;
    QComboBox* list = nullptr;
    QLineEdit* text = nullptr;
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    QString typed;       ///< what was typed into the list since it got the focus
    bool stray = false;  ///< part of `typed` began no entry
  };
  /// Where a field of order_ stands: its line, and 0 for "от" or the only field, 1 for "до".
  struct Place {
    std::size_t line;
    int column;
  };
  // The form's parts, made once by the constructor.
  QGridLayout* makeLines(const ui::BrowseSpec& spec, const platform::Table& table,
                         const std::vector<ui::ConditionInput>& current);
  QWidget* makeInput(Line& line, const ui::ConditionInput* now, QGridLayout* grid, int row);
  void makeMessage();
  QHBoxLayout* makeButtons();
  void confirm();
  std::optional<QString> unfit() const;
  void tell(const QString& message);
  void toLine(qsizetype at, int step);
  void typeIntoList(Line& line, const QString& typed);

  std::vector<Line> lines_;
  QList<QWidget*> order_;
  std::vector<Place> places_;  ///< parallel to order_
  bool filtered_;              ///< a filter is in force as the form opens
  QLabel* message_;
  Check check_;
  Choice choice_ = Choice::Cancel;
};

}  // namespace zatrax::mossui
