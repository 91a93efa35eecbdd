#pragma once
// The article -> sub-article -> expense body as spreadsheet rows: the same lines as
// writeArticleBody (article_body.h) writes, from the same sorted sums, with the codes
// and the name in cells of their own and each line's depth as its outline level.
#include <array>
#include <functional>
#include <vector>

#include "reports/article_body.h"
#include "reports/code_totals.h"
#include "reports/report_frame.h"
#include "sheet/sheet.h"

namespace zatrax::reports {

/// The name part of a display-list entry: what follows the code and its blank, trimmed.
inline Text entryName(const Text* entry, std::size_t codeWidth) {
  if (!entry || entry->size() <= codeWidth + 1) return {};
  Text n = entry->substr(codeWidth + 1);
  std::size_t a = n.find_first_not_of(' ');
  std::size_t b = n.find_last_not_of(' ');
  return a == Text::npos ? Text() : n.substr(a, b - a + 1);
}

/// A code as its cell shows it: trimmed, empty when blank.
inline Text codeCell(std::string_view code) {
  std::size_t a = code.find_first_not_of(' ');
  std::size_t b = code.find_last_not_of(' ');
  return a == std::string_view::npos ? Text() : Text(code.substr(a, b - a + 1));
}

/// The four leading columns of the article body: article, sub-article, expense, name.
inline void articleHeader(sheet::Row& r) {
  using platform::ru;
  r.text(ru("Статья")).text(ru("Подстатья")).text(ru("Расход")).text(ru("Наименование"));
}

/// Appends the rows of the article blocks of `sorted` to f.sheet: the article heading
/// at `level`, sub-article headings and their totals one deeper, expense lines two
/// deeper, "ИТОГО СТАТЬЯ" at `level`; `cells` appends a line's amounts. `prefix` adds
/// cells before the article code (a journal column, for instance).
template <std::size_t N>
void sheetArticleBody(ReportFrame& f, const std::vector<typename CodeTotals<N>::Entry>& sorted,
                      const std::function<void(sheet::Row&, const std::array<Money, N>&)>& cells, int level = 1,
                      const std::function<void(sheet::Row&)>& prefix = {}) {
  using Amounts = std::array<Money, N>;
  using platform::ru;
  auto row = [&](sheet::RowKind kind, int lv) -> sheet::Row& {
    sheet::Row& r = f.sheet.add(kind, lv);
    if (prefix) prefix(r);
    return r;
  };
  ArticleBodyLines<N> on;
  on.article = [&](std::string_view kod, const Text* entry) {
    row(sheet::RowKind::Body, level).text(codeCell(kod)).skip(2).text(entry ? entryName(entry, 3) : Text());
  };
  on.subArticle = [&](std::string_view kod, std::string_view code, const Text* entry) {
    row(sheet::RowKind::Body, level + 1)
        .text(codeCell(kod))
        .text(codeCell(code))
        .skip()
        .text(platform::isBlank(code) ? Text() : entryName(entry, 3));
  };
  on.expense = [&](const typename CodeTotals<N>::Entry& e) {
    sheet::Row& r =
        row(sheet::RowKind::Body, level + 2).text(codeCell(e.key.kodText())).text(codeCell(e.key.podkodText()));
    if (e.key.statn != 0)
      r.whole(e.key.statn).text(entryName(entryByNumber(f.books.expenses, e.key.statn, 4), 4));
    else
      r.skip(2);
    cells(r, e.amounts);
  };
  on.subTotal = [&](std::string_view kod, std::string_view code, const Text& subText, const Amounts& sub) {
    sheet::Row& r = row(sheet::RowKind::Total, level + 1).text(codeCell(kod)).text(codeCell(code)).skip();
    r.text(ru("ИТОГО ПОДСТАТЬЯ: ") + platform::MUPPER(platform::right(subText, 45)));
    cells(r, sub);
  };
  on.articleTotal = [&](std::string_view kod, const Text& articleText, const Amounts& article) {
    sheet::Row& r = row(sheet::RowKind::Total, level).text(codeCell(kod)).skip(2);
    r.text(ru("ИТОГО СТАТЬЯ: ") + platform::MUPPER(platform::right(articleText, 45)));
    cells(r, article);
  };
  on.articleEnd = [](const Amounts&) {};
  walkArticleBody<N>(f.books, sorted, on);
}

}  // namespace zatrax::reports
