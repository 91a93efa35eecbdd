#pragma once
// The printed form of the analytical accounting statement (form 309): heading with the
// boxes of codes, selection and period lines, the numbered column header, the article
// blocks, the totals.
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
