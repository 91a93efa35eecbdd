#pragma once
// The printed form of the analytical accounting statement (form 309): heading with the
// boxes of codes, selection and period lines, the numbered column header, the article
// blocks, the totals.
#include <cstdint>
#include <functional>
#include <vector>

#include "reports/report_frame.h"
#include "reports/statement_amounts.h"

namespace zatrax::reports {

/// Page width: 160 for variant 1, 224 otherwise.
int statementWidth(int variant);

/// The form-309 heading (rows 0 to 12). `settings` are the eleven values of the first
/// VEDOMOST.DB record in field order (missing values are blank).
void writeStatementHeading(ReportFrame& f, int variant, const std::vector<Text>& settings);

/// Two empty lines, then the dash / title / number lines of the 7 or 11 columns.
void writeStatementColumns(ReportFrame& f, int variant);

/// The lines of one article's block, in order, as the text and the spreadsheet receive
/// them. Book entries are nullptr when the book lacks the code; `podkod` is the
/// sub-article's code as stored.
struct StatementArticleLines {
  std::function<void(const Text* articleEntry)> article;
  std::function<void(const Text& podkod, const Text* subEntry)> subArticle;
  std::function<void(const Text& podkod, std::int64_t expense, const Amounts&)> expense;
  std::function<void(const Text& podkod, const Text* subEntry, const Amounts&)> subTotal;
  std::function<void(const Text* articleEntry, const Amounts&)> articleTotal;
};

/// Walks one article's block: lines with an amount of the variant's kinds; a blank
/// sub-article heading left out when its totals are the article's; "ИТОГО ПОДСТАТЬЯ"
/// after more than one expense line, "ИТОГО СТАТЬЯ" after more than one sub-article
/// heading. False, and nothing walked, when the article has no such amount.
bool walkStatementArticle(const Dictionaries& books, int variant, const Text& article, const StatementKeys& keys,
                          const ArticleMatrix& m, const StatementArticleLines& on);

/// One article's block; nothing when the article has no amount of the variant's kinds.
void writeStatementArticle(ReportFrame& f, int variant, const Text& article, const StatementKeys& keys,
                           const ArticleMatrix& m);

/// The numbered columns' titles (2 ..) as single lines, e.g. "Ассигнования за выбранный период".
std::vector<Text> statementColumnNames(int variant);
/// The heading's date after "на 01": the month after the period and its year.
Text statementDate(const Period& p);

/// A total line ("ИТОГО", "ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ") at column 1 with its amounts,
/// then a dash line of the page width.
void writeStatementTotal(ReportFrame& f, int variant, const Text& label, const Amounts& a);

}  // namespace zatrax::reports
