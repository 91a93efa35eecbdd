/*
 * Checks the conversion between UTF-8 and one-byte CP866 text, together with the upper-casing,
 * padding, trimming and cutting helpers that work on such text. A small UTF-8 decoder and encoder
 * and a Unicode upper-case rule serve as an independent reference, against which MUPPER is
 * compared for each of the 256 byte values.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cp866.h"

using namespace zatrax::platform;

namespace {

// Decodes one UTF-8 character (the converter's output is always well formed).
char32_t decodeOne(const std::string& s) {
  // Unsigned, so that bytes from 0x80 up do not turn negative. Я is D0 AF: 0x10 shifted by 6 gives
  // 0x400, and 0x2F added makes 0x42F.
  auto c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return c;
  if ((c & 0xE0) == 0xC0) return ((c & 0x1F) << 6) | (s[1] & 0x3F);
  return ((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
}

// Has no four-byte form, so it is right only below 0x10000, which covers what a CP866 byte can
// decode to.
std::string encodeOne(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Upper case by Unicode, independent of the code page's layout.
char32_t unicodeUpper(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  if (cp >= 0x430 && cp <= 0x44F) return cp - 0x20;  // а..я
  if (cp >= 0x450 && cp <= 0x45F) return cp - 0x50;  // ё є ї ў and the rest of that row
  return cp;
}

TEST(Cp866, EveryByteSurvivesTheRoundTripThroughUtf8) {
  for (int b = 0; b < 256; ++b) {
    Text one(1, static_cast<char>(b));
    std::string utf8 = fromCp866(one);
    EXPECT_EQ(toCp866(utf8), one) << "byte " << b;
  }
}

// The lower-case letters lie in two blocks, with п at AF and р at E0. One fixed distance to the
// capitals is therefore not enough: а is 0x20 above А, but р is 0x50 above Р.
TEST(Cp866, RussianLettersHaveTheirCodePagePlaces) {
  struct Case {
    const char* utf8;
    const char* cp866;
  } cases[] = {
      {"А", "\x80"}, {"Я", "\x9F"}, {"а", "\xA0"}, {"п", "\xAF"}, {"р", "\xE0"},
      {"я", "\xEF"}, {"Ё", "\xF0"}, {"ё", "\xF1"}, {"№", "\xFC"},
      {"ЖО 1", "\x86\x8E 1"}, {"ЗАК/ЗП", "\x87\x80\x8A/\x87\x8F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toCp866(c.utf8), c.cp866) << c.utf8;
    EXPECT_EQ(fromCp866(c.cp866), c.utf8) << c.utf8;
  }
}

TEST(Cp866, CharactersWithoutAByteAndBrokenUtf8BecomeQuestionMarks) {
  EXPECT_EQ(toCp866("a€b"), "a?b");
  EXPECT_EQ(toCp866("ąę"), "??");
  EXPECT_EQ(toCp866("x\xFFy"), "x?y");
  EXPECT_EQ(toCp866("x\xD0"), "x?");        // cut in the middle of a character
  // The literal is split because the compiler would otherwise read A as a further hex digit. The A
  // itself has to survive.
  EXPECT_EQ(toCp866("\xD0" "A"), "?A");     // continuation byte missing
  // One question mark per character, not per byte: this one has four.
  EXPECT_EQ(toCp866("😀"), "?");
}

TEST(Cp866, MupperRaisesRussianAndLatinLettersAndLeavesEveryOtherByte) {
  EXPECT_EQ(MUPPER(ru("абвгдеёжзийклмнопрстуфхцчшщъыьэюя")), ru("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
  EXPECT_EQ(MUPPER(ru("Закрытие ЗАК/зп, Вода-2024")), ru("ЗАКРЫТИЕ ЗАК/ЗП, ВОДА-2024"));
  for (int b = 0; b < 256; ++b) {
    Text one(1, static_cast<char>(b));
    Text expected = toCp866(encodeOne(unicodeUpper(decodeOne(fromCp866(one)))));
    EXPECT_EQ(MUPPER(one), expected) << "byte " << b;
  }
}

TEST(Cp866, PaddingAndCuttingCountBytes) {
  EXPECT_EQ(padRight(ru("ЖО"), 4), ru("ЖО  "));
  EXPECT_EQ(padRight(ru("ЖО 12"), 3), ru("ЖО "));
  EXPECT_EQ(padLeft("7", 3), "  7");
  // Too long a value loses its front here, while padRight cuts the end.
  EXPECT_EQ(padLeft("12345", 3), "345");
  EXPECT_EQ(right(ru("Статья 210"), 3), "210");
  EXPECT_EQ(right("ab", 5), "ab");
  EXPECT_EQ(trim("  a b  "), "a b");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trimRight("  a  "), "  a");
  EXPECT_TRUE(isBlank("   "));
  EXPECT_TRUE(isBlank(""));
  EXPECT_FALSE(isBlank(" x "));
  EXPECT_TRUE(startsWith(ru("210 Оплата"), "210"));
  EXPECT_FALSE(startsWith("21", "210"));
}

}  // namespace
