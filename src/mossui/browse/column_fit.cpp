#include "mossui/browse/column_fit.h"

#include <QStringList>
#include <algorithm>
#include <numeric>

namespace zatrax::mossui {

std::vector<int> fitWidths(const std::vector<int>& natural, const std::vector<int>& floor, int available) {
  std::vector<int> out = natural;
  const long total = std::accumulate(natural.begin(), natural.end(), 0L);
  if (total <= available) return out;
  long slack = 0;
  for (std::size_t c = 0; c < natural.size(); ++c) slack += std::max(0, natural[c] - floor[c]);
  if (slack <= 0) return out;
  const long excess = std::min(total - available, slack);
  // Rounded up per column so the excess is covered; the last pass trims what rounding gave.
  long given = 0;
  for (std::size_t c = 0; c < natural.size(); ++c) {
    const long can = std::max(0, natural[c] - floor[c]);
    const long take = std::min(can, (excess * can + slack - 1) / slack);
    out[c] -= static_cast<int>(take);
    given += take;
  }
  for (std::size_t c = 0; given > excess && c < out.size(); ++c)
    if (out[c] < natural[c]) {
      out[c] += 1;
      --given;
    }
  return out;
}

namespace {

QStringList greedyLines(const QStringList& words, const QFontMetrics& fm, int width) {
  QStringList lines;
  for (const QString& w : words) {
    if (!lines.isEmpty() && fm.horizontalAdvance(lines.back() + QLatin1Char(' ') + w) <= width)
      lines.back() += QLatin1Char(' ') + w;
    else
      lines.push_back(w);
  }
  return lines;
}

}  // namespace

QString wrapHeading(const QString& heading, const QFontMetrics& fm, int width) {
  const QStringList words = heading.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const auto lines = greedyLines(words, fm, width).size();
  // The narrowest width that still needs no more lines: the lines come out even
  // ("Расход / учреждения по / подстатье" rather than a long first and a short last).
  int lo = 1, hi = std::max(width, 1);
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (greedyLines(words, fm, mid).size() <= lines) hi = mid; else lo = mid + 1;
  }
  return greedyLines(words, fm, hi).join(QLatin1Char('\n'));
}

int widestWord(const QString& heading, const QFontMetrics& fm) {
  int widest = 0;
  for (const QString& w : heading.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    widest = std::max(widest, fm.horizontalAdvance(w));
  return widest;
}

}  // namespace zatrax::mossui
