/*
 * Amounts are held as whole numbers scaled by their decimals, and these tests pin the way from
 * typed text to such a number and back to printed text. Tables of cases drive the parser, the
 * formatter and the fixed-width report cell; the last test covers the arithmetic.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/money.h"

using namespace zatrax::platform;

namespace {

// Blank input counts as zero, but a sign or a point with no digit is refused. The limit of 18
// digits applies after scaling: 17 digits with 2 decimals make 19 and fail.
TEST(Money, ParseDecimalAcceptsWhatAUserTypesAndNothingElse) {
  struct Case {
    const char* text;
    int decimals;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"12,5", 2, 1250},
      {"12.50", 2, 1250},
      {" -0.07 ", 2, -7},
      {"+3", 2, 300},
      {"", 2, 0},
      {"   ", 2, 0},
      {".5", 2, 50},
      {"7.", 2, 700},
      {"2024", 0, 2024},
      {"999999999999999999", 0, 999999999999999999LL},
      {"1.234", 2, std::nullopt},  // more decimals than the field has
      {"1.5", 0, std::nullopt},
      {"1a", 2, std::nullopt},
      {"-", 2, std::nullopt},
      {".", 2, std::nullopt},
      {"1 000", 2, std::nullopt},
      {"1.2.3", 2, std::nullopt},
      {"--1", 2, std::nullopt},
      {"1e5", 2, std::nullopt},
      {"9999999999999999999", 0, std::nullopt},  // 19 digits
      {"99999999999999999", 2, std::nullopt},    // 17 + 2 scaled digits
  };
  for (const auto& c : cases) EXPECT_EQ(parseDecimal(c.text, c.decimals), c.value) << '"' << c.text << '"';
  EXPECT_EQ(parseMoney("1234,56"), Money(123456));
  EXPECT_EQ(parseMoney("x"), std::nullopt);
}

// The smallest 64-bit value has no positive counterpart, so a formatter that simply negates it
// would overflow.
TEST(Money, FormatDecimalWritesExactlyTheDecimals) {
  struct Case {
    std::int64_t value;
    int decimals;
    const char* text;
  } cases[] = {
      {123456, 2, "1234.56"}, {-5, 2, "-0.05"}, {0, 2, "0.00"}, {-100, 2, "-1.00"},
      {2024, 0, "2024"},      {-7, 0, "-7"},    {5, 3, "0.005"},
      {std::numeric_limits<std::int64_t>::min(), 0, "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDecimal(c.value, c.decimals), c.text);
  EXPECT_EQ(formatMoney(Money(-123456)), "-1234.56");
}

// The largest cases fill the cell exactly: 12 digits, the point and 2 decimals, or a minus and 11
// digits.
TEST(Money, AmountCellIsFifteenCharactersAndBlankForZero) {
  struct Case {
    std::int64_t kop;
    const char* cell;
  } cases[] = {
      {0, "               "},
      {123456, "        1234.56"},
      {-1, "          -0.01"},
      {100, "           1.00"},
      {99999999999999LL, "999999999999.99"},
      {-9999999999999LL, "-99999999999.99"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(amountCell(Money(c.kop)), c.cell) << c.kop;
    EXPECT_EQ(amountCell(Money(c.kop)).size(), 15u);
  }
  // "1234.56" needs seven characters: width 6 yields no text rather than a cut number, width 8
  // pads on the left.
  EXPECT_EQ(formatMoney(Money(123456), 6), std::nullopt);
  EXPECT_EQ(formatMoney(Money(123456), 8), " 1234.56");
}

TEST(Money, SumsAreExact) {
  Money total;
  for (int i = 0; i < 1000000; ++i) total += Money(10);  // a million times 0.10
  // 1000000 times 10 is 10000000, or 100000 at 100 to the rouble; binary fractions would drift
  // here.
  EXPECT_EQ(total, Money::rub(100000));
  EXPECT_TRUE((Money(12345) - Money(12345)).isZero());
  EXPECT_LT(Money(-1), Money(0));
}

}  // namespace
