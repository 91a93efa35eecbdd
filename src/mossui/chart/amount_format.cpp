#include "mossui/chart/amount_format.h"

#include <cmath>

namespace zatrax::mossui {
namespace {

// The program's one form of numbers ("11 813 800,00", as the filter's status line),
// with a blank that keeps a figure on one line: U+00A0 NO-BREAK SPACE, as wide as it.
const QChar kGroup(0x00A0);

QString grouped(QString digits) {
  for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, kGroup);
  return digits;
}

}  // namespace

QString groupedAmount(platform::Money m) {
  std::int64_t k = m.kop;
  bool negative = k < 0;
  // Negating in unsigned arithmetic also holds for the smallest 64-bit value, which has no
  // positive counterpart; -1250 becomes 1250, then "12" and "50".
  std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(k) : static_cast<std::uint64_t>(k);
  QString kop = QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
  return (negative ? QStringLiteral("-") : QString()) + grouped(QString::number(a / 100)) + QLatin1Char(',') + kop;
}

QString percentText(platform::Money hundredths) { return groupedAmount(hundredths) + QStringLiteral(" %"); }

QString groupedRoubles(double roubles) {
  double r = std::round(roubles);
  bool negative = r < 0;
  QString digits = QString::number(std::fabs(r), 'f', 0);
  return (negative ? QStringLiteral("-") : QString()) + grouped(digits);
}

}  // namespace zatrax::mossui
