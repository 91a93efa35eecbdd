/*
 * Converts between UTF-8 and one-byte CP866 and gives the upper-casing, padding and trimming that
 * go with it. Both conversions use one table of 128 code points: read by index it decodes a high
 * byte, searched by value it encodes one, while values below 0x80 are the same on both sides. The
 * padding and trimming helpers count bytes as characters, so they suit CP866 text and not UTF-8.
 */
#include "platform/cp866.h"

#include <array>

namespace zatrax::platform {
namespace {

// Unicode code points of CP866 bytes 0x80..0xFF.
constexpr std::array<char32_t, 128> kHigh = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A,
    0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
    0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430,
    0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442,
    0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// The place in the table is the byte less 0x80: U+0416 is at index 6, so it becomes 0x86. Moving
// an entry would change the encoding.
unsigned char encode(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<unsigned char>(0x80 + i);
  return '?';
}

// Three bytes are enough, since no code point in kHigh is above 0xFFFF. U+0416 takes the two-byte
// form: 0xC0 | 0x10 and 0x80 | 0x16 make D0 96.
void appendUtf8(std::string& out, char32_t cp) {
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
}

}  // namespace

Text toCp866(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    std::size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      // A byte that cannot begin a sequence, such as a stray continuation byte, gives one '?' and
      // is stepped over alone.
      out += '?';
      ++i;
      continue;
    }
    // Checked before the loop below, which would otherwise read past the end of the view.
    if (i + len > utf8.size()) {
      out += '?';
      break;
    }
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out += ok ? static_cast<char>(encode(cp)) : '?';
    // After a bad sequence only its lead byte is skipped, so the character that broke it is read
    // again: D0 41 gives "?A".
    i += ok ? len : 1;
  }
  return out;
}

std::string fromCp866(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char ch : cp866) {
    // Plain char may be signed; without the cast a high byte could turn negative and miss the
    // table.
    auto c = static_cast<unsigned char>(ch);
    appendUtf8(out, c < 0x80 ? c : kHigh[c - 0x80]);
  }
  return out;
}

// The small Cyrillic letters lie in two runs with the box-drawing bytes between them, hence two
// distances: 0xAF goes to 0x8F, but 0xE0 to 0x90. From 0xF0 to 0xF7 capitals and small letters
// alternate, the capitals on even bytes.
Text MUPPER(std::string_view s) {
  Text out(s);
  for (char& ch : out) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
      c = static_cast<unsigned char>(c - 32);
    else if (c >= 0xA0 && c <= 0xAF)  // а..п
      c = static_cast<unsigned char>(c - 0x20);
    else if (c >= 0xE0 && c <= 0xEF)  // р..я
      c = static_cast<unsigned char>(c - 0x50);
    else if (c >= 0xF1 && c <= 0xF7 && (c & 1))  // ё є ї ў
      c = static_cast<unsigned char>(c - 1);
    ch = static_cast<char>(c);
  }
  return out;
}

Text padRight(std::string_view s, std::size_t width) {
  Text out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

Text padLeft(std::string_view s, std::size_t width) {
  if (s.size() >= width) return Text(s.substr(s.size() - width));
  return Text(width - s.size(), ' ') + Text(s);
}

Text right(std::string_view s, std::size_t n) {
  return Text(s.size() > n ? s.substr(s.size() - n) : s);
}

Text trimRight(std::string_view s, std::string_view blanks) {
  // By hand: find_last_not_of with a set calls memchr for every byte, and the journal's
  // images carry some hundreds of trailing blanks each.
  auto blank = [&](char c) {
    for (char b : blanks)
      if (c == b) return true;
    return false;
  };
  std::size_t end = s.size();
  while (end > 0 && blank(s[end - 1])) --end;
  return Text(s.substr(0, end));
}

Text trim(std::string_view s) {
  auto begin = s.find_first_not_of(' ');
  // An empty text or one of blanks alone stops here; substr would throw on npos.
  if (begin == std::string_view::npos) return Text();
  auto end = s.find_last_not_of(' ');
  return Text(s.substr(begin, end - begin + 1));
}

bool isBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace zatrax::platform
