/*
 * Turns scaled whole numbers into decimal text and back without floating point. Formatting works
 * on the digit string, and the amount functions fix two decimals on top of the general pair.
 * Parsing stops at 18 digits, so the value cannot overflow.
 */
#include "platform/money.h"

namespace zatrax::platform {

std::string formatDecimal(std::int64_t value, int decimals) {
  bool neg = value < 0;
  // Unsigned arithmetic so that the most negative value does not overflow.
  std::uint64_t a = neg ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(a);
  if (decimals > 0) {
    // Zeros in front leave a digit before the point: 5 with two decimals becomes 005, then 0.05.
    if (digits.size() <= static_cast<std::size_t>(decimals))
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  return (neg ? "-" : "") + digits;
}

std::string formatMoney(Money m) { return formatDecimal(m.kop, 2); }

std::optional<std::string> formatMoney(Money m, std::size_t width) {
  std::string s = formatMoney(m);
  if (s.size() > width) return std::nullopt;
  return std::string(width - s.size(), ' ') + s;
}

std::string amountCell(Money m) {
  if (m.isZero()) return std::string(15, ' ');
  auto s = formatMoney(m, 15);
  // An amount too wide for the cell is written whole, so the row grows rather than losing digits.
  return s ? *s : formatMoney(m);
}

std::optional<std::int64_t> parseDecimal(std::string_view text, int decimals) {
  auto b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return 0;
  auto e = text.find_last_not_of(' ');
  text = text.substr(b, e - b + 1);
  bool neg = false;
  if (text[0] == '-' || text[0] == '+') {
    neg = text[0] == '-';
    text.remove_prefix(1);
  }
  std::int64_t value = 0;
  int digits = 0;
  int fracDigits = 0;
  bool mark = false;
  for (char c : text) {
    if ((c == '.' || c == ',') && !mark && decimals >= 0) {
      mark = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (mark && ++fracDigits > decimals) return std::nullopt;
    if (++digits > 18) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // A lone sign or mark is refused here, unlike blank text, which gave zero above.
  if (digits == 0) return std::nullopt;
  // Missing fraction digits count towards the limit too: 7 with two decimals goes to 70, then 700.
  for (int i = fracDigits; i < decimals; ++i) {
    if (++digits > 18) return std::nullopt;
    value *= 10;
  }
  return neg ? -value : value;
}

std::optional<Money> parseMoney(std::string_view text) {
  auto v = parseDecimal(text, 2);
  if (!v) return std::nullopt;
  return Money(*v);
}

}  // namespace zatrax::platform
