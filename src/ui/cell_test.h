#pragma once
// One comparison of a browse column's cells, made on the record's stored bytes: what
// the search line and the filter form ask of a cell. A table of a million records meets
// the same few codes over and over, so the answer for a field's bytes is kept (fields of
// up to 24 bytes) and most records take one look-up instead of the comparison.
//
// A test reads a record through a pointer to its bytes (deletion flag first) that has
// platform::RecordChunks::kSlack readable bytes after the record. One test serves one
// thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/dbf_field.h"
#include "platform/number_reader.h"
#include "ui/library.h"

namespace zatrax::ui {

/// How the browse compares a column's cells with what the user types.
enum class CellKind {
  Text,    ///< as shown: a part of the text (codes and names)
  Number,  ///< years and months: the number itself
  Amount,  ///< numbers with decimals: the amount in any of its typed forms
};
CellKind cellKind(const platform::FieldDef& f);

/// Upper case of CP866 text with "ё" read as "е": how texts are compared when letter
/// case does not count.
Text foldCase(std::string_view text);

class CellTest {
 public:
  /// The cell holds `needle` (already folded by foldCase, no blanks at its ends) as
  /// shown, letter case ignored.
  static CellTest contains(const platform::Layout& layout, int field, Text needle);
  /// The text cell, without its blanks at the ends, is `value` exactly.
  static CellTest equalsText(const platform::Layout& layout, int field, Text value);
  /// The numeric cell, scaled by 10^decimals of its field, lies in [low, high].
  static CellTest inRange(const platform::Layout& layout, int field, std::int64_t low, std::int64_t high);
  /// The amount cell's whole part begins with the digits of `whole` (`digits` of them)
  /// and its sign is the one given: "12345" finds 12345.00 and 123456.78.
  static CellTest wholeStartsWith(const platform::Layout& layout, int field, bool negative, std::int64_t whole,
                                  int digits);

  CellTest(CellTest&&) noexcept;
  CellTest& operator=(CellTest&&) noexcept;
  ~CellTest();

  bool operator()(const char* record) const {
    if (memo_) return memoized(record);
    return compare(record);
  }
  /// True when the answer is kept per field value (the cheap tests).
  bool memoized() const { return memo_ != nullptr; }

 private:
  enum class Op { Contains, EqualsText, InRange, WholeStartsWith };
  struct Memo;
  CellTest(const platform::Layout& layout, int field, Op op);
  bool compare(const char* record) const;
  bool memoized(const char* record) const;
  bool containsIn(std::string_view shown) const;

  const platform::Layout* layout_;
  int field_;
  Op op_;
  int at_;      // the field's first byte in the record
  int length_;
  char type_;
  Text text_;
  std::int64_t low_ = 0, high_ = 0;
  bool negative_ = false;
  std::int64_t whole_ = 0;
  std::int64_t wholeLimit_ = 1;  // 10^digits
  std::int64_t unit_ = 1;        // 10^decimals of the field
  std::unique_ptr<platform::NumberReader> reader_;
  std::unique_ptr<Memo> memo_;
};

}  // namespace zatrax::ui
