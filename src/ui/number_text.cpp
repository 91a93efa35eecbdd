#include "ui/number_text.h"

#include <cstdint>

#include "ui/browse_rules.h"

namespace zatrax::ui {

platform::Text amountText(platform::Money m) {
  // Written from the right in one buffer: the journal's filter shows one for every
  // entry it reads. The same text as groupThousands(formatMoney(m)).
  const bool negative = m.kop < 0;
  std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(m.kop) : static_cast<std::uint64_t>(m.kop);
  char buf[40];
  char* const end = buf + sizeof buf;
  char* p = end;
  for (int i = 0; i < 2; ++i, a /= 10) *--p = static_cast<char>('0' + a % 10);
  *--p = ',';
  for (int n = 0; n == 0 || a > 0; ++n, a /= 10) {
    if (n > 0 && n % 3 == 0) *--p = ' ';
    *--p = static_cast<char>('0' + a % 10);
  }
  if (negative) *--p = '-';
  return platform::Text(p, end);
}
platform::Text countText(std::uint64_t n) { return groupThousands(std::to_string(n)); }

}  // namespace zatrax::ui
