/*
 * Reads typed text into an integer scaled by 10^decimals in one pass, without floating point, then
 * pads the missing decimals.
 */
#include "ui/typed_number.h"

namespace zatrax::ui {

std::optional<TypedNumber> parseTypedNumber(std::string_view typed, int decimals) {
  TypedNumber n;
  int digits = 0;
  int fraction = 0;
  bool seenDigit = false;
  for (char c : typed) {
    // Blanks and the no-break blank (CP866 0xFF) group thousands.
    if (c == ' ' || c == static_cast<char>(0xFF)) continue;
    if (c == '-' && !seenDigit && !n.mark && !n.negative) {
      n.negative = true;
      continue;
    }
    if ((c == '.' || c == ',') && !n.mark) {
      n.mark = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    seenDigit = true;
    // With 2 decimals "1,500" gives 150, its last zero being skipped, while "1,501" is refused.
    if (n.mark && ++fraction > decimals) {
      if (c != '0') return std::nullopt;
      continue;
    }
    if (++digits > 18) return std::nullopt;
    if (!n.mark) n.whole = n.whole * 10 + (c - '0');
    n.scaled = n.scaled * 10 + (c - '0');
  }
  if (!seenDigit) return std::nullopt;
  // "7,5" with 2 decimals goes from 75 to 750. Padding counts towards the 18 digits, which keeps
  // scaled within 64 bits.
  for (int i = fraction; i < decimals; ++i) {
    if (++digits > 18) return std::nullopt;
    n.scaled *= 10;
  }
  if (n.negative) n.scaled = -n.scaled;
  return n;
}

}  // namespace zatrax::ui
