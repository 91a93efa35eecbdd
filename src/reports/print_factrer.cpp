/*
 * Reports expenditures by article together with the closing entry, which appears as the opening
 * balance, and a closing balance computed from it. One pass over FACT.DB fills the totals per code
 * and, when some journals are chosen, the all-journal sums; the slots Opening, PeriodSum and
 * ToDate index both. The codes are then looked up in the books, and a missing one ends the report
 * before printing. Text and sheet draw on the same totals, and the sheet takes its grand total
 * from the text body.
 */
#include "reports/actual_report.h"
#include "reports/article_body.h"
#include "reports/article_sheet.h"
#include "reports/reports.h"

using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

// Amount slots of a key: opening balance, period, year to date.
enum { Opening, PeriodSum, ToDate };
using Amounts3 = std::array<Money, 3>;

// A 15-character title cell: left-aligned, the last one without trailing blanks.
Text headerLine(const Text& first, const std::array<const char*, 4>& titles) {
  // The article column takes 63 characters and each further cell a bar plus 15, so the bars stand
  // at offsets 63, 79, 95 and 111 and the line ends within the 128 dashes.
  Text line = padRight(first, 63);
  for (std::size_t i = 0; i < titles.size(); ++i) {
    line += ru("│");
    line += i + 1 < titles.size() ? padRight(ru(titles[i]), 15) : ru(titles[i]);
  }
  return line;
}

void writeColumnHeader128(LineWriter& w) {
  w.newLine("");
  w.newLine(dashes(128));
  w.newLine(headerLine(blanks(14) + ru("Статья, подстатья, расход учреждения"),
                       {"Остаток на на-", " Сумма за вы-", "     Сумма", "Остаток на ко-"}));
  w.newLine(headerLine(Text(), {"   чало года", "бранный период", " с начала года", "  нец периода"}));
  w.newLine(dashes(128));
  w.newLine(headerLine(blanks(31) + "1", {"       2", "       3", "       4", "       5"}));
  w.newLine(dashes(128));
}

}  // namespace

void PRINT_FACTRER(ui::Context& ctx) {
  ReportFrame f(ctx, ru("ФР (с учетом заключительной записи)"));
  if (!openActualReport(f, SelectionMenus{})) return;
  const Period& p = f.period;
  const Selection& sel = f.sel;
  const bool counting = sel.someJournals();

  // The closing entry is the balance at the start of the year: in the all-journal sums
  // up to the last month, in the extract always (chosen journals or not).
  Amounts3 allJournals{};
  CodeTotals<3> totals;
  ReportFrame::ExtractPass pass;
  pass.condition = [&](const FactRecord& r) {
    if (!sel.common(r, p.GDR) || !p.toDate(r.month())) return false;
    return !counting || r.closingEntry() || sel.journalChosen(r.mo());
  };
  if (counting)
    pass.everyRecord = [&](const FactRecord& r) {
      if (!sel.common(r, p.GDR)) return;
      // The closing entry goes to the opening slot and returns, which keeps it out of the period
      // and year sums.
      if (r.closingEntry()) {
        if (p.toDate(r.month())) allJournals[Opening] += r.summa();
        return;
      }
      if (p.inPeriod(r.month())) allJournals[PeriodSum] += r.summa();
      if (p.toDate(r.month())) allJournals[ToDate] += r.summa();
    };
  pass.extracted = [&](const FactRecord& r) {
    // The entry is taken before the closing-entry test so that a code met in closing entries alone
    // still joins the totals and the check below.
    auto& a = totals.at(keyOf(r));
    Money s = r.summa();
    if (r.closingEntry()) {
      // With some journals chosen a closing entry is checked but adds nothing.
      if (!counting) a[Opening] += s;
      return;
    }
    a[ToDate] += s;
    // The period is part of the year to date: for April to June, 50 in May adds to both slots, 20
    // in February to ToDate alone.
    if (p.inPeriod(r.month())) a[PeriodSum] += s;
  };
  auto extracted = f.cutExtract("FACT.DB", f.extractFile, pass);
  if (!extracted) return;
  if (*extracted == 0) return f.failNoData();

  // The reference check, with this report's own messages and reactions.
  for (const auto& e : totals.entries()) {
    if (!entryByCode(f.books.articles, e.key.kodText())) {
      // The cleanup is spelled out because f.fail would show the message through ERRORBOX; the
      // wait notice is taken down last.
      ctx.ui.WIND_(articleMissing(e.key.kodText()));
      ctx.ui.WARNING();
      ctx.ui.KEY();
      ctx.db.closeAll();
      f.deleteWorkFiles();
      f.hideWait();
      return;
    }
    if (!entryByCode(f.books.subArticles, e.key.podkodText()))
      return f.fail(ru("Подстатьи ") + trim(e.key.podkodText()) + ru(" отсутствует в справочнике \"Подстатьи\"!"));
    if (positionByNumber(f.books.expenses, e.key.statn, 4) < 0) return f.fail(expenseMissing(e.key.statn));
  }

  f.setPrintSettings("L", 8);
  auto& w = f.out();
  w.down(1, 5);
  w.write(ru("ФАКТИЧЕСКИЕ РАСХОДЫ С УЧЕТОМ ЗАКЛЮЧИТЕЛЬНОЙ ЗАПИСИ"));
  ReportFrame::HeadingOptions heading;
  heading.furtherSourceColumn = 17;
  f.writeSelectionHeading(heading);
  writeColumnHeader128(w);
  auto cells = [&](const Amounts3& a) {
    // The closing balance is opening plus year to date; the period is left out because ToDate
    // already holds it. Opening 100, period 30 and to date 70 give 170.
    f.writeAmounts({a[Opening], a[PeriodSum], a[ToDate], a[Opening] + a[ToDate]});
  };
  auto grand = writeArticleBody<3>(f, totals.sorted(), cells, 128);
  w.down(1, 1);
  w.write(ru("ИТОГО"));
  cells(grand);
  f.writeDashes(128);
  if (counting) f.writeAllJournalLine({allJournals[Opening], allJournals[PeriodSum], allJournals[ToDate],
                                       allJournals[Opening] + allJournals[ToDate]},
                                      128);
  f.writeDateTime();

  f.startSheet(ru("ФАКТИЧЕСКИЕ РАСХОДЫ С УЧЕТОМ ЗАКЛЮЧИТЕЛЬНОЙ ЗАПИСИ"), sheet::Orientation::Landscape, heading);
  sheet::Row& header = f.sheet.add(sheet::RowKind::Header);
  articleHeader(header);
  header.text(ru("Остаток на начало года"))
      .text(ru("Сумма за выбранный период"))
      .text(ru("Сумма с начала года"))
      .text(ru("Остаток на конец периода"));
  auto sheetCells = [](sheet::Row& r, const Amounts3& a) {
    r.amountOrBlank(a[Opening]).amountOrBlank(a[PeriodSum]).amountOrBlank(a[ToDate]).amountOrBlank(a[Opening] + a[ToDate]);
  };
  sheetArticleBody<3>(f, totals.sorted(), sheetCells);
  sheetCells(f.sheet.add(sheet::RowKind::Total).skip(3).text(ru("ИТОГО")), grand);
  if (counting)
    sheetCells(f.sheet.add(sheet::RowKind::Total).skip(3).text(ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ")), allJournals);
  f.show(Viewer::Editor);
}

}  // namespace zatrax::reports
