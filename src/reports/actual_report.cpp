/*
 * Takes a report through its opening steps in a fixed order and returns false at the first one
 * that fails or is refused. The user is asked for the period and the selection only once the book
 * check has passed.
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
  // Book::Kbk is loaded in both cases but stands in neither list checked here.
  const Text message = ru("Не все справочники заполнены!");
  bool ok = byGroups ? f.checkBooks({Book::SubArticles, Book::Expenses, Book::Groups, Book::Sources,
                                     Book::Institutions, Book::Journals},
                                    message)
                     : f.checkBooks({Book::Articles, Book::Sources, Book::Institutions, Book::Journals,
                                     Book::SubArticles, Book::Expenses},
                                    message);
  // The check comes before addPlaceholders(), so it sees the books as they were loaded.
  if (!ok) return false;
  f.addPlaceholders();
  if (!f.askPeriod(standardPeriodDialog())) return false;
  if (!f.chooseSelection(menus)) return false;
  f.showWait();
  return true;
}

}  // namespace zatrax::reports
