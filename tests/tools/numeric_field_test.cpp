// Reading numeric fields during scans: the quick reader of the stored form must give
// exactly what the general reader gives, for the stored form and for anything else
// other DBF tools may have written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dbf_io.h"
#include "platform/dbf_table.h"

using namespace zatrax::platform;

namespace {

struct Case {
  int length;
  int decimals;
  int scale;
  std::string text;  // right-aligned into the field when shorter
  std::int64_t expected;
};

std::int64_t readField(const Case& c) {
  Layout layout = normalizeLayout({charField("PAD", 3), numField("N", c.length, c.decimals)});
  std::string field = c.text.size() < static_cast<std::size_t>(c.length)
                          ? std::string(static_cast<std::size_t>(c.length) - c.text.size(), ' ') + c.text
                          : c.text;
  std::string record = " abc" + field;
  RecordView r(layout, record.data());
  EXPECT_EQ(r.scaled(1, c.scale), dbf::readScaled(r.raw(1), c.scale)) << "\"" << field << "\"";
  return r.scaled(1, c.scale);
}

TEST(NumericField, StoredFormAndForeignFormsReadExactly) {
  const std::vector<Case> cases = {
      {12, 2, 2, "123456.78", 12345678},
      {12, 2, 2, "-123456.78", -12345678},
      {12, 2, 2, "0.00", 0},
      {12, 2, 2, "-0.50", -50},
      {12, 2, 2, ".50", 50},
      {12, 2, 2, "", 0},
      {12, 2, 2, "-", 0},
      {12, 2, 2, "999999999.99", 99999999999},
      {12, 2, 2, "12,50", 1250},            // comma as the mark
      {12, 2, 2, "+12.50", 1250},           // explicit plus
      {12, 2, 2, "12.5 ", 1250},            // left-over trailing blank
      {12, 2, 2, "12", 1200},               // written without decimals
      {12, 2, 2, "12.345", 1235},           // more decimals than the field: half up
      {12, 2, 2, "1 2.50", 100},            // broken text reads up to the break
      {12, 2, 2, "abc", 0},
      {12, 2, 0, "123.45", 123},            // whole part of an amount
      {12, 2, 0, "123.55", 124},
      {12, 2, 4, "1.25", 12500},            // finer scale than stored
      {4, 0, 0, "42", 42},
      {4, 0, 0, "-7", -7},
      {4, 0, 0, "4 2", 4},
      {4, 0, 2, "42", 4200},
      {18, 0, 0, "999999999999999999", 999999999999999999},
      {20, 0, 0, "12345678901234567890", 123456789012345678},  // past 18 digits: kept to 18
  };
  for (const auto& c : cases) EXPECT_EQ(readField(c), c.expected) << c.text << " in N" << c.length << "." << c.decimals;
}

TEST(NumericField, EveryStoredAmountOfAWideRangeReadsBack) {
  // Amounts as the engine writes them, across signs and magnitudes.
  for (std::int64_t v : {0LL, 1LL, -1LL, 99LL, -99LL, 100LL, 123456LL, -987654321LL, 99999999999LL, -9999999999LL}) {
    std::string text = formatDecimal(v, 2);
    EXPECT_EQ(readField({12, 2, 2, text, v}), v) << text;
  }
}

}  // namespace
