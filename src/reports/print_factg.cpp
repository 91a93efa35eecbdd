/*
 * Prints actual expenses as a text and a spreadsheet, nested by sub-article, group and expense.
 * PRINT_FACTG first sums the records by sub-article and expense, with no group in the key; the
 * groups come afterwards from STAT.DB, which tells which expenses belong to which group of a
 * sub-article. groupSubArticle joins the two, and the write functions put the result into both
 * outputs through the shared ReportFrame. The codes are checked before anything is written,
 * because the later steps look up names and positions in the same books.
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

// The expenses of each (sub-article, group number) pair as STAT.DB lists them.
using GroupExpenses = std::map<std::pair<Text, std::int64_t>, std::set<std::int64_t>>;

GroupExpenses readGroupExpenses(ui::Context& ctx) {
  GroupExpenses out;
  // One reading of STAT.DB serves every sub-article and group.
  Lines rows = ui::READDBF(ctx, ctx.pathDb() / "STAT.DB", [](const RecordView& r, const Table& t) {
    return ui::fieldText(r, t, "PODKOD") + ui::fieldNumber(r, t, "GRUP", 6) + ui::fieldNumber(r, t, "STATN", 6);
  });
  for (const auto& row : rows) {
    // The row is cut at fixed positions: characters 0 to 2 hold the sub-article, 3 to 8 the group,
    // 9 to 14 the expense. The offsets depend on the field widths in the lambda above, so the two
    // must change together.
    Text podkod = row.substr(0, 3);
    std::int64_t group = entryNumber(std::string_view(row).substr(3), 6);
    std::int64_t statn = entryNumber(std::string_view(row).substr(9), 6);
    // Repeated rows collapse in the set, so an expense is added once to a group however often
    // STAT.DB lists it there.
    out[{podkod, group}].insert(statn);
  }
  return out;
}

// Keyed by sub-article and expense only: the article plays no part here.
CodeKey subArticleKey(const FactRecord& r) { return CodeKey{CodeKey::code(""), CodeKey::code(r.podkod()), r.statn(), 0}; }

// F10 with this report's books: the sub-article, then the expense of each key.
bool checkCodes(ReportFrame& f, const TwoColumnSums& sums) {
  for (const auto& e : sums.totals.entries()) {
    if (!entryByCode(f.books.subArticles, e.key.podkodText())) {
      f.fail(subArticleMissing(e.key.podkodText()), ReportFrame::WaitOff::AfterMessage);
      return false;
    }
    // A key with expense number 0 is not looked up and does not stop the report; only positive
    // numbers must be in the book.
    if (e.key.statn > 0 && positionByNumber(f.books.expenses, e.key.statn, 4) < 0) {
      f.fail(expenseMissing(e.key.statn), ReportFrame::WaitOff::AfterMessage);
      return false;
    }
  }
  return true;
}

void writeHeading(ReportFrame& f) {
  const Text title = ru("ФАКТИЧЕСКИЕ РАСХОДЫ (ПО ГРУППАМ РАСХОДОВ УЧРЕЖДЕНИЯ)");
  f.setPrintSettings("P", 8);
  auto& w = f.out();
  w.down(1, 5);
  w.write(title);
  f.writeSelectionHeading();
  f.writeColumnHeader96(
      ru("              Подстатья, группа, расход учреждения             │ Сумма за вы-  │     Сумма"));

  f.startSheet(title, sheet::Orientation::Portrait);
  // Four label cells stand before the two amounts; the rows below fill or skip the same four, so
  // that names and amounts stay under their titles.
  sheet::Row& header =
      f.sheet.add(sheet::RowKind::Header).text(ru("Подстатья")).text(ru("Группа")).text(ru("Расход")).text(ru("Наименование"));
  twoAmountTitles(header);
}

// One sub-article's amounts laid out by the groups of GRUP.DB: a cell per (group
// position, expense-list position), a group found by its number.
struct GroupedSubArticle {
  std::vector<std::map<std::size_t, Amounts2>> cells;
  std::vector<Amounts2> groupTotals;
  Amounts2 total{};
};

// Walks the groups' expense lists, not the amounts. With 100 on expense 5 and 40 on expense 7, and
// one group listing 5 and 9, the cell of 5 gets 100, 9 is passed over for want of amounts, 7 is
// never visited, and the total is 100.
GroupedSubArticle groupSubArticle(const ReportFrame& f, const GroupExpenses& groupExpenses, const Text& code,
                                  const std::map<std::int64_t, Amounts2>& byExpense) {
  const Lines& groups = f.books.groups;
  GroupedSubArticle out;
  out.cells.resize(groups.size());
  out.groupTotals.resize(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    auto it = groupExpenses.find({code, entryNumber(groups[g], 2)});
    if (it == groupExpenses.end()) continue;
    for (std::int64_t statn : it->second) {
      auto amounts = byExpense.find(statn);
      if (amounts == byExpense.end()) continue;
      // checkCodes lets number 0 through, so the position can still be negative here and must be
      // tested before it becomes an index.
      int s = positionByNumber(f.books.expenses, statn, 4);
      if (s < 0) continue;
      addTo(out.cells[g][static_cast<std::size_t>(s)], amounts->second);
      addTo(out.groupTotals[g], amounts->second);
      addTo(out.total, amounts->second);
    }
  }
  return out;
}

// A group's heading, its expense lines and, after more than one, its total.
void writeGroup(ReportFrame& f, const Text& subCode, const Text& groupEntry, const std::map<std::size_t, Amounts2>& cells,
                const Amounts2& groupTotal) {
  const Lines& expenses = f.books.expenses;
  auto& w = f.out();
  w.down(2, 1);
  w.write(ru("ГРУППА:    ") + groupEntry);
  const std::int64_t group = entryNumber(groupEntry, 2);
  f.sheet.add(sheet::RowKind::Body, 2).text(subCode).whole(group).skip().text(entryName(&groupEntry, 2));
  int lines = 0;
  // The map is ordered by position in the expense book, so the lines follow the book and not the
  // order of STAT.DB.
  for (const auto& [s, amounts] : cells) {
    if (!anyPresent(amounts)) continue;
    w.down(1, 1);
    w.write(ru("РАСХОД:   ") + expenses[s]);
    writeTwoAmounts(f, amounts);
    sheetTwoAmounts(f.sheet.add(sheet::RowKind::Body, 3)
                        .text(subCode)
                        .whole(group)
                        .whole(entryNumber(expenses[s], 4))
                        .text(entryName(&expenses[s], 4)),
                    amounts);
    ++lines;
  }
  // After a single line a total would only repeat it.
  if (lines > 1) {
    const Text label = ru("ИТОГО ГРУППА: ") + MUPPER(right(groupEntry, 45));
    w.down(1, 1);
    w.write(ru("ИТОГО ГРУППА:    ") + MUPPER(right(groupEntry, 45)));
    writeTwoAmounts(f, groupTotal);
    sheetTwoAmounts(f.sheet.add(sheet::RowKind::Total, 2).text(subCode).whole(group).skip().text(label), groupTotal);
  }
}

// A sub-article's heading, its groups and, after more than one, its total.
void writeSubArticle(ReportFrame& f, const Text& code, const GroupedSubArticle& grouped) {
  const Lines& groups = f.books.groups;
  auto& w = f.out();
  const Text* subEntry = entryByCode(f.books.subArticles, code);
  const Text subText = subEntry ? *subEntry : code;
  w.down(1, 1);
  w.write(ru("ПОДСТАТЬЯ: ") + subText);
  const Text subCode = codeCell(code);
  f.sheet.add(sheet::RowKind::Body, 1).text(subCode).skip(2).text(entryName(subEntry, 3));
  int headings = 0;
  // The grouped vectors share their index with the group book, so position g means the same group
  // in all three.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!anyPresent(grouped.groupTotals[g])) continue;
    writeGroup(f, subCode, groups[g], grouped.cells[g], grouped.groupTotals[g]);
    ++headings;
  }
  if (headings > 1) {
    const Text label = ru("ИТОГО ПОДСТАТЬЯ: ") + MUPPER(right(subText, 45));
    w.down(2, 1);
    w.write(label);
    writeTwoAmounts(f, grouped.total);
    sheetTwoAmounts(f.sheet.add(sheet::RowKind::Total, 1).text(subCode).skip(2).text(label), grouped.total);
  }
  f.writeDashes(96);
}

// The body: the sub-articles in code order; the sum of their totals returned.
Amounts2 writeBody(ReportFrame& f, const TwoColumnSums& sums, const GroupExpenses& groupExpenses) {
  const auto sorted = sums.totals.sorted();
  Amounts2 grand{};
  // Each turn takes one run of equal sub-articles, from s0 up to but not including s1. Keys 221/1,
  // 221/4, 226/2 give the runs 0 to 2 and 2 to 3. This relies on the sorted order keeping a
  // sub-article's keys together.
  for (std::size_t s0 = 0, s1 = 0; s0 < sorted.size(); s0 = s1) {
    while (s1 < sorted.size() && sorted[s1].key.podkod == sorted[s0].key.podkod) ++s1;
    const Text code(sorted[s0].key.podkodText());
    std::map<std::int64_t, Amounts2> byExpense;
    // Plain assignment is enough: the article is blank in these keys, so an expense number occurs
    // once within a sub-article.
    for (std::size_t i = s0; i < s1; ++i) byExpense[sorted[i].key.statn] = sorted[i].amounts;
    const GroupedSubArticle grouped = groupSubArticle(f, groupExpenses, code, byExpense);
    if (!anyPresent(grouped.total)) continue;
    writeSubArticle(f, code, grouped);
    // Only printed sub-articles are added, so the grand total agrees with the blocks above it.
    addTo(grand, grouped.total);
  }
  return grand;
}

}  // namespace

void PRINT_FACTG(ui::Context& ctx) {
  ReportFrame f(ctx, ru("Фактические расходы (по группам расходов учреждения)"));
  if (!openActualReport(f, SelectionMenus{}, true)) return;
  TwoColumnSums sums;
  // Set before the pass, once the journals have been chosen.
  sums.counting = f.sel.someJournals();
  if (!sumTwoColumnExtract(f, sums, [&f](const FactRecord& r, bool) { return f.sel.factExtract(r, f.period); },
                           subArticleKey))
    return;
  if (!checkCodes(f, sums)) return;
  const GroupExpenses groupExpenses = readGroupExpenses(ctx);
  writeHeading(f);
  const Amounts2 grand = writeBody(f, sums, groupExpenses);
  writeTwoColumnTotals(f, grand, sums, 3);
  f.show(Viewer::Txtview);
}

}  // namespace zatrax::reports
