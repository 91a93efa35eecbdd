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

/// Cuts the extract of `source` into `target` and sums it into `totals`; with some
/// journals chosen also the all-journal amounts into `allJournals`. Variant 1 sums no
/// cash or estimate amounts. nullopt when the table cannot be opened (the user was
/// told), else the number of records extracted.
std::optional<std::size_t> cutStatementExtract(ReportFrame& f, StatementSource source,
                                               const std::filesystem::path& target, int variant,
                                               StatementTotals& totals, Amounts& allJournals);

}  // namespace zatrax::reports
