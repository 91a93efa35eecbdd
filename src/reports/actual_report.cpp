/*
 * Holds what the actual-expenditure reports share at their start and end. openActualReport
 * prepares the caller's ReportFrame before the extract pass, and its false tells the caller to
 * stop. writeTwoColumnTotals comes after the report's lines and takes the sums that pass made.
 */
#include "reports/actual_report.h"

using zatrax::platform::ru;

namespace zatrax::reports {

bool openActualReport(ReportFrame& f, const SelectionMenus& menus, bool byGroups) {
  if (byGroups) {
    f.loadBooks({Book::Kbk, Book::SubArticles, Book::Groups, Book::Expenses, Book::Sources, Book::Institutions,
                 Book::Journals});
  } else {
    f.loadBooks({Book::Articles, Book::SubArticles, Book::Kbk, Book::Expenses, Book::Sources, Book::Institutions,
                 Book::Journals});
  }
  f.nameWorkFiles();
  const Text message = ru("Не все справочники заполнены!");
  // Kbk is loaded above but is not among the books checked here, in either variant.
  bool ok = byGroups ? f.checkBooks({Book::SubArticles, Book::Expenses, Book::Groups, Book::Sources,
                                     Book::Institutions, Book::Journals},
                                    message)
                     : f.checkBooks({Book::Articles, Book::Sources, Book::Institutions, Book::Journals,
                                     Book::SubArticles, Book::Expenses},
                                    message);
  if (!ok) return false;
  // Comes after the check, which has to see the books as they were loaded.
  f.addPlaceholders();
  if (!f.askPeriod(standardPeriodDialog())) return false;
  if (!f.chooseSelection(menus)) return false;
  f.showWait();
  return true;
}

Text articleColumnTitle() {
  return ru("              Статья, подстатья, расход учреждения             │ Сумма за вы-  │     Сумма");
}

void twoAmountTitles(sheet::Row& header) {
  // The order must match the amounts: index 0 is the period, index 1 the year to date.
  header.text(ru("Сумма за выбранный период")).text(ru("Сумма с начала года"));
}

void writeTwoColumnTotals(ReportFrame& f, const Amounts2& grand, const TwoColumnSums& sums, int skip) {
  f.writeGrandTotal({grand[0], grand[1]}, 96);
  // Without counting, the pass leaves these sums at zero, so the line is left out.
  if (sums.counting) f.writeAllJournalLine({sums.allJournals[0], sums.allJournals[1]}, 96);
  f.writeDateTime();
  sheetTwoAmounts(f.addTotalRow(skip, ru("ИТОГО")), grand);
  if (sums.counting) sheetTwoAmounts(f.addTotalRow(skip, ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ")), sums.allJournals);
}

}  // namespace zatrax::reports
