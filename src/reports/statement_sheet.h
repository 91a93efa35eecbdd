#pragma once
// The analytical accounting statement as a spreadsheet: the same heading values, article
// blocks and totals as its printed form, from the same matrices.
#include <vector>

#include "reports/report_frame.h"
#include "reports/statement_amounts.h"

namespace zatrax::reports {

/// Title, the form's code lines (label, value, code name, code), the selection lines and
/// the column headers (article, sub-article, expense, name, the variant's amount columns).
void startStatementSheet(ReportFrame& f, int variant, const std::vector<Text>& settings);

/// One article's rows, the same lines as writeStatementArticle.
void sheetStatementArticle(ReportFrame& f, int variant, const Text& article, const StatementKeys& keys,
                           const ArticleMatrix& m);

/// A total row ("ИТОГО", "ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ").
void sheetStatementTotal(ReportFrame& f, int variant, const Text& label, const Amounts& a);

}  // namespace zatrax::reports
