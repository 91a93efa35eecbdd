#pragma once
// One comparison of a browse column's cells, made on the record's stored bytes: what
// the search line and the filter form ask of a cell. A table of a million records meets
// the same few codes over and over, so the answer for a field's bytes is kept (fields of
// up to 24 bytes) and most records take one look-up instead of the comparison.
//
// A test reads a record through a pointer to its bytes (deletion flag first) that has
// platform::RecordChunks::kSlack readable bytes after the record. One test serves one
// thread.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbf_field.h"
#include "platform/number_reader.h"
#include "ui/case_fold.h"
#include "ui/library.h"

namespace zatrax::ui {

/// How the browse compares a column's cells with what the user types.
enum class CellKind {
  Text,    ///< as shown: a part of the text (codes and names)
  Number,  ///< years and months: the number itself
  Amount,  ///< numbers with decimals: the amount in any of its typed forms
};
CellKind cellKind(const platform::FieldDef& f);

/// Some text of the numeric field's width reads as `scaled` (the value scaled by
/// 10^decimals of the field): no more digits than the field has places.
bool fieldCanHold(const platform::FieldDef& f, std::int64_t scaled);

class CellTest {
 public:
  /// The cell holds `needle` (already folded by foldCase, no blanks at its ends) as
  /// shown, letter case ignored.
  static CellTest contains(const platform::Layout& layout, int field, Text needle);
  /// The text cell, without its blanks at the ends, is `value` exactly.
  static CellTest equalsText(const platform::Layout& layout, int field, Text value);
  /// The numeric cell, scaled by 10^decimals of its field, lies in [low, high].
  static CellTest inRange(const platform::Layout& layout, int field, std::int64_t low, std::int64_t high);
  /// The amount cell's whole part begins with the digits of `whole` (0: is 0) and its
  /// sign is the one given: "12345" finds 12345.00 and 123456.78.
  static CellTest wholeStartsWith(const platform::Layout& layout, int field, bool negative, std::int64_t whole);

  CellTest(CellTest&&) noexcept;
  CellTest& operator=(CellTest&&) noexcept;
  ~CellTest();

  bool operator()(const char* record) const {
    if (memo_) return memoized(record);
    if (reader_) {
      if (negativeOnly_ && !hasMinus(record)) return false;
      return holdsNumber(reader_->read(platform::RecordView(*layout_, record)));
    }
    return compare(record);
  }
  /// True when the answer is kept per field value (the cheap tests).
  bool memoized() const { return memo_ != nullptr; }

 private:
  enum class Op { Contains, EqualsText, InRange, WholeStartsWith };
  // The answers already found, by the field's bytes (up to three words of them).
  struct Memo {
    static constexpr int kSlotBits = 8;  // a column holds a few hundred codes at most
    struct Slot {
      std::uint64_t w[3] = {0, 0, 0};
      std::int8_t answer = -1;  // -1: empty
    };
    std::uint64_t mask[3] = {0, 0, 0};  // the field's bytes in each word
    std::array<Slot, std::size_t{1} << kSlotBits> table{};
    const Slot* last = &table[0];       // neighbouring records often share a value
  };
  CellTest(const platform::Layout& layout, int field, Op op);
  void onlyBelowZero();
  bool compare(const char* record) const;
  bool containsIn(std::string_view shown) const;

  // Three words from the field's first byte are always read: the record is followed
  // by readable slack.
  bool memoized(const char* record) const {
    Memo& m = *memo_;
    std::uint64_t w0, w1, w2;
    std::memcpy(&w0, record + at_, 8);
    std::memcpy(&w1, record + at_ + 8, 8);
    std::memcpy(&w2, record + at_ + 16, 8);
    w0 &= m.mask[0];
    w1 &= m.mask[1];
    w2 &= m.mask[2];
    if (const Memo::Slot* s = m.last; s->answer >= 0 && s->w[0] == w0 && s->w[1] == w1 && s->w[2] == w2)
      return s->answer != 0;
    const std::uint64_t hash = w0 * 0x9E3779B97F4A7C15ULL ^ w1 * 0xC2B2AE3D27D4EB4FULL ^ w2 * 0x165667B19E3779F9ULL;
    Memo::Slot& s = m.table[static_cast<std::size_t>(hash >> (64 - Memo::kSlotBits))];
    if (s.answer < 0 || s.w[0] != w0 || s.w[1] != w1 || s.w[2] != w2) {
      s.w[0] = w0;
      s.w[1] = w1;
      s.w[2] = w2;
      s.answer = compare(record) ? 1 : 0;
    }
    m.last = &s;
    return s.answer != 0;
  }

  // A minus among the 16 bytes that end with the field, its own bytes only: a number
  // without one is not below 0, whatever else its text holds. (The test for a 0 byte
  // may also flag the byte above a real one, never a byte of a word without one.)
  bool hasMinus(const char* record) const {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    std::uint64_t a, b;
    std::memcpy(&a, record + at_ + length_ - 16, 8);
    std::memcpy(&b, record + at_ + length_ - 8, 8);
    a ^= kOnes * '-';
    b ^= kOnes * '-';
    return ((((a - kOnes) & ~a) & minusAt_[0]) | (((b - kOnes) & ~b) & minusAt_[1])) != 0;
  }

  // A numeric cell's value against the range or the leading digits.
  bool holdsNumber(std::int64_t v) const {
    if (op_ == Op::InRange) return v >= low_ && v <= high_;
    if ((v < 0) != negative_) return false;
    const std::int64_t magnitude = v < 0 ? -v : v;
    if (lead_.empty()) return magnitude < unit_;
    // The one range that can hold it: the last that starts at or below it.
    std::size_t m = 0;
    while (m + 1 < lead_.size() && lead_[m + 1] <= magnitude) ++m;
    return magnitude >= lead_[m] && magnitude < leadEnd_[m];
  }

  const platform::Layout* layout_;
  int field_;
  Op op_;
  int at_;      // the field's first byte in the record
  int length_;
  char type_;
  Text text_;
  std::int64_t low_ = 0, high_ = 0;
  bool negative_ = false;
  // Whole parts that begin with the typed digits: from lead_[m] up to leadEnd_[m]
  // (scaled), m the digits after the typed ones; empty when only 0 was typed.
  std::vector<std::int64_t> lead_, leadEnd_;
  std::int64_t unit_ = 1;        // 10^decimals of the field
  // Only values below 0 pass: a cell without a minus is passed over unread.
  bool negativeOnly_ = false;
  std::uint64_t minusAt_[2] = {0, 0};  // the high bit of each byte of the field in the 16
  std::unique_ptr<platform::NumberReader> reader_;
  std::unique_ptr<Memo> memo_;
};

}  // namespace zatrax::ui
