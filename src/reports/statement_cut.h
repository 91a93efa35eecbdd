#pragma once
// The statement's passes over FACT.DB and LIMIT.DB: each cuts its extract and sums it
// by key in one read, the all-journal amounts beside it.
#include <cstddef>
#include <filesystem>
#include <optional>

#include "reports/statement_amounts.h"

namespace zatrax::reports {

/// The table a pass reads, and so the amounts it sums.
enum class StatementSource { Fact, Limit };

/// Sums the extract of `source` into `totals` (in runs side by side; no file is
/// written, nothing reads it back); with some journals chosen also the all-journal
/// amounts into `allJournals`. Variant 1 sums no cash or estimate amounts. nullopt when
/// the table cannot be opened (the user was told), else the number of records extracted.
std::optional<std::size_t> cutStatementExtract(ReportFrame& f, StatementSource source, int variant,
                                               StatementTotals& totals, Amounts& allJournals);

}  // namespace zatrax::reports
