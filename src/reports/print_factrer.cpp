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

// The extract's sums per key and, with some journals chosen, for all journals.
struct Sums {
  CodeTotals<3> totals;
  Amounts3 allJournals{};
  bool counting = false;
};

// One run's share of the pass. The closing entry is the balance at the start of the
// year: in the all-journal sums up to the last month, in the extract always (chosen
// journals or not).
struct SumsPart {
  const Period* p;
  const Selection* sel;
  Sums sums;
  bool take(const FactRecord& r) {
    countAllJournals(r);
    if (!sel->common(r, p->GDR) || !p->toDate(r.month())) return false;
    if (sums.counting && !r.closingEntry() && !sel->journalChosen(r.mo())) return false;
    auto& a = sums.totals.at(keyOf(r));
    Money s = r.summa();
    if (r.closingEntry()) {
      // With some journals chosen a closing entry is checked but adds nothing.
      if (!sums.counting) a[Opening] += s;
      return true;
    }
    a[ToDate] += s;
    if (p->inPeriod(r.month())) a[PeriodSum] += s;
    return true;
  }
  void countAllJournals(const FactRecord& r) {
    if (!sums.counting || !sel->common(r, p->GDR)) return;
    if (r.closingEntry()) {
      if (p->toDate(r.month())) sums.allJournals[Opening] += r.summa();
      return;
    }
    if (p->inPeriod(r.month())) sums.allJournals[PeriodSum] += r.summa();
    if (p->toDate(r.month())) sums.allJournals[ToDate] += r.summa();
  }
};

bool sumExtract(ReportFrame& f, Sums& sums) {
  sums.counting = f.sel.someJournals();
  std::vector<SumsPart> parts;
  if (!f.passFactInParts(parts, [&] { return SumsPart{&f.period, &f.sel, Sums{{}, {}, sums.counting}}; })) return false;
  for (const SumsPart& part : parts) {
    sums.totals.add(part.sums.totals);
    for (std::size_t i = 0; i < sums.allJournals.size(); ++i) sums.allJournals[i] += part.sums.allJournals[i];
  }
  return true;
}

// The reference check, with this report's own messages and reactions.
bool checkCodes(ReportFrame& f, const Sums& sums) {
  ui::Context& ctx = f.ctx;
  for (const auto& e : sums.totals.entries()) {
    if (!entryByCode(f.books.articles, e.key.kodText())) {
      ctx.ui.WIND_(articleMissing(e.key.kodText()));
      ctx.ui.WARNING();
      ctx.ui.KEY();
      ctx.db.closeAll();
      f.deleteWorkFiles();
      f.hideWait();
      return false;
    }
    if (!entryByCode(f.books.subArticles, e.key.podkodText())) {
      f.fail(ru("Подстатьи ") + trim(e.key.podkodText()) + ru(" отсутствует в справочнике \"Подстатьи\"!"));
      return false;
    }
    if (positionByNumber(f.books.expenses, e.key.statn, 4) < 0) {
      f.fail(expenseMissing(e.key.statn));
      return false;
    }
  }
  return true;
}

const char* const kTitle = "ФАКТИЧЕСКИЕ РАСХОДЫ С УЧЕТОМ ЗАКЛЮЧИТЕЛЬНОЙ ЗАПИСИ";

ReportFrame::HeadingOptions headingOptions() {
  ReportFrame::HeadingOptions heading;
  heading.furtherSourceColumn = 17;
  return heading;
}

// A line's four amounts: the balance at the end is reckoned, not summed.
void writeAmounts4(ReportFrame& f, const Amounts3& a) {
  f.writeAmounts({a[Opening], a[PeriodSum], a[ToDate], a[Opening] + a[ToDate]});
}

void sheetAmounts4(sheet::Row& r, const Amounts3& a) {
  r.amountOrBlank(a[Opening]).amountOrBlank(a[PeriodSum]).amountOrBlank(a[ToDate]).amountOrBlank(a[Opening] + a[ToDate]);
}

// The text: heading, article blocks, totals, date and time.
Amounts3 writeText(ReportFrame& f, const Sums& sums) {
  f.setPrintSettings("L", 8);
  auto& w = f.out();
  w.down(1, 5);
  w.write(ru(kTitle));
  f.writeSelectionHeading(headingOptions());
  writeColumnHeader128(w);
  const Amounts3 grand =
      writeArticleBody<3>(f, sums.totals.sorted(), [&f](const Amounts3& a) { writeAmounts4(f, a); }, 128);
  const Amounts3& all = sums.allJournals;
  f.writeGrandTotal({grand[Opening], grand[PeriodSum], grand[ToDate], grand[Opening] + grand[ToDate]}, 128);
  if (sums.counting)
    f.writeAllJournalLine({all[Opening], all[PeriodSum], all[ToDate], all[Opening] + all[ToDate]}, 128);
  f.writeDateTime();
  return grand;
}

// The spreadsheet: the same heading, blocks and totals.
void writeSheet(ReportFrame& f, const Sums& sums, const Amounts3& grand) {
  f.startSheet(ru(kTitle), sheet::Orientation::Landscape, headingOptions());
  sheet::Row& header = f.sheet.add(sheet::RowKind::Header);
  articleHeader(header);
  header.text(ru("Остаток на начало года"))
      .text(ru("Сумма за выбранный период"))
      .text(ru("Сумма с начала года"))
      .text(ru("Остаток на конец периода"));
  sheetArticleBody<3>(f, sums.totals.sorted(), sheetAmounts4);
  sheetAmounts4(f.addTotalRow(3, ru("ИТОГО")), grand);
  if (sums.counting) sheetAmounts4(f.addTotalRow(3, ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ")), sums.allJournals);
}

}  // namespace

void PRINT_FACTRER(ui::Context& ctx) {
  ReportFrame f(ctx, ru("ФР (с учетом заключительной записи)"));
  if (!openActualReport(f, SelectionMenus{})) return;
  Sums sums;
  if (!sumExtract(f, sums)) return;
  if (!checkCodes(f, sums)) return;
  const Amounts3 grand = writeText(f, sums);
  writeSheet(f, sums, grand);
  f.show(Viewer::Editor);
}

}  // namespace zatrax::reports
