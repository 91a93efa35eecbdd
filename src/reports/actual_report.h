#pragma once
// The opening steps, the extract pass, the reference check and the amount columns
// shared by the actual-expenditure reports.
#include <array>
#include <optional>

#include "reports/code_totals.h"
#include "reports/report_frame.h"
#include "sheet/sheet.h"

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

/// The two amount columns of most of these reports: the chosen period, the year to date.
using Amounts2 = std::array<Money, 2>;

/// Adds `r` to the period column when its month is in the period, and to the year to
/// date always (the extract holds no later month).
inline void addPeriodAndToDate(Amounts2& a, const FactRecord& r, const Period& p) {
  const Money s = r.summa();
  if (p.inPeriod(r.month())) a[0] += s;
  a[1] += s;
}

/// What the extract pass of a two-column report sums.
struct TwoColumnSums {
  CodeTotals<2> totals;     ///< per key of the extract's records
  Amounts2 allJournals{};   ///< "ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ", when `counting`
  bool counting = false;    ///< set by the report before the pass
  /// Adds the sums of a later run of the same pass.
  void add(const TwoColumnSums& later) {
    totals.add(later.totals);
    for (std::size_t i = 0; i < allJournals.size(); ++i) allJournals[i] += later.allJournals[i];
  }
};

/// F8 and F9 of a two-column report in one pass over FACT.DB: the records
/// `condition(record, counted)` takes go into the extract and are summed under
/// `keyOf(record)`; with sums.counting, every record of the year but the closing entry
/// is summed for all journals, and `counted` tells the condition whether the record was
/// (without counting it is false). The runs of the pass each use copies of the two. False
/// when the report ends here (the source could not be read, or "Данные отсутствуют!").
template <class Condition, class KeyOf>
bool sumTwoColumnExtract(ReportFrame& f, TwoColumnSums& sums, Condition condition, KeyOf keyOf) {
  struct Part {
    const Period* p;
    const Selection* sel;
    Condition condition;
    KeyOf keyOf;
    TwoColumnSums sums;
    bool take(const FactRecord& r) {
      bool counted = false;
      if (sums.counting) {
        counted = sel->allJournalCounts(r, p->GDR);
        if (counted) {
          const std::int64_t month = r.month();
          const bool inPeriod = p->inPeriod(month), toDate = p->toDate(month);
          if (inPeriod || toDate) {
            const Money s = r.summa();
            if (inPeriod) sums.allJournals[0] += s;
            if (toDate) sums.allJournals[1] += s;
          }
        }
      }
      if (!condition(r, counted)) return false;
      addPeriodAndToDate(sums.totals.at(keyOf(r)), r, *p);
      return true;
    }
  };
  std::vector<Part> parts;
  TwoColumnSums empty;
  empty.counting = sums.counting;
  if (!f.passFactInParts(parts, [&] { return Part{&f.period, &f.sel, condition, keyOf, empty}; })) return false;
  for (const Part& part : parts) sums.add(part.sums);
  return true;
}

/// A two-column line's amounts in the text (from column 64) and in the spreadsheet
/// (blank for zero).
inline void writeTwoAmounts(ReportFrame& f, const Amounts2& a) { f.writeAmounts({a[0], a[1]}); }
inline void sheetTwoAmounts(sheet::Row& r, const Amounts2& a) { r.amountOrBlank(a[0]).amountOrBlank(a[1]); }

/// The first title line of the 96-column article reports.
Text articleColumnTitle();
/// The two amount titles of a two-column report's spreadsheet header.
void twoAmountTitles(sheet::Row& header);
/// The closing lines of a two-column report, text and spreadsheet: "ИТОГО" with
/// `grand` and, when counting, "ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ" (after `skip` empty cells in
/// the spreadsheet), then the date and time.
void writeTwoColumnTotals(ReportFrame& f, const Amounts2& grand, const TwoColumnSums& sums, int skip);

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
