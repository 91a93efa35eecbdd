#include "reports/actual_report.h"
#include "reports/article_body.h"
#include "reports/article_sheet.h"
#include "reports/reports.h"

using namespace zatrax::platform;

namespace zatrax::reports {
void PRINT_FACTRMO(ui::Context& ctx) {
  ReportFrame f(ctx, ru("ФР с разбивкой по журналам операций"));
  SelectionMenus menus;
  menus.journals = MenuRule::Never;
  if (!openActualReport(f, menus)) return;
  const Period& p = f.period;
  const Selection& sel = f.sel;

  // A journal's records carry the position of the first list entry of that name; a
  // record of a journal missing from the list is checked but in no section.
  const Lines& journals = f.books.journals;
  std::vector<Text> names;
  for (const auto& j : journals) names.push_back(trimRight(j));
  auto tagOf = [&](std::string_view mo) {
    Text m = trimRight(mo);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == m) return static_cast<int>(i);
    return -1;
  };

  // Every journal gets a section, so the all-journal totals are always reckoned; the
  // closing entry is never in the extract.
  std::array<Money, 2> allJournals{};
  CodeTotals<2> totals;
  Text lastMo;
  int lastTag = -1;
  ReportFrame::ExtractPass pass;
  pass.condition = [&](const FactRecord& r) {
    return sel.common(r, p.GDR) && p.toDate(r.month()) && !r.closingEntry();
  };
  pass.everyRecord = [&](const FactRecord& r) {
    if (!sel.allJournalCounts(r, p.GDR)) return;
    if (p.inPeriod(r.month())) allJournals[0] += r.summa();
    if (p.toDate(r.month())) allJournals[1] += r.summa();
  };
  pass.extracted = [&](const FactRecord& r) {
    // The table is sorted by journal within a month, so the journal changes seldom.
    if (r.mo() != lastMo) {
      lastMo = Text(r.mo());
      lastTag = tagOf(lastMo);
    }
    auto& a = totals.at(keyOf(r, lastTag));
    Money s = r.summa();
    if (p.inPeriod(r.month())) a[0] += s;
    a[1] += s;
  };
  auto extracted = f.cutExtract("FACT.DB", f.extractFile, pass);
  if (!extracted) return;
  if (*extracted == 0) return f.failNoData();

  f.setPrintSettings("P", 8);
  if (auto missing = firstMissing(f.books, totals)) return f.fail(*missing, ReportFrame::WaitOff::BeforeMessage);

  auto& w = f.out();
  auto cells = [&](const std::array<Money, 2>& a) { f.writeAmounts({a[0], a[1]}); };
  const auto sorted = totals.sorted();

  // One worksheet: the journal in a column of its own, a section per journal.
  f.startSheet(ru("ФАКТИЧЕСКИЕ РАСХОДЫ (С РАЗБИВКОЙ ПО ЖУРНАЛАМ ОПЕРАЦИЙ)"), sheet::Orientation::Portrait);
  sheet::Row& header = f.sheet.add(sheet::RowKind::Header).text(ru("Журнал операций"));
  articleHeader(header);
  header.text(ru("Сумма за выбранный период")).text(ru("Сумма с начала года"));
  auto sheetCells = [](sheet::Row& r, const std::array<Money, 2>& a) { r.amountOrBlank(a[0]).amountOrBlank(a[1]); };

  for (std::size_t j = 0; j < journals.size(); ++j) {
    const int tag = tagOf(journals[j]);
    std::vector<CodeTotals<2>::Entry> section;
    Money sum;
    for (const auto& e : sorted)
      if (e.key.tag == tag) {
        section.push_back(e);
        sum += e.amounts[1];
      }
    if (sum.isZero()) continue;
    w.down(2, 5);
    w.write(ru("ФАКТИЧЕСКИЕ РАСХОДЫ (С РАЗБИВКОЙ ПО ЖУРНАЛАМ ОПЕРАЦИЙ)"));
    ReportFrame::HeadingOptions heading;
    heading.journal = journals[j];
    f.writeSelectionHeading(heading);
    f.writeColumnHeader96(
        ru("              Статья, подстатья, расход учреждения             │ Сумма за вы-  │     Сумма"));
    auto grand = writeArticleBody<2>(f, section, cells, 96);
    w.down(1, 1);
    w.write(ru("ИТОГО"));
    cells(grand);
    f.writeDashes(96);

    const Text journal = trimRight(journals[j]);
    auto journalCell = [&journal](sheet::Row& r) { r.text(journal); };
    f.sheet.add(sheet::RowKind::Body, 1).text(journal).skip(3).text(ru("ЖУРНАЛ ОПЕРАЦИЙ: ") + MUPPER(journal));
    sheetArticleBody<2>(f, section, sheetCells, 2, journalCell);
    sheetCells(f.sheet.add(sheet::RowKind::Total, 1).text(journal).skip(3).text(ru("ИТОГО")), grand);
  }
  f.writeAllJournalLine({allJournals[0], allJournals[1]}, 96);
  sheetCells(f.sheet.add(sheet::RowKind::Total).skip(4).text(ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ")), allJournals);
  f.writeDateTime();
  f.show(Viewer::Txtview);
}

}  // namespace zatrax::reports
