/*
 * Prints actual expenditures by article, sub-article and expense, with a sum for the chosen period
 * and one for the year to date, first as text and then as a sheet. A single pass over FACT.DB
 * fills the totals of the selected records and, when just some journals are chosen, the
 * all-journal sums. The codes are checked against the books before output starts. The text body
 * returns the grand total that the sheet's total row uses, so the text must be written first.
 */
#include "reports/actual_report.h"
#include "reports/article_body.h"
#include "reports/article_sheet.h"
#include "reports/reports.h"

using zatrax::platform::ru;

namespace zatrax::reports {

void PRINT_FACTR(ui::Context& ctx) {
  ReportFrame f(ctx, ru("Фактические расходы"));
  if (!openActualReport(f, SelectionMenus{})) return;
  const Period& p = f.period;
  const Selection& sel = f.sel;

  // F8 and F9 in one pass, the extract summed as it is cut. The all-journal totals
  // leave the closing entry out whatever is chosen.
  const bool counting = sel.someJournals();
  std::array<Money, 2> allJournals{};
  CodeTotals<2> totals;
  ReportFrame::ExtractPass pass;
  pass.condition = [&](const FactRecord& r) { return sel.factExtract(r, p); };
  if (counting)
    pass.everyRecord = [&](const FactRecord& r) {
      // Runs before the condition is tested, so records of journals that were not chosen are
      // counted here too.
      if (!sel.allJournalCounts(r, p.GDR)) return;
      if (p.inPeriod(r.month())) allJournals[0] += r.summa();
      if (p.toDate(r.month())) allJournals[1] += r.summa();
    };
  pass.extracted = [&](const FactRecord& r) {
    auto& a = totals.at(keyOf(r));
    Money s = r.summa();
    if (p.inPeriod(r.month())) a[0] += s;
    // No month test is needed: factExtract has already required toDate. With a period of April to
    // June, a February record adds to a[1] alone, a May record to both.
    a[1] += s;
  };
  auto extracted = f.cutExtract("FACT.DB", f.extractFile, pass);
  if (!extracted) return;
  if (*extracted == 0) return f.failNoData();
  if (auto missing = firstMissing(f.books, totals)) return f.fail(*missing, ReportFrame::WaitOff::AfterMessage);

  f.setPrintSettings("P", 8);
  auto& w = f.out();
  w.down(1, 5);
  w.write(ru("ФАКТИЧЕСКИЕ РАСХОДЫ"));
  f.writeSelectionHeading();
  f.writeColumnHeader96(
      ru("              Статья, подстатья, расход учреждения             │ Сумма за вы-  │     Сумма"));
  auto cells = [&](const std::array<Money, 2>& a) { f.writeAmounts({a[0], a[1]}); };
  auto grand = writeArticleBody<2>(f, totals.sorted(), cells, 96);
  w.down(1, 1);
  w.write(ru("ИТОГО"));
  cells(grand);
  f.writeDashes(96);
  if (counting) f.writeAllJournalLine({allJournals[0], allJournals[1]}, 96);
  f.writeDateTime();

  f.startSheet(ru("ФАКТИЧЕСКИЕ РАСХОДЫ"), sheet::Orientation::Portrait);
  sheet::Row& header = f.sheet.add(sheet::RowKind::Header);
  articleHeader(header);
  header.text(ru("Сумма за выбранный период")).text(ru("Сумма с начала года"));
  auto sheetCells = [](sheet::Row& r, const std::array<Money, 2>& a) { r.amountOrBlank(a[0]).amountOrBlank(a[1]); };
  sheetArticleBody<2>(f, totals.sorted(), sheetCells);
  sheetCells(f.sheet.add(sheet::RowKind::Total).skip(3).text(ru("ИТОГО")), grand);
  if (counting)
    sheetCells(f.sheet.add(sheet::RowKind::Total).skip(3).text(ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ")), allJournals);
  f.show(Viewer::Txtview);
}

}  // namespace zatrax::reports
