#pragma once
// Exact amounts in kopecks. Never floating point: sums are exact and a total that
// cancels is exactly zero.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zatrax::platform {

struct Money {
  std::int64_t kop = 0;

  constexpr Money() = default;
  constexpr explicit Money(std::int64_t kopecks) : kop(kopecks) {}
  static constexpr Money rub(std::int64_t roubles) { return Money(roubles * 100); }

  constexpr bool isZero() const { return kop == 0; }
  constexpr Money& operator+=(Money o) { kop += o.kop; return *this; }
  constexpr Money& operator-=(Money o) { kop -= o.kop; return *this; }
  friend constexpr Money operator+(Money a, Money b) { return Money(a.kop + b.kop); }
  friend constexpr Money operator-(Money a, Money b) { return Money(a.kop - b.kop); }
  friend constexpr Money operator-(Money a) { return Money(-a.kop); }
  friend constexpr bool operator==(Money a, Money b) = default;
  friend constexpr auto operator<=>(Money a, Money b) = default;
};

/// "-1234.56": the plain decimal form with two decimals, no padding.
std::string formatMoney(Money m);

/// Right-aligned in `width` with two decimals; nullopt when it does not fit.
std::optional<std::string> formatMoney(Money m, std::size_t width);

/// The report amount cell: 15 characters, two decimals, right-aligned; 15 blanks for zero.
std::string amountCell(Money m);

/// Parses a decimal text scaled by 10^decimals ("12,5" with 2 decimals is 1250):
/// blanks around, '.' or ',' as the mark, at most `decimals` fraction digits, at most
/// 18 digits in all. Empty text is zero; nullopt for anything else.
std::optional<std::int64_t> parseDecimal(std::string_view text, int decimals);

/// `value` scaled by 10^decimals written with exactly `decimals` fraction digits.
std::string formatDecimal(std::int64_t value, int decimals);

/// Parses "1234.5", "-12,30", " 7 " (blanks around, '.' or ',' as the decimal mark,
/// at most two decimals). Empty text is zero. nullopt for anything else.
std::optional<Money> parseMoney(std::string_view text);

}  // namespace zatrax::platform
