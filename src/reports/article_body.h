#pragma once
// The article -> sub-article -> expense body shared by the actual-expenditure report,
// its per-journal sections and the report with the closing entry.
#include <array>
#include <functional>
#include <string_view>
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

/// The lines of an article body, in order, as its renderings receive them.
template <std::size_t N>
struct ArticleBodyLines {
  using Amounts = std::array<Money, N>;
  using Entry = typename CodeTotals<N>::Entry;
  /// An article heading; `entry` is its book entry, nullptr when the book lacks it.
  std::function<void(std::string_view kod, const Text* entry)> article;
  std::function<void(std::string_view kod, std::string_view podkod, const Text* entry)> subArticle;
  std::function<void(const Entry& expense)> expense;
  /// "ИТОГО ПОДСТАТЬЯ"; `subText` is the book entry or the bare code.
  std::function<void(std::string_view kod, std::string_view podkod, const Text& subText, const Amounts&)> subTotal;
  /// "ИТОГО СТАТЬЯ"; `articleText` is the book entry or the bare code.
  std::function<void(std::string_view kod, const Text& articleText, const Amounts&)> articleTotal;
  /// After every shown article, with its totals.
  std::function<void(const Amounts&)> articleEnd;
};

/// Walks the article blocks of `sorted` (entries sorted by CodeTotals::sorted(), all of
/// one section), so that the text and the spreadsheet show the same lines.
///
/// An article, sub-article or expense line is shown only when one of its amounts is
/// not zero. A sub-article heading is left out when the code is blank and its totals
/// are the article's; "ИТОГО ПОДСТАТЬЯ" follows more than one expense line, "ИТОГО
/// СТАТЬЯ" more than one sub-article heading.
template <std::size_t N>
void walkArticleBody(const Dictionaries& books, const std::vector<typename CodeTotals<N>::Entry>& sorted,
                     const ArticleBodyLines<N>& on) {
  using Amounts = std::array<Money, N>;
  std::size_t a0 = 0;
  while (a0 < sorted.size()) {
    std::size_t a1 = a0;
    Amounts article{};
    while (a1 < sorted.size() && sorted[a1].key.kod == sorted[a0].key.kod) addTo(article, sorted[a1++].amounts);
    if (anyPresent(article)) {
      std::string_view kod = sorted[a0].key.kodText();
      const Text* articleEntry = entryByCode(books.articles, kod);
      on.article(kod, articleEntry);
      int headings = 0;
      std::size_t s0 = a0;
      while (s0 < a1) {
        std::size_t s1 = s0;
        Amounts sub{};
        while (s1 < a1 && sorted[s1].key.podkod == sorted[s0].key.podkod) addTo(sub, sorted[s1++].amounts);
        if (anyPresent(sub)) {
          std::string_view code = sorted[s0].key.podkodText();
          const Text* subEntry = entryByCode(books.subArticles, code);
          if (!(platform::isBlank(code) && sub == article)) {
            on.subArticle(kod, code, subEntry);
            ++headings;
          }
          int lines = 0;
          for (std::size_t i = s0; i < s1; ++i) {
            if (!anyPresent(sorted[i].amounts)) continue;
            on.expense(sorted[i]);
            ++lines;
          }
          if (lines > 1) on.subTotal(kod, code, subEntry ? *subEntry : Text(code), sub);
        }
        s0 = s1;
      }
      if (headings > 1) on.articleTotal(kod, articleEntry ? *articleEntry : Text(kod), article);
      on.articleEnd(article);
    }
    a0 = a1;
  }
}

/// Writes the article blocks of `sorted` and returns the sum of the article totals.
/// `cells` writes a line's amounts (from column 64); `width` is the dash line's length.
template <std::size_t N>
std::array<Money, N> writeArticleBody(ReportFrame& f, const std::vector<typename CodeTotals<N>::Entry>& sorted,
                                      const std::function<void(const std::array<Money, N>&)>& cells, int width) {
  using Amounts = std::array<Money, N>;
  using platform::ru;
  auto& w = f.out();
  Amounts grand{};
  ArticleBodyLines<N> on;
  on.article = [&](std::string_view kod, const Text* entry) {
    w.down(1, 1);
    w.write(ru("СТАТЬЯ:    ") + (entry ? *entry : Text(kod)));
  };
  on.subArticle = [&](std::string_view, std::string_view code, const Text* entry) {
    w.down(2, 1);
    w.write(ru("ПОДСТАТЬЯ: ") + (platform::isBlank(code) ? blanks(50) : entry ? *entry : Text(code)));
  };
  on.expense = [&](const typename CodeTotals<N>::Entry& e) {
    w.down(1, 1);
    w.write(ru("РАСХОД:   "));
    if (e.key.statn != 0)
      if (const Text* name = entryByNumber(f.books.expenses, e.key.statn, 4)) w.write(*name);
    cells(e.amounts);
  };
  on.subTotal = [&](std::string_view, std::string_view, const Text& subText, const Amounts& sub) {
    w.down(1, 1);
    w.write(ru("ИТОГО ПОДСТАТЬЯ: ") + platform::MUPPER(platform::right(subText, 45)));
    cells(sub);
  };
  on.articleTotal = [&](std::string_view, const Text& articleText, const Amounts& article) {
    w.down(2, 1);
    w.write(ru("ИТОГО СТАТЬЯ: ") + platform::MUPPER(platform::right(articleText, 45)));
    cells(article);
  };
  on.articleEnd = [&](const Amounts& article) {
    f.writeDashes(width);
    addTo(grand, article);
  };
  walkArticleBody<N>(f.books, sorted, on);
  return grand;
}

}  // namespace zatrax::reports
