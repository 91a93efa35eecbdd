#include "reports/actual_report.h"
#include "reports/article_body.h"
#include "reports/article_sheet.h"
#include "reports/reports.h"

using zatrax::platform::ru;

namespace zatrax::reports {
namespace {

// The text: the heading, the article blocks; the sum of the article totals returned.
Amounts2 writeText(ReportFrame& f, const TwoColumnSums& sums) {
  f.setPrintSettings("P", 8);
  auto& w = f.out();
  w.down(1, 5);
  w.write(ru("ФАКТИЧЕСКИЕ РАСХОДЫ"));
  f.writeSelectionHeading();
  f.writeColumnHeader96(articleColumnTitle());
  return writeArticleBody<2>(f, sums.totals.sorted(), [&f](const Amounts2& a) { writeTwoAmounts(f, a); }, 96);
}

// The spreadsheet: the same heading and blocks.
void writeSheet(ReportFrame& f, const TwoColumnSums& sums) {
  f.startSheet(ru("ФАКТИЧЕСКИЕ РАСХОДЫ"), sheet::Orientation::Portrait);
  sheet::Row& header = f.sheet.add(sheet::RowKind::Header);
  articleHeader(header);
  twoAmountTitles(header);
  sheetArticleBody<2>(f, sums.totals.sorted(), sheetTwoAmounts);
}

}  // namespace

void PRINT_FACTR(ui::Context& ctx) {
  ReportFrame f(ctx, ru("Фактические расходы"));
  if (!openActualReport(f, SelectionMenus{})) return;
  // The all-journal totals leave the closing entry out whatever is chosen.
  TwoColumnSums sums;
  sums.counting = f.sel.someJournals();
  if (!sumTwoColumnExtract(f, sums, [&f](const FactRecord& r, bool) { return f.sel.factExtract(r, f.period); },
                           [](const FactRecord& r) { return keyOf(r); }))
    return;
  if (auto missing = firstMissing(f.books, sums.totals)) return f.fail(*missing, ReportFrame::WaitOff::AfterMessage);
  const Amounts2 grand = writeText(f, sums);
  writeSheet(f, sums);
  writeTwoColumnTotals(f, grand, sums, 3);
  f.show(Viewer::Txtview);
}

}  // namespace zatrax::reports
