#pragma once
// The article -> sub-article -> expense body shared by the actual-expenditure report,
// its per-journal sections and the report with the closing entry.
#include <array>
#include <functional>
#include <vector>

#include "reports/code_totals.h"
#include "reports/report_frame.h"

namespace zatrax::reports {

template <std::size_t N>
bool anyPresent(const std::array<Money, N>& a) {
  for (Money m : a)
    if (!m.isZero()) return true;
  return false;
}

template <std::size_t N>
void addTo(std::array<Money, N>& to, const std::array<Money, N>& a) {
  for (std::size_t i = 0; i < N; ++i) to[i] += a[i];
}

/// Writes the article blocks of `sorted` (entries sorted by CodeTotals::sorted(), all of
/// one section) and returns the sum of the article totals. `cells` writes a line's
/// amounts (from column 64); `width` is the dash line's length.
///
/// An article, sub-article or expense line is written only when one of its amounts is
/// not zero. A sub-article heading is left out when the code is blank and its totals
/// are the article's; "ИТОГО ПОДСТАТЬЯ" follows more than one expense line, "ИТОГО
/// СТАТЬЯ" more than one sub-article heading.
template <std::size_t N>
std::array<Money, N> writeArticleBody(ReportFrame& f, const std::vector<typename CodeTotals<N>::Entry>& sorted,
                                      const std::function<void(const std::array<Money, N>&)>& cells, int width) {
  using Amounts = std::array<Money, N>;
  auto& w = f.out();
  const auto& books = f.books;
  Amounts grand{};
  std::size_t a0 = 0;
  while (a0 < sorted.size()) {
    std::size_t a1 = a0;
    Amounts article{};
    while (a1 < sorted.size() && sorted[a1].key.kod == sorted[a0].key.kod) addTo(article, sorted[a1++].amounts);
    if (anyPresent(article)) {
      const Text* articleEntry = entryByCode(books.articles, sorted[a0].key.kodText());
      Text articleText = articleEntry ? *articleEntry : Text(sorted[a0].key.kodText());
      w.down(1, 1);
      w.write(platform::ru("СТАТЬЯ:    ") + articleText);
      int headings = 0;
      std::size_t s0 = a0;
      while (s0 < a1) {
        std::size_t s1 = s0;
        Amounts sub{};
        while (s1 < a1 && sorted[s1].key.podkod == sorted[s0].key.podkod) addTo(sub, sorted[s1++].amounts);
        if (anyPresent(sub)) {
          std::string_view code = sorted[s0].key.podkodText();
          bool blank = platform::isBlank(code);
          const Text* subEntry = entryByCode(books.subArticles, code);
          Text subText = subEntry ? *subEntry : Text(code);
          if (!(blank && sub == article)) {
            w.down(2, 1);
            w.write(platform::ru("ПОДСТАТЬЯ: ") + (blank ? blanks(50) : subText));
            ++headings;
          }
          int lines = 0;
          for (std::size_t i = s0; i < s1; ++i) {
            if (!anyPresent(sorted[i].amounts)) continue;
            w.down(1, 1);
            w.write(platform::ru("РАСХОД:   "));
            if (sorted[i].key.statn != 0)
              if (const Text* e = entryByNumber(books.expenses, sorted[i].key.statn, 4)) w.write(*e);
            cells(sorted[i].amounts);
            ++lines;
          }
          if (lines > 1) {
            w.down(1, 1);
            w.write(platform::ru("ИТОГО ПОДСТАТЬЯ: ") + platform::MUPPER(platform::right(subText, 45)));
            cells(sub);
          }
        }
        s0 = s1;
      }
      if (headings > 1) {
        w.down(2, 1);
        w.write(platform::ru("ИТОГО СТАТЬЯ: ") + platform::MUPPER(platform::right(articleText, 45)));
        cells(article);
      }
      f.writeDashes(width);
      addTo(grand, article);
    }
    a0 = a1;
  }
  return grand;
}

}  // namespace zatrax::reports
