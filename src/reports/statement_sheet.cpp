/*
 * Builds the accounting statement as worksheet rows in f.sheet. startStatementSheet goes first: it
 * opens the sheet, adds the form's lines and the selection, and ends with the column headers.
 * sheetStatementArticle then turns the callbacks of walkStatementArticle into one article's rows,
 * and sheetStatementTotal adds a total over articles. Body and total rows put four cells (article,
 * sub-article, expense, name) before the amounts, so amounts start in the fifth column; keep that
 * count when changing a row.
 */
#include "reports/statement_sheet.h"

#include "reports/article_sheet.h"
#include "reports/statement_form.h"

using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

// A settings list shorter than the form expects gives blank cells instead of a read past its end.
Text setting(const std::vector<Text>& s, std::size_t i) { return i < s.size() ? trimRight(s[i]) : Text(); }

void amounts(sheet::Row& r, int variant, const Amounts& a) {
  for (Money m : a.columns(variant)) r.amountOrBlank(m);
}

}  // namespace

void startStatementSheet(ReportFrame& f, int variant, const std::vector<Text>& s) {
  ReportFrame::HeadingOptions o;
  o.furtherSourceColumn = 17;
  f.startSheet(ru(variant == 1 ? "ВЕДОМОСТЬ АНАЛИТИЧЕСКОГО УЧЕТА АССИГНОВАНИЙ (ЛИМИТОВ БЮДЖЕТНЫХ ОБЯЗАТЕЛЬСТВ) "
                                 "И ФАКТИЧЕСКИХ РАСХОДОВ ПОЛУЧАТЕЛЯ БЮДЖЕТНЫХ СРЕДСТВ"
                               : "ВЕДОМОСТЬ АНАЛИТИЧЕСКОГО УЧЕТА АССИГНОВАНИЙ (ЛИМИТОВ БЮДЖЕТНЫХ ОБЯЗАТЕЛЬСТВ), "
                                 "ФАКТИЧЕСКИХ И КАССОВЫХ РАСХОДОВ ПОЛУЧАТЕЛЯ БЮДЖЕТНЫХ СРЕДСТВ"),
               sheet::Orientation::Landscape, Lines{});
  f.sheet.rows.pop_back();  // the form's lines go before the empty row
  auto line = [&f](const char* label, const Text& value, const char* codeName, const Text& code) {
    f.sheet.add(sheet::RowKind::Heading).text(ru(label)).text(value).text(ru(codeName)).text(code);
  };
  Text recipient;
  if (!f.sel.UAVIBOR.empty()) {
    // Selection numbers count from 1: 3 picks institutions[2]. A 0 turns into a huge index after
    // the cast, fails the size test and leaves the recipient blank.
    auto p = static_cast<std::size_t>(f.sel.UAVIBOR.front() - 1);
    if (p < f.books.institutions.size()) recipient = MUPPER(trim(right(f.books.institutions[p], 15)));
  }
  line("Форма 309", Text(), "по ОКУД", setting(s, 8));
  line("Дата", ru("на 01 ") + statementDate(f.period), "", Text());
  line("Раздел и подраздел", setting(s, 0), "по ФКР", setting(s, 1));
  line("Министерство, ведомство", setting(s, 2), "по ППП", setting(s, 3));
  line("Целевая статья", setting(s, 4), "по КЦСР", setting(s, 5));
  line("Получатель бюджетных средств", recipient, "по ОКПО", setting(s, 9));
  line("Вид расходов", setting(s, 6), "по КВР", setting(s, 7));
  line("Единица измерения: руб.", Text(), "по ОКЕИ", setting(s, 10));
  f.sheet.add(sheet::RowKind::Blank);
  for (const auto& l : f.selectionLines(o)) f.sheet.add(sheet::RowKind::Heading).text(l);
  f.sheet.add(sheet::RowKind::Blank);
  sheet::Row& header = f.sheet.add(sheet::RowKind::Header);
  articleHeader(header);
  for (const auto& name : statementColumnNames(variant)) header.text(name);
}

void sheetStatementArticle(ReportFrame& f, int variant, const Text& article, const StatementKeys& keys,
                           const ArticleMatrix& m) {
  const Text kod = codeCell(article);
  StatementArticleLines on;
  // Outline levels follow the nesting: article 1, sub-article 2, expense 3. A total takes the
  // level of the block it closes, so folding away level 3 leaves the sub-article totals.
  on.article = [&](const Text* articleEntry) {
    f.sheet.add(sheet::RowKind::Body, 1).text(kod).skip(2).text(entryName(articleEntry, 3));
  };
  on.subArticle = [&](const Text& key, const Text* subEntry) {
    f.sheet.add(sheet::RowKind::Body, 2)
        .text(kod)
        .text(codeCell(key))
        .skip()
        .text(isBlank(key) ? Text() : entryName(subEntry, 3));
  };
  on.expense = [&](const Text& key, std::int64_t expense, const Amounts& c) {
    sheet::Row& r = f.sheet.add(sheet::RowKind::Body, 3).text(kod).text(codeCell(key));
    // An expense number of 0 or less gets no name lookup; two empty cells hold the places of
    // number and name.
    if (expense > 0)
      r.whole(expense).text(entryName(entryByNumber(f.books.expenses, expense, 4), 4));
    else
      r.skip(2);
    amounts(r, variant, c);
  };
  on.subTotal = [&](const Text& key, const Text* subEntry, const Amounts& total) {
    sheet::Row& r = f.sheet.add(sheet::RowKind::Total, 2).text(kod).text(codeCell(key)).skip();
    r.text(ru("ИТОГО ПОДСТАТЬЯ: ") + MUPPER(right(subEntry ? *subEntry : Text(), 45)));
    amounts(r, variant, total);
  };
  on.articleTotal = [&](const Text* articleEntry, const Amounts& total) {
    sheet::Row& r = f.sheet.add(sheet::RowKind::Total, 1).text(kod).skip(2);
    r.text(ru("ИТОГО СТАТЬЯ: ") + MUPPER(right(articleEntry ? *articleEntry : Text(), 45)));
    amounts(r, variant, total);
  };
  // The callbacks hold references to this call's locals, so they must not be kept after it
  // returns.
  walkStatementArticle(f.books, variant, article, keys, m, on);
}

// Level 0 keeps this row outside the article groups; three empty cells bring the label to the name
// column.
void sheetStatementTotal(ReportFrame& f, int variant, const Text& label, const Amounts& a) {
  amounts(f.sheet.add(sheet::RowKind::Total).skip(3).text(label), variant, a);
}

}  // namespace zatrax::reports
