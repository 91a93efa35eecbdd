/*
 * Decides whether one field of a record meets a search or filter condition. The factories set the
 * operation and its operands, and the constructor picks the route: kept answers for short fields
 * that are not amounts, a NumberReader for the remaining numeric ones, compare() for the rest.
 * compare() also supplies each kept answer, so its result must depend on the field's bytes alone.
 * Numbers are compared as integers scaled by the field's decimals.
 */
#include "ui/cell_test.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/dbf_table.h"

using namespace zatrax::platform;

namespace zatrax::ui {

namespace {

// The result fits 64 bits up to n = 18; zero or less gives 1.
std::int64_t power10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// A date or logical field as the browse shows it; other fields are shown as stored.
std::string_view shownText(char type, std::string_view raw, std::array<char, 10>& buf) {
  // "20240315" becomes "15.03.2024". The view returned points into buf, which must outlive it; a
  // date that is not eight digits shows as empty.
  if (type == 'D') {
    if (raw.size() != 8 || raw.find_first_not_of("0123456789") != std::string_view::npos) return {};
    std::memcpy(buf.data(), raw.data() + 6, 2);
    buf[2] = '.';
    std::memcpy(buf.data() + 3, raw.data() + 4, 2);
    buf[5] = '.';
    std::memcpy(buf.data() + 6, raw.data(), 4);
    return {buf.data(), 10};
  }
  if (type == 'L') return raw.find_first_of("TtYy") != std::string_view::npos ? "T" : "F";
  return raw;
}

}  // namespace

CellKind cellKind(const FieldDef& f) {
  if (f.type != 'N' && f.type != 'F') return CellKind::Text;
  // Decimals are tested before the name, so a YEAR field with decimals counts as an amount.
  if (f.decimals > 0) return CellKind::Amount;
  if (f.name == "YEAR" || f.name == "MONTH") return CellKind::Number;
  return CellKind::Text;
}

bool fieldCanHold(const FieldDef& f, std::int64_t scaled) {
  // Each place a digit, one more by rounding away further decimals.
  if (f.length >= 18) return true;
  const std::int64_t magnitude = scaled < 0 ? -scaled : scaled;
  // A field 4 wide passes 10000 but not 10001.
  return magnitude <= power10(f.length);
}

// Only a pointer to the layout is kept, so the layout must outlive the test.
CellTest::CellTest(const Layout& layout, int field, Op op) : layout_(&layout), field_(field), op_(op) {
  const FieldDef& f = layout[static_cast<std::size_t>(field)];
  // Byte 0 of the record is the deletion flag.
  at_ = 1 + f.offset;
  length_ = f.length;
  type_ = f.type;
  unit_ = power10(f.decimals);
  // The kept answers go by the field's bytes read as little-endian words.
  const bool littleEndian = std::endian::native == std::endian::little;
  if (littleEndian && length_ <= 24 && cellKind(f) != CellKind::Amount && op != Op::WholeStartsWith) {
    memo_ = std::make_unique<Memo>();
    // A field of 10 bytes gets a full first mask, 0xFFFF in the second and 0 in the third; without
    // the masks, bytes of the next field would become part of the key.
    for (int i = 0, left = length_; i < 3; ++i, left -= 8)
      memo_->mask[i] = left >= 8 ? ~std::uint64_t{0} : left > 0 ? (std::uint64_t{1} << (8 * left)) - 1 : 0;
  } else if (f.type == 'N' || f.type == 'F') {
    reader_ = std::make_unique<NumberReader>(layout, field, f.decimals);
  }
}

void CellTest::onlyBelowZero() {
  // The 16 bytes ending with the field must lie in the record.
  if (!reader_ || length_ > 16 || at_ + length_ < 16 || std::endian::native != std::endian::little) return;
  negativeOnly_ = true;
  // A field 6 wide marks bytes 10 to 15 of the 16, all in the second word.
  for (int i = 16 - length_; i < 16; ++i) minusAt_[i / 8] |= std::uint64_t{0x80} << (8 * (i % 8));
}

CellTest::CellTest(CellTest&&) noexcept = default;
CellTest& CellTest::operator=(CellTest&&) noexcept = default;
CellTest::~CellTest() = default;

CellTest CellTest::contains(const Layout& layout, int field, Text needle) {
  CellTest t(layout, field, Op::Contains);
  t.text_ = std::move(needle);
  return t;
}

CellTest CellTest::equalsText(const Layout& layout, int field, Text value) {
  CellTest t(layout, field, Op::EqualsText);
  // Trimmed because compare() trims the cell as well; letter case still counts.
  t.text_ = trim(value);
  return t;
}

CellTest CellTest::inRange(const Layout& layout, int field, std::int64_t low, std::int64_t high) {
  CellTest t(layout, field, Op::InRange);
  t.low_ = low;
  t.high_ = high;
  if (high < 0) t.onlyBelowZero();
  return t;
}

CellTest CellTest::wholeStartsWith(const Layout& layout, int field, bool negative, std::int64_t whole) {
  CellTest t(layout, field, Op::WholeStartsWith);
  t.negative_ = negative;
  if (negative) t.onlyBelowZero();
  // The empty lead_ tells holdsNumber to accept magnitudes below unit_, with 2 decimals those
  // under 100.
  if (whole == 0) return t;  // only 0 typed: the whole part is 0
  // The ranges never overlap and grow with m, the last one ending below 10^18.
  constexpr std::int64_t kTop = 1'000'000'000'000'000'000;
  // Typed 12 with 2 decimals gives 1200 to 1299, then 12000 to 12999, and so on. Dividing kTop
  // instead of multiplying keeps the check itself from overflowing.
  for (std::int64_t scale = t.unit_; whole + 1 <= kTop / scale; scale *= 10) {
    t.lead_.push_back(whole * scale);
    t.leadEnd_.push_back((whole + 1) * scale);
    if (scale > kTop / 10) break;
  }
  return t;
}

bool CellTest::containsIn(std::string_view shown) const {
  const auto& fold = foldTable();
  const std::size_t n = text_.size();
  // An empty needle matches every cell, one longer than the cell none.
  if (n == 0 || n > shown.size()) return n == 0;
  const auto first = static_cast<unsigned char>(text_[0]);
  for (std::size_t i = 0; i + n <= shown.size(); ++i) {
    // Only the cell's bytes are folded here, so text_ must arrive folded.
    if (fold[static_cast<unsigned char>(shown[i])] != first) continue;
    std::size_t j = 1;
    while (j < n && fold[static_cast<unsigned char>(shown[i + j])] == static_cast<unsigned char>(text_[j])) ++j;
    if (j == n) return true;
  }
  return false;
}

bool CellTest::compare(const char* record) const {
  const std::string_view raw(record + at_, static_cast<std::size_t>(length_));
  switch (op_) {
    case Op::Contains: {
      std::array<char, 10> buf{};
      return containsIn(shownText(type_, raw, buf));
    }
    case Op::EqualsText: return trim(raw) == text_;
    case Op::InRange:
    case Op::WholeStartsWith: {
      // Fields with kept answers; the others are read by reader_ in the header.
      const RecordView r(*layout_, record);
      // Read with the field's own decimals, to be on the same scale as low_ and high_.
      return holdsNumber(r.scaled(field_, (*layout_)[static_cast<std::size_t>(field_)].decimals));
    }
  }
  return false;
}

}  // namespace zatrax::ui
