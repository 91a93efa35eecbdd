// Reading numbers in the engine's stored form (blanks, an optional minus, digits, and
// with decimals a point and exactly that many digits): accepted exactly when the text
// has that form, and then read to the value the general reading gives. The texts
// cover every width and every place a wrong character can stand.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/dbf_io.h"
#include "platform/dbf_table.h"
#include "platform/money.h"

using namespace zatrax::platform;

namespace {

bool hasStoredForm(const std::string& s, int scale) {
  static const std::vector<std::regex> forms = [] {
    std::vector<std::regex> f;
    for (int k = 0; k <= 6; ++k)
      f.emplace_back(" *-?[0-9]*" + (k > 0 ? "\\.[0-9]{" + std::to_string(k) + "}" : std::string()));
    return f;
  }();
  return s.size() <= 18 && std::regex_match(s, forms.at(static_cast<std::size_t>(scale)));
}

void expectRead(const std::string& s, int scale) {
  std::int64_t v = -12345;
  bool ok = RecordView::readStoredForm(s.data(), static_cast<int>(s.size()), scale, v);
  ASSERT_EQ(ok, hasStoredForm(s, scale)) << '"' << s << "\" scale " << scale;
  if (ok) EXPECT_EQ(v, dbf::readScaled(s, scale)) << '"' << s << "\" scale " << scale;
}

TEST(StoredNumber, ChosenTexts) {
  struct Case {
    const char* text;
    int scale;
  } cases[] = {
      {"    12345.67", 2}, {"    -2345.67", 2}, {"   123456.78", 2}, {"        .50", 2}, {"       0.05", 2},
      {"    00012.50", 2}, {"    12 45.67", 2}, {"    12345,67", 2}, {"   1234.567", 2}, {"    12345.6 ", 2},
      {"12345.67    ", 2}, {"            ", 2}, {"           -", 0}, {"        -.00", 2}, {"99999999", 0},
      {"        ", 0},     {"       7", 0},     {"7       ", 0},     {" 1 ", 0},          {"1234567890123456", 0},
      {"  1234567.89", 2}, {"\xA0\xA0\xA0\xA0\xA0\xA0\xA0\x31", 0}, {"+1234.56", 2},   {"1234.5+", 1},
      {"-1234567", 0},     {"--123456", 0},     {"1-234567", 0},     {"     1.234567", 6}, {"        1.0", 1}};
  for (const Case& c : cases) expectRead(c.text, c.scale);
}

TEST(StoredNumber, WrittenNumbersAndOneCharacterChanged) {
  std::mt19937 rnd(20261216);
  const std::string alphabet = " -0123456789.,+a\xA0";
  for (int i = 0; i < 200000; ++i) {
    int length = 1 + static_cast<int>(rnd() % 18);
    int scale = static_cast<int>(rnd() % 4);
    std::int64_t limit = 1;
    for (int d = 0; d < std::min(length - (scale ? scale + 1 : 0), 17); ++d) limit *= 10;
    std::int64_t value = static_cast<std::int64_t>(rnd() % static_cast<std::uint64_t>(limit));
    if (rnd() % 5 == 0) value /= static_cast<std::int64_t>(1 + rnd() % 100000);  // shorter amounts
    if (rnd() % 4 == 0) value = -value;
    std::string s = formatDecimal(value, scale);
    if (s.size() > static_cast<std::size_t>(length)) s = s.substr(s.size() - static_cast<std::size_t>(length));
    s = std::string(static_cast<std::size_t>(length) - s.size(), ' ') + s;
    if (rnd() % 2 == 0) s[rnd() % s.size()] = alphabet[rnd() % alphabet.size()];
    expectRead(s, scale);
  }
}

}  // namespace
