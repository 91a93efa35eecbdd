#pragma once
// The opening steps and the reference check shared by the actual-expenditure reports.
#include <optional>

#include "reports/code_totals.h"
#include "reports/report_frame.h"

namespace zatrax::reports {

/// F1 to F7 with the seven books of the actual-expenditure report (the group book
/// instead of the articles when `byGroups`): books, work files, "Не все справочники
/// заполнены!", placeholders, the period dialog, the menus and the wait message.
/// False when the report ends there.
bool openActualReport(ReportFrame& f, const SelectionMenus& menus, bool byGroups = false);

/// The key of an extract record: article, sub-article, expense, and a tag.
inline CodeKey keyOf(const FactRecord& r, int tag = 0) {
  return CodeKey{CodeKey::code(r.kod()), CodeKey::code(r.podkod()), r.statn(), tag};
}

/// The message for the first key whose article, sub-article or expense (checked in
/// that order) is missing from its book, or nothing when all are present.
template <std::size_t N>
std::optional<Text> firstMissing(const Dictionaries& books, const CodeTotals<N>& totals) {
  for (const auto& e : totals.entries()) {
    if (!entryByCode(books.articles, e.key.kodText())) return articleMissing(e.key.kodText());
    if (!entryByCode(books.subArticles, e.key.podkodText())) return subArticleMissing(e.key.podkodText());
    if (positionByNumber(books.expenses, e.key.statn, 4) < 0) return expenseMissing(e.key.statn);
  }
  return std::nullopt;
}

}  // namespace zatrax::reports
