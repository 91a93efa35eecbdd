#pragma once
// The browse's filter: a condition per shown column, all of which a row must meet.
// A column with a list (source, institution, journal, КБК, article, sub-article,
// expense ...) takes one of its codes; a text column a text to contain (letter case
// ignored, "е" and "ё" alike); a number column a range "от" – "до", either end open.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/dbf_table.h"
#include "ui/cell_test.h"
#include "ui/library.h"

namespace zatrax::ui {

/// One line of the filter form as the user filled it in; empty texts set nothing.
struct ConditionInput {
  std::string field;
  /// A code of the column's list (its leading characters as stored); a blank code
  /// keeps the rows without one.
  std::optional<Text> value;
  Text contains;  ///< a text the cell holds
  Text from;      ///< a range of numbers, either end may be empty
  Text to;
};

/// What the filter form offers on a column's line.
enum class ConditionKind { Value, Contains, Range };
ConditionKind conditionKind(const BrowseColumn& column, const platform::FieldDef& field);

/// The code an entry of a column's list stands for: its first `choiceCode` characters
/// (the whole entry when 0), without the blanks at its ends.
Text choiceCode(const BrowseColumn& column, const Text& entry);

class RowFilter {
 public:
  /// Checks the form's lines against the columns of `spec` over `table`: a range with
  /// "от" above "до", letters in a number or an unknown column give the message to
  /// show in the form, and no filter.
  static std::variant<RowFilter, Text> make(const platform::Table& table, const BrowseSpec& spec,
                                            const std::vector<ConditionInput>& lines);

  /// No condition at all.
  bool empty() const { return tests_.empty(); }
  /// `record` as CellTest reads it.
  bool operator()(const char* record) const {
    for (const auto& t : tests_)
      if (!t(record)) return false;
    return true;
  }
  /// The lines as given (what the form shows when it is opened again).
  const std::vector<ConditionInput>& lines() const { return lines_; }
  /// Writes into the current record, in one write, every value the filter fixes (a code
  /// of a list, a range of one number), so that a row added under the filter is one it
  /// keeps. Each value passes the column's check of `spec` as a typed one would; a value
  /// refused, or one its field cannot hold, stays out. True when anything was written.
  bool fillFixed(platform::Table& table, const BrowseSpec& spec) const;

 private:
  struct Fixed {
    int field;
    Text text;              // a text field's code
    std::int64_t scaled;    // a number field's value
  };
  std::vector<CellTest> tests_;
  std::vector<Fixed> fixed_;
  std::vector<ConditionInput> lines_;
};

}  // namespace zatrax::ui
