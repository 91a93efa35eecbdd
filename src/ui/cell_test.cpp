#include "ui/cell_test.h"

#include <array>
#include <bit>
#include <cstring>

#include "platform/dbf_table.h"

using namespace zatrax::platform;

namespace zatrax::ui {

namespace {

const std::array<unsigned char, 256>& foldTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
      Text one = MUPPER(std::string(1, static_cast<char>(c)));
      auto u = static_cast<unsigned char>(one[0]);
      if (u == 0xF0) u = 0x85;  // Ё is Е
      t[static_cast<std::size_t>(c)] = u;
    }
    return t;
  }();
  return table;
}

std::int64_t power10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// A date or logical field as the browse shows it; other fields are shown as stored.
std::string_view shownText(char type, std::string_view raw, std::array<char, 10>& buf) {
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
  if (f.decimals > 0) return CellKind::Amount;
  if (f.name == "YEAR" || f.name == "MONTH") return CellKind::Number;
  return CellKind::Text;
}

Text foldCase(std::string_view text) {
  const auto& t = foldTable();
  Text out(text);
  for (char& c : out) c = static_cast<char>(t[static_cast<unsigned char>(c)]);
  return out;
}

// The answers already found, by the field's bytes (up to three words of them).
struct CellTest::Memo {
  static constexpr int kSlotBits = 8;  // a column holds a few hundred codes at most
  struct Slot {
    std::uint64_t w[3] = {0, 0, 0};
    std::int8_t answer = -1;  // -1: empty
  };
  int words = 1;
  std::uint64_t lastMask = ~std::uint64_t{0};
  std::array<Slot, std::size_t{1} << kSlotBits> slots{};
};

CellTest::CellTest(const Layout& layout, int field, Op op) : layout_(&layout), field_(field), op_(op) {
  const FieldDef& f = layout[static_cast<std::size_t>(field)];
  at_ = 1 + f.offset;
  length_ = f.length;
  type_ = f.type;
  unit_ = power10(f.decimals);
  // The kept answers go by the field's bytes read as little-endian words.
  const bool littleEndian = std::endian::native == std::endian::little;
  if (littleEndian && length_ <= 24 && cellKind(f) != CellKind::Amount && op != Op::WholeStartsWith) {
    memo_ = std::make_unique<Memo>();
    memo_->words = (length_ + 7) / 8;
    if (int rest = length_ % 8; rest != 0) memo_->lastMask = (std::uint64_t{1} << (8 * rest)) - 1;
  } else if (f.type == 'N' || f.type == 'F') {
    reader_ = std::make_unique<NumberReader>(layout, field, f.decimals);
  }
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
  t.text_ = trim(value);
  return t;
}

CellTest CellTest::inRange(const Layout& layout, int field, std::int64_t low, std::int64_t high) {
  CellTest t(layout, field, Op::InRange);
  t.low_ = low;
  t.high_ = high;
  return t;
}

CellTest CellTest::wholeStartsWith(const Layout& layout, int field, bool negative, std::int64_t whole, int digits) {
  CellTest t(layout, field, Op::WholeStartsWith);
  t.negative_ = negative;
  t.whole_ = whole;
  t.wholeLimit_ = power10(std::max(digits, 1));
  return t;
}

bool CellTest::containsIn(std::string_view shown) const {
  const auto& fold = foldTable();
  const std::size_t n = text_.size();
  if (n == 0 || n > shown.size()) return n == 0;
  const auto first = static_cast<unsigned char>(text_[0]);
  for (std::size_t i = 0; i + n <= shown.size(); ++i) {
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
    case Op::InRange: {
      RecordView r(*layout_, record);
      const std::int64_t v = reader_ ? reader_->read(r) : r.scaled(field_, (*layout_)[static_cast<std::size_t>(field_)].decimals);
      return v >= low_ && v <= high_;
    }
    case Op::WholeStartsWith: {
      const std::int64_t v = reader_->read(RecordView(*layout_, record));
      if ((v < 0) != negative_) return false;
      // The whole part's leading digits, as many as were typed.
      std::int64_t whole = (v < 0 ? -v : v) / unit_;
      while (whole >= wholeLimit_) whole /= 10;
      return whole == whole_;
    }
  }
  return false;
}

bool CellTest::memoized(const char* record) const {
  Memo& m = *memo_;
  std::uint64_t w[3] = {0, 0, 0};
  const char* p = record + at_;
  for (int i = 0; i < m.words; ++i) std::memcpy(&w[i], p + 8 * i, 8);
  w[m.words - 1] &= m.lastMask;
  const std::uint64_t hash = w[0] * 0x9E3779B97F4A7C15ULL ^ w[1] * 0xC2B2AE3D27D4EB4FULL ^ w[2] * 0x165667B19E3779F9ULL;
  Memo::Slot& s = m.slots[static_cast<std::size_t>(hash >> (64 - Memo::kSlotBits))];
  if (s.answer >= 0 && s.w[0] == w[0] && s.w[1] == w[1] && s.w[2] == w[2]) return s.answer != 0;
  const bool answer = compare(record);
  s.w[0] = w[0];
  s.w[1] = w[1];
  s.w[2] = w[2];
  s.answer = answer ? 1 : 0;
  return answer;
}

}  // namespace zatrax::ui
