/*
 * Reports actual expenses by sub-article, expense group and expense, as printed text and as a
 * spreadsheet filled side by side. One pass over FACT.DB sums the amounts by sub-article and
 * expense, and the codes met are checked against the books before anything is written. STAT.DB
 * then tells which expenses belong to which group, and the sums are placed into cells by group and
 * expense. Each pair of amounts holds the chosen period first and the sum from the start of the
 * year second.
 */
#include <map>
#include <set>

#include "reports/actual_report.h"
#include "reports/article_body.h"
#include "reports/article_sheet.h"
#include "reports/reports.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

using Amounts2 = std::array<Money, 2>;

// The expenses of each (sub-article, group number) pair as STAT.DB lists them.
using GroupExpenses = std::map<std::pair<Text, std::int64_t>, std::set<std::int64_t>>;

GroupExpenses readGroupExpenses(ui::Context& ctx) {
  GroupExpenses out;
  // One reading of STAT.DB serves every sub-article and group.
  Lines rows = ui::READDBF(ctx, ctx.pathDb() / "STAT.DB", [](const RecordView& r, const Table& t) {
    // The fields are joined into one line and cut apart below by position: three characters of
    // sub-article, six of group, and the expense from position 9. These widths and the offsets
    // below must change together.
    return ui::fieldText(r, t, "PODKOD") + ui::fieldNumber(r, t, "GRUP", 6) + ui::fieldNumber(r, t, "STATN", 6);
  });
  for (const auto& row : rows) {
    Text podkod = row.substr(0, 3);
    std::int64_t group = entryNumber(std::string_view(row).substr(3), 6);
    std::int64_t statn = entryNumber(std::string_view(row).substr(9), 6);
    // The set absorbs repeated rows of STAT.DB, so an expense is not added twice to the same
    // group.
    out[{podkod, group}].insert(statn);
  }
  return out;
}

}  // namespace

void PRINT_FACTG(ui::Context& ctx) {
  ReportFrame f(ctx, ru("Фактические расходы (по группам расходов учреждения)"));
  if (!openActualReport(f, SelectionMenus{}, true)) return;
  const Period& p = f.period;
  const Selection& sel = f.sel;
  // Decides both whether the journal sums are gathered during the pass and whether their line is
  // written at the end.
  const bool counting = sel.someJournals();

  // Keyed by sub-article and expense only: the article plays no part here.
  Amounts2 allJournals{};
  CodeTotals<2> totals;
  ReportFrame::ExtractPass pass;
  pass.condition = [&](const FactRecord& r) { return sel.factExtract(r, p); };
  if (counting)
    pass.everyRecord = [&](const FactRecord& r) {
      // These sums have their own test, apart from the extract condition, so they may take in
      // records that the extract leaves out.
      if (!sel.allJournalCounts(r, p.GDR)) return;
      if (p.inPeriod(r.month())) allJournals[0] += r.summa();
      if (p.toDate(r.month())) allJournals[1] += r.summa();
    };
  pass.extracted = [&](const FactRecord& r) {
    // The article is left blank, so records of different articles with the same sub-article and
    // expense fall into one entry.
    auto& a = totals.at(CodeKey{CodeKey::code(""), CodeKey::code(r.podkod()), r.statn(), 0});
    Money s = r.summa();
    if (p.inPeriod(r.month())) a[0] += s;
    // Added without a date test here, so the months it covers are those that pass.condition lets
    // through.
    a[1] += s;
  };
  auto extracted = f.cutExtract("FACT.DB", f.extractFile, pass);
  // No value means the extract was not completed and ends the report; a zero count is a separate
  // case with its own message.
  if (!extracted) return;
  if (*extracted == 0) return f.failNoData();

  // The entries are in the order first met, so the message names the code of the earliest record
  // that fails.
  for (const auto& e : totals.entries()) {
    if (!entryByCode(f.books.subArticles, e.key.podkodText()))
      return f.fail(subArticleMissing(e.key.podkodText()), ReportFrame::WaitOff::AfterMessage);
    // An expense of zero is let through here without an entry in the book.
    if (e.key.statn > 0 && positionByNumber(f.books.expenses, e.key.statn, 4) < 0)
      return f.fail(expenseMissing(e.key.statn), ReportFrame::WaitOff::AfterMessage);
  }

  const GroupExpenses groupExpenses = readGroupExpenses(ctx);
  const Lines& groups = f.books.groups;
  const Lines& expenses = f.books.expenses;

  f.setPrintSettings("P", 8);
  auto& w = f.out();
  w.down(1, 5);
  w.write(ru("ФАКТИЧЕСКИЕ РАСХОДЫ (ПО ГРУППАМ РАСХОДОВ УЧРЕЖДЕНИЯ)"));
  f.writeSelectionHeading();
  f.writeColumnHeader96(
      ru("              Подстатья, группа, расход учреждения             │ Сумма за вы-  │     Сумма"));
  auto cells = [&](const Amounts2& a) { f.writeAmounts({a[0], a[1]}); };

  f.startSheet(ru("ФАКТИЧЕСКИЕ РАСХОДЫ (ПО ГРУППАМ РАСХОДОВ УЧРЕЖДЕНИЯ)"), sheet::Orientation::Portrait);
  f.sheet.add(sheet::RowKind::Header)
      .text(ru("Подстатья"))
      .text(ru("Группа"))
      .text(ru("Расход"))
      .text(ru("Наименование"))
      .text(ru("Сумма за выбранный период"))
      .text(ru("Сумма с начала года"));
  auto sheetCells = [](sheet::Row& r, const Amounts2& a) { r.amountOrBlank(a[0]).amountOrBlank(a[1]); };

  // The article is blank in these keys, so the sort puts equal sub-articles next to each other.
  // The loop below depends on that to take each sub-article as one run from s0 up to s1.
  const auto sorted = totals.sorted();
  Amounts2 grand{};
  std::size_t s0 = 0;
  while (s0 < sorted.size()) {
    std::size_t s1 = s0;
    while (s1 < sorted.size() && sorted[s1].key.podkod == sorted[s0].key.podkod) ++s1;
    const Text code(sorted[s0].key.podkodText());
    // The sub-article's amounts by expense number.
    std::map<std::int64_t, Amounts2> byExpense;
    // Plain assignment is enough, because an expense occurs once within a sub-article's run.
    for (std::size_t i = s0; i < s1; ++i) byExpense[sorted[i].key.statn] = sorted[i].amounts;

    // Cells (group position, expense-list position); a group is found by its number.
    std::vector<std::map<std::size_t, Amounts2>> cell(groups.size());
    std::vector<Amounts2> groupTotal(groups.size());
    Amounts2 subTotal{};
    for (std::size_t g = 0; g < groups.size(); ++g) {
      // The pair must match the key built in readGroupExpenses: the three-character code and the
      // group's number, not its position in the list.
      auto it = groupExpenses.find({code, entryNumber(groups[g], 2)});
      if (it == groupExpenses.end()) continue;
      for (std::int64_t statn : it->second) {
        auto amounts = byExpense.find(statn);
        if (amounts == byExpense.end()) continue;
        int s = positionByNumber(expenses, statn, 4);
        // Must come before the cast below, which would turn -1 into a huge index. An expense of
        // zero can get this far without a book entry.
        if (s < 0) continue;
        addTo(cell[g][static_cast<std::size_t>(s)], amounts->second);
        addTo(groupTotal[g], amounts->second);
        // Cell, group and sub-article take the same amount in the same step, so the totals agree
        // with the cells beneath them.
        addTo(subTotal, amounts->second);
      }
    }
    // A sub-article with nothing placed in its groups leaves no heading and no dash line.
    if (anyPresent(subTotal)) {
      const Text* subEntry = entryByCode(f.books.subArticles, code);
      // The check above has already required an entry; the bare code is a fallback.
      const Text subText = subEntry ? *subEntry : code;
      w.down(1, 1);
      w.write(ru("ПОДСТАТЬЯ: ") + subText);
      const Text subCode = codeCell(code);
      f.sheet.add(sheet::RowKind::Body, 1).text(subCode).skip(2).text(entryName(subEntry, 3));
      int headings = 0;
      for (std::size_t g = 0; g < groups.size(); ++g) {
        if (!anyPresent(groupTotal[g])) continue;
        w.down(2, 1);
        w.write(ru("ГРУППА:    ") + groups[g]);
        const std::int64_t group = entryNumber(groups[g], 2);
        f.sheet.add(sheet::RowKind::Body, 2).text(subCode).whole(group).skip().text(entryName(&groups[g], 2));
        ++headings;
        int lines = 0;
        // The map is ordered by position in the expense list, so lines follow the book's order,
        // not the expense numbers.
        for (const auto& [s, amounts] : cell[g]) {
          if (!anyPresent(amounts)) continue;
          w.down(1, 1);
          w.write(ru("РАСХОД:   ") + expenses[s]);
          cells(amounts);
          sheetCells(f.sheet.add(sheet::RowKind::Body, 3)
                         .text(subCode)
                         .whole(group)
                         .whole(entryNumber(expenses[s], 4))
                         .text(entryName(&expenses[s], 4)),
                     amounts);
          ++lines;
        }
        // With a single line the group total would repeat it, so it is written from two lines on.
        // The count covers lines actually written, not the cells that were skipped.
        if (lines > 1) {
          w.down(1, 1);
          w.write(ru("ИТОГО ГРУППА:    ") + MUPPER(right(groups[g], 45)));
          cells(groupTotal[g]);
          sheetCells(f.sheet.add(sheet::RowKind::Total, 2)
                         .text(subCode)
                         .whole(group)
                         .skip()
                         .text(ru("ИТОГО ГРУППА: ") + MUPPER(right(groups[g], 45))),
                     groupTotal[g]);
        }
      }
      // The same rule one level up: the sub-article total appears when at least two groups were
      // written.
      if (headings > 1) {
        w.down(2, 1);
        w.write(ru("ИТОГО ПОДСТАТЬЯ: ") + MUPPER(right(subText, 45)));
        cells(subTotal);
        sheetCells(f.sheet.add(sheet::RowKind::Total, 1)
                       .text(subCode)
                       .skip(2)
                       .text(ru("ИТОГО ПОДСТАТЬЯ: ") + MUPPER(right(subText, 45))),
                   subTotal);
      }
      f.writeDashes(96);
      // The grand total is built from the sub-article totals, so it takes in just what was placed
      // in groups.
      addTo(grand, subTotal);
    }
    // s1 is at least s0 + 1, since the first entry matches itself, so the loop moves forward.
    s0 = s1;
  }
  w.down(1, 1);
  w.write(ru("ИТОГО"));
  cells(grand);
  f.writeDashes(96);
  // Without counting the sums were not gathered and are still zero, so the line is left out here
  // and in the sheet.
  if (counting) f.writeAllJournalLine({allJournals[0], allJournals[1]}, 96);
  f.writeDateTime();
  sheetCells(f.sheet.add(sheet::RowKind::Total).skip(3).text(ru("ИТОГО")), grand);
  if (counting)
    sheetCells(f.sheet.add(sheet::RowKind::Total).skip(3).text(ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ")), allJournals);
  f.show(Viewer::Txtview);
}

}  // namespace zatrax::reports
