// NumberReader reads every text of a numeric field exactly as RecordView::scaled does,
// the engine's own form on its quick way and any other form the usual way.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/number_reader.h"

namespace {

using zatrax::platform::charField;
using zatrax::platform::Layout;
using zatrax::platform::normalizeLayout;
using zatrax::platform::numField;
using zatrax::platform::RecordView;
using zatrax::platform::NumberReader;

struct NumberCase {
  std::string name;
  std::string before;  // the field in front of the number, 10 bytes
  std::string text;    // the number field as stored
  int decimals;
  int scale;
  std::int64_t expected;
  friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }
};

class NumberReaderTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberReaderTest, ReadsAsTheEngine) {
  const NumberCase& c = GetParam();
  ASSERT_EQ(c.before.size(), 10u);
  const int width = static_cast<int>(c.text.size());
  // The number last in the record, and once more first (mostly too near the start
  // for the quick way), so that both ways are asked.
  for (bool last : {true, false}) {
    Layout layout = last ? normalizeLayout({charField("NAME", 8), charField("MO", 10), numField("SUMMA", width, c.decimals)})
                         : normalizeLayout({numField("SUMMA", width, c.decimals), charField("MO", 10)});
    std::string record = " " + (last ? std::string(8, ' ') + c.before + c.text : c.text + c.before);
    RecordView view(layout, record.data());
    const int field = last ? 2 : 0;
    NumberReader reader(layout, field, c.scale);
#if defined(__SSE2__)
    // The quick way needs the 16 bytes ending with the field inside the record.
    EXPECT_EQ(reader.quick(), (last || width >= 15) && c.decimals == c.scale && (c.scale == 0 || c.scale == 2));
#endif
    EXPECT_EQ(reader.read(view), view.scaled(field, c.scale)) << (last ? "last" : "first");
    EXPECT_EQ(reader.read(view), c.expected) << (last ? "last" : "first");
  }
}

const std::string kBlanks(10, ' ');
const std::string kDigits(10, '9');
const std::string kMinuses(10, '-');

INSTANTIATE_TEST_SUITE_P(
    Forms, NumberReaderTest,
    ::testing::Values(
        NumberCase{"Amount", kBlanks, "      16200.00", 2, 2, 1620000},
        NumberCase{"AmountAfterDigits", kDigits, "      16200.05", 2, 2, 1620005},
        NumberCase{"Negative", kBlanks, "         -5.10", 2, 2, -510},
        NumberCase{"NegativeAfterMinuses", kMinuses, "-1.00", 2, 2, -100},
        NumberCase{"OnlyDecimals", kBlanks, "          -.50", 2, 2, -50},
        NumberCase{"Nought", kBlanks, "          0.00", 2, 2, 0},
        NumberCase{"SixteenDigits", kBlanks, "9999999999999.99", 2, 2, 999999999999999},
        NumberCase{"FilledWithZeros", kBlanks, "00000000012.00", 2, 2, 1200},
        NumberCase{"NoBlanks", kBlanks, "12345678901.23", 2, 2, 1234567890123},
        NumberCase{"NoBlanksAfterDigits", kDigits, "12345678901.23", 2, 2, 1234567890123},
        NumberCase{"LeftAligned", kBlanks, "1000.00       ", 2, 2, 100000},
        NumberCase{"WithoutDecimals", kBlanks, "          1000", 2, 2, 100000},
        NumberCase{"OneDecimal", kBlanks, "         12.5 ", 2, 2, 1250},
        NumberCase{"Comma", kBlanks, "         12,50", 2, 2, 1250},
        NumberCase{"Plus", kBlanks, "        +12.00", 2, 2, 1200},
        NumberCase{"BlankInside", kBlanks, "       1 000.00", 2, 2, 100},
        NumberCase{"BlankAfterMinus", kBlanks, "       -  50.00", 2, 2, 0},
        NumberCase{"TwoMinuses", kBlanks, "        --12.00", 2, 2, 0},
        NumberCase{"Letter", kBlanks, "         12.0a", 2, 2, 1200},
        NumberCase{"Cyrillic", kBlanks, "         \xA0" "12.00", 2, 2, 0},
        NumberCase{"Blank", kBlanks, "              ", 2, 2, 0},
        NumberCase{"ThreeDecimalsInField", kBlanks, "      12.345", 3, 2, 1235},
        NumberCase{"Whole", kBlanks, "  10", 0, 0, 10},
        NumberCase{"WholeAfterDigits", kDigits, "   7", 0, 0, 7},
        NumberCase{"WholeWithZeros", kBlanks, "0010", 0, 0, 10},
        NumberCase{"WholeLeftAligned", kBlanks, "10  ", 0, 0, 10},
        NumberCase{"WholeMinusOnly", kBlanks, "   -", 0, 0, 0},
        NumberCase{"WholeNegative", kMinuses, "  -3", 0, 0, -3},
        NumberCase{"WholeBlank", kBlanks, "    ", 0, 0, 0},
        NumberCase{"WholeReadAsAmount", kBlanks, "  12", 0, 2, 1200},
        NumberCase{"AmountReadAsWhole", kBlanks, "   12.50", 2, 0, 13}),
    [](const ::testing::TestParamInfo<NumberCase>& i) { return i.param.name; });

// One reader over many records, as a report reads a table: short whole numbers keep
// their values by the field's bytes, so a value read once must never be handed to
// other bytes, whatever lies before the field or where the field stands.
TEST(NumberReaderKeptValues, EveryReadMatchesTheEngine) {
  std::mt19937 random(17);
  const std::string alphabet = std::string(" 0123456789-+.,a\xA0", 17) + std::string(1, '\0');
  for (int width : {1, 2, 3, 4, 7, 8}) {
    for (bool afterName : {true, false}) {
      Layout layout = afterName
                          ? normalizeLayout({charField("NAME", 8), numField("STATN", width, 0), charField("MO", 3)})
                          : normalizeLayout({numField("STATN", width, 0), charField("MO", 3)});
      const int field = afterName ? 1 : 0;
      std::vector<std::string> texts;
      for (int i = 0; i < 40; ++i) {
        std::string t;
        for (int k = 0; k < width; ++k) t += alphabet[random() % alphabet.size()];
        texts.push_back(t);
      }
      texts.push_back(std::string(static_cast<std::size_t>(width), '\0'));
      texts.push_back(std::string(static_cast<std::size_t>(width), ' '));
      NumberReader reader(layout, field, 0);
      for (int i = 0; i < 3000; ++i) {
        std::string before(afterName ? 8 : 0, ' ');
        for (char& c : before) c = alphabet[random() % alphabet.size()];
        const std::string& text = texts[random() % texts.size()];
        std::string record = " " + before + text + "abc";
        RecordView view(layout, record.data());
        ASSERT_EQ(reader.read(view), view.num(field))
            << "width " << width << (afterName ? " after NAME" : " first") << ", text \"" << text << "\"";
      }
    }
  }
}

// Amounts of every width an amount field may have, in the engine's form and spoiled in
// one place or another (a blank inside, a second minus, a letter, a comma, no point):
// the reader must read each exactly as the engine does.
TEST(NumberReaderAmounts, EveryFormReadsAsTheEngine) {
  std::mt19937 random(29);
  const std::string spoilers = std::string(" -+.,a0\xA0", 8) + std::string(1, '\0');
  for (int width : {4, 9, 10, 11, 12, 14, 15, 19}) {
    for (int leading : {1, 3, 11}) {
      Layout layout =
          normalizeLayout({charField("NAME", leading), numField("SUMMA", width, 2), charField("MO", 2)});
      NumberReader reader(layout, 1, 2);
      for (int i = 0; i < 3000; ++i) {
        // Blanks, a minus now and then, digits, the point and two digits, right-aligned.
        std::string text;
        const int digits = static_cast<int>(random() % static_cast<unsigned>(std::max(1, width - 3))) + 1;
        if (random() % 4 == 0) text += '-';
        for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + random() % 10);
        text += '.';
        text += static_cast<char>('0' + random() % 10);
        text += static_cast<char>('0' + random() % 10);
        if (static_cast<int>(text.size()) > width) text = text.substr(text.size() - static_cast<std::size_t>(width));
        text = std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
        if (random() % 3 == 0) text[random() % text.size()] = spoilers[random() % spoilers.size()];
        std::string record = " " + std::string(static_cast<std::size_t>(leading), 'x') + text + "ab";
        RecordView view(layout, record.data());
        ASSERT_EQ(reader.read(view), view.scaled(1, 2)) << "width " << width << ", text \"" << text << "\"";
      }
    }
  }
}

}  // namespace
