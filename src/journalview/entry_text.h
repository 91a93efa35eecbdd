#pragma once
// An entry of the change journal as the user reads it: its row in the list, the record's
// key, and the whole entry field by field.
#include <filesystem>
#include <string>
#include <vector>

#include "journal/journal_table.h"
#include "journalview/book_names.h"
#include "platform/cp866.h"
#include "platform/dbf_field.h"
#include "ui/library.h"

namespace zatrax::journalview {

using platform::Text;

/// "Изменена", "Удалена", ... for an action.
Text actionWords(char action);
/// "Фактические расходы", "Учреждения", ... for a table; the file name for another.
Text tableWords(const std::string& table);
/// A field of `table` in the words of the program's windows ("Год", "Учреждение",
/// "Ассигнования (ЛБО)"); its name for a field no window names.
Text fieldWords(const std::string& table, const std::string& field);
/// The layout a record image of `table` is read with: the table's own in `pathDb`, or
/// the program's when the table cannot be read. Empty when neither knows it.
platform::Layout imageLayout(const std::filesystem::path& pathDb, const std::string& table);
/// A field's value in an image as stored (trimmed; a date as DD.MM.YYYY).
Text fieldValue(const std::string& image, const platform::FieldDef& f);
/// A field's value as the windows show it: an amount "120 000,00", a code with its name
/// from the books ("3 СОШ № 2").
Text shownValue(const std::string& table, const std::string& image, const platform::FieldDef& f,
                const platform::Layout& layout, BookNames& names);

/// The record's key under the list's columns: period, source, institution, journal, КБК,
/// article, sub-article, expense and amount, each in its column (a book's code in the
/// column of that code), then what changed ("Сумма: 20,00 -> 25,50") or, for an added
/// or deleted record, its other fields; the note for moves, restores and returns.
Text keyText(const journal::Entry& e, const platform::Layout& layout, BookNames& names);

/// Where the key's columns stand in the images of one table: worked out once, for the
/// keys of many entries of that table (a filter reads every entry's).
class KeyPlan {
 public:
  struct Column {
    bool period = false;  ///< the year and month
    bool amount = false;  ///< an amount shown as the windows show it
    int field = -1;       ///< of an expense record
    int ofBook = -1;      ///< of a book's record
  };
  KeyPlan(const std::string& table, platform::Layout layout);
  const platform::Layout& layout() const { return layout_; }
  bool expense() const { return expense_; }
  int yearField() const { return year_; }
  int monthField() const { return month_; }
  const std::vector<Column>& columns() const { return columns_; }
  /// Whether the layout's field `i` stands in a column.
  bool inColumn(std::size_t i) const { return inColumn_[i]; }
  /// The columns of an entry of the whole table, all blank.
  const Text& blankColumns() const { return blankColumns_; }

 private:
  platform::Layout layout_;
  bool expense_ = false;
  int year_ = -1, month_ = -1;
  std::vector<Column> columns_;
  std::vector<bool> inColumn_;
  Text blankColumns_;
};

/// keyText with the plan of the entry's table.
Text keyText(const journal::Entry& e, const KeyPlan& plan, BookNames& names);
/// The same into `out`, whose room is kept: a filter makes the key of every entry.
void keyTextInto(const journal::Entry& e, const KeyPlan& plan, BookNames& names, Text& out);

/// The list's heading and an entry's row under it.
Text listHeader();
Text rowText(const journal::Entry& e, const Text& key);
/// The entry in full: who, when, what the program was doing (its menu text,
/// `routineWords`), and every field before and after in the windows' words ("*" marks
/// a changed one).
ui::Lines detailLines(const journal::Entry& e, const platform::Layout& layout, BookNames& names,
                      const Text& routineWords);
/// A field in the words of its window and its value shown: "Учреждение: 3 СОШ № 2".
Text fieldLine(const journal::Entry& e, const platform::FieldDef& f, const platform::Layout& layout,
               BookNames& names);

}  // namespace zatrax::journalview
