/*
 * Sums the expenditures of one period by institution, КБК and article and prints them nested, with
 * subtotals, followed by separate totals by article and by КБК. No extract is cut: FACT.DB is read
 * once into an array of sums in memory, the table is closed, and printing works from the array.
 * The chosen entries are copied into lists in the order of the selection, so a position found in
 * the selection's numbers or codes also indexes those lists. Text and sheet rows are written side
 * by side in the same loops.
 */
#include <algorithm>
#include <vector>

#include "reports/article_sheet.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

// Amounts in the 12-character picture of this report; a larger sum is written whole
// rather than cut.
Text amount12(Money m) {
  auto s = formatMoney(m, 12);
  return s ? *s : formatMoney(m);
}

// "УЧРЕЖДЕНИЕ: " for one, "УЧРЕЖДЕНИЯ: " for several, "ВСЕ УЧРЕЖДЕНИЯ" for all.
void writeChosen(LineWriter& w, const Lines& chosen, std::size_t listSize, const char* one, const char* several,
                 const char* all, std::size_t lastChars, int furtherColumn) {
  // A book with a single entry prints that entry's name, since listSize must exceed 1 for the
  // wording that says all.
  if (chosen.size() == listSize && listSize > 1) {
    w.write(ru(all));
    return;
  }
  w.write(ru(chosen.size() == 1 ? one : several));
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (i > 0) w.down(1, furtherColumn);
    // Entries begin with their number or code; taking the last characters leaves the end that
    // holds the name.
    w.write(MUPPER(right(chosen[i], lastChars)));
  }
}

}  // namespace

void PRINT_FACTRI(ui::Context& ctx) {
  const Text title = ru("Фактические расходы (с дополнительными итогами)");
  ReportFrame f(ctx, title);
  f.loadBooks({Book::Institutions, Book::Sources, Book::Journals, Book::Kbk, Book::Articles});
  f.nameWorkFiles(false);
  if (!f.checkBooks({Book::Institutions, Book::Sources, Book::Journals, Book::Kbk, Book::Articles},
                    ru("Введите справочники!")))
    return;
  PeriodDialog dialog{ru("Выбор периода:"), {ru("Год:"), ru("От месяца:"), ru("До месяца:")}, 1};
  if (!f.askPeriod(dialog)) return;
  SelectionMenus menus;
  menus.sources = MenuRule::MoreThanOne;
  menus.institutions = MenuRule::MoreThanOne;
  menus.journals = MenuRule::MoreThanOne;
  menus.kbk = MenuRule::MoreThanOne;
  if (!f.chooseSelection(menus)) return;
  const Period& p = f.period;
  const Selection& sel = f.sel;
  const Dictionaries& books = f.books;

  Lines institutions, sources, kbk;
  for (int i : sel.UAVIBOR) institutions.push_back(books.institutions[static_cast<std::size_t>(i - 1)]);
  for (int i : sel.SC_) sources.push_back(books.sources[static_cast<std::size_t>(i - 1)]);
  // The codes were cut by chooseSelection from entries of this same book; the dereference relies
  // on that.
  for (const auto& code : sel.NARAZDEL) kbk.push_back(*entryByCode(books.kbk, code));
  const Lines& articles = books.articles;

  // Sums by (institution, КБК, article); the last index of each dimension is its total.
  const std::size_t ni = institutions.size() + 1, nk = kbk.size() + 1, na = articles.size() + 1;
  std::vector<Money> sums(ni * nk * na);
  // With 2 institutions, 3 КБК codes and 10 articles there are 3 * 4 * 11 = 132 cells, and at(1,
  // 2, 5) is cell (1 * 4 + 2) * 11 + 5 = 71.
  auto at = [&](std::size_t i, std::size_t k, std::size_t a) -> Money& { return sums[(i * nk + k) * na + a]; };
  std::vector<Money> articleTotal(articles.size()), kbkTotal(kbk.size());

  // The wait notice is not up yet, so a failed open needs no hideWait.
  if (!ui::USEEXCLUS(ctx, ctx.pathDb() / "FACT.DB")) {
    ctx.db.closeAll();
    return;
  }
  f.showWait();
  {
    Table& t = ctx.db.current();
    // The field lookup is built on the open table; the block ends its life before closeAll.
    RecordFields fields(t);
    // Positions are looked up by number and code; records of an institution, КБК
    // code or article not chosen or not in its book are left out.
    t.forEach([&](const RecordView& v) {
      FactRecord r(v, fields);
      if (r.year() != p.GDR || !p.inPeriod(r.month()) || r.closingEntry()) return;
      // This test applies even when all sources are chosen, so a record whose source is not in the
      // book is left out too.
      if (std::find(sel.billNumbers.begin(), sel.billNumbers.end(), r.bill()) == sel.billNumbers.end()) return;
      if (sel.someJournals() && !sel.journalChosen(r.mo())) return;
      std::size_t i = 0;
      while (i < sel.orgNumbers.size() && sel.orgNumbers[i] != r.org()) ++i;
      if (i == sel.orgNumbers.size()) return;
      std::size_t k = 0;
      while (k < sel.NARAZDEL.size() && sel.NARAZDEL[k] != r.razdel()) ++k;
      if (k == sel.NARAZDEL.size()) return;
      std::size_t a = 0;
      while (a < articles.size() && std::string_view(articles[a]).substr(0, 3) != r.kod()) ++a;
      if (a == articles.size()) return;
      Money s = r.summa();
      // Each record goes into four cells: its own, its КБК within the institution, the institution
      // and the whole. Cells such as at(ni - 1, k, a) stay zero; totals across institutions are
      // kept in articleTotal and kbkTotal.
      at(i, k, a) += s;
      at(i, k, na - 1) += s;
      at(i, nk - 1, na - 1) += s;
      at(ni - 1, nk - 1, na - 1) += s;
      articleTotal[a] += s;
      kbkTotal[k] += s;
    });
  }
  ctx.db.closeAll();
  if (at(ni - 1, nk - 1, na - 1).isZero()) {
    f.hideWait();
    ctx.ui.WIND_(ru("Данные за выбранный период отсутствуют!"));
    return;
  }

  // Starts an empty writer, so it must come before the first write.
  f.setPrintSettings("L", 8);
  auto& w = f.out();
  w.down(1, 5);
  w.write(ru("ФАКТИЧЕСКИЕ РАСХОДЫ"));
  w.down(2, 5);
  writeChosen(w, institutions, books.institutions.size(), "УЧРЕЖДЕНИЕ: ", "УЧРЕЖДЕНИЯ: ", "ВСЕ УЧРЕЖДЕНИЯ", 15, 17);
  w.down(1, 5);
  writeChosen(w, sources, books.sources.size(), "ИСТОЧНИК ФИНАНСИРОВАНИЯ: ", "ИСТОЧНИКИ ФИНАНСИРОВАНИЯ: ",
              "ВСЕ ИСТОЧНИКИ ФИНАНСИРОВАНИЯ", 30, 31);
  w.down(1, 5);
  if (sel.allJournals() && sel.MO_.size() > 1) {
    w.write(ru("ВСЕ ЖУРНАЛЫ ОПЕРАЦИЙ"));
  } else {
    for (std::size_t i = 0; i < sel.MO_.size(); ++i) {
      if (i == 0) w.write(ru("ЖУРНАЛ ОПЕРАЦИЙ: "));
      else w.down(1, 22);
      w.write(MUPPER(sel.MO_[i]));
    }
  }
  w.down(1, 5);
  // Unlike in writeSelectionHeading, this wording is used for a book with one code as well.
  if (sel.allKbk()) {
    w.write(ru("ВСЕ КБК"));
  } else {
    for (std::size_t i = 0; i < kbk.size(); ++i) {
      if (i == 0) w.write(ru("КБК: "));
      else w.down(1, 10);
      w.write(MUPPER(kbk[i]));
    }
  }
  w.down(2, 5);
  w.write(f.periodText());

  // The spreadsheet: the heading lines as written, codes and names in cells of their own.
  Lines heading = ReportFrame::textLines(w.text());
  if (!heading.empty()) heading.erase(heading.begin());  // the title, a row of its own
  // The heading lines were taken before the column header is written below, so they hold the
  // selection and period and nothing of the table.
  f.startSheet(ru("ФАКТИЧЕСКИЕ РАСХОДЫ"), sheet::Orientation::Landscape, heading);
  f.sheet.add(sheet::RowKind::Header)
      .text(ru("Учреждение"))
      .text(ru("КБК"))
      .text(ru("Наименование КБК"))
      .text(ru("Статья"))
      .text(ru("Наименование статьи"))
      .text(ru("Сумма"));
  // The first 17 characters of an entry are the code, and the name follows; chooseSelection cuts
  // its codes at the same width.
  auto kbkCells = [&](sheet::Row& r, std::size_t k) { r.text(codeCell(std::string_view(kbk[k]).substr(0, 17))).text(entryName(&kbk[k], 17)); };
  auto articleCells = [&](sheet::Row& r, std::size_t a) { r.text(codeCell(std::string_view(articles[a]).substr(0, 3))).text(entryName(&articles[a], 3)); };

  w.newLine("");
  w.newLine("");
  w.newLine(dashes(128));
  w.newLine(ru("│                              КБК                              │                    Статья                       │   Сумма    │"));
  w.newLine(dashes(128));

  for (std::size_t i = 0; i + 1 < ni; ++i) {
    // A zero sum drops the whole section, whether there were no records or the amounts cancelled
    // out; the КБК and article loops do the same.
    if (at(i, nk - 1, na - 1).isZero()) continue;
    w.down(1, 1);
    w.write(ru("УЧРЕЖДЕНИЕ: ") + right(institutions[i], 15));
    const Text institution = entryName(&institutions[i], 3);
    // The header has six columns, with labels in the fifth and amounts in the sixth. Here one cell
    // is filled and three are skipped to reach the fifth.
    f.sheet.add(sheet::RowKind::Body, 1).text(institution).skip(3).text(ru("УЧРЕЖДЕНИЕ: ") + institution);
    for (std::size_t k = 0; k + 1 < nk; ++k) {
      if (at(i, k, na - 1).isZero()) continue;
      w.down(1, 1);
      w.write(kbk[k]);
      int lines = 0;
      for (std::size_t a = 0; a + 1 < na; ++a) {
        if (at(i, k, a).isZero()) continue;
        // The first article shares the line of its КБК; each further one starts a new line.
        if (lines > 0) w.down(1, 0);
        w.col(65);
        w.write(articles[a]);
        w.col(115);
        w.write(amount12(at(i, k, a)));
        sheet::Row& r = f.sheet.add(sheet::RowKind::Body, 3).text(institution);
        kbkCells(r, k);
        articleCells(r, a);
        r.amount(at(i, k, a));
        ++lines;
      }
      // With a single article line the subtotal would repeat the amount just printed, so it
      // appears from two lines on.
      if (lines > 1) {
        w.down(1, 1);
        w.write(ru("*** ИТОГ ПО КБК ") + kbk[k]);
        w.col(115);
        w.write(amount12(at(i, k, na - 1)));
        sheet::Row& r = f.sheet.add(sheet::RowKind::Total, 2).text(institution);
        kbkCells(r, k);
        r.skip().text(ru("*** ИТОГ ПО КБК ") + codeCell(std::string_view(kbk[k]).substr(0, 17))).amount(at(i, k, na - 1));
      }
    }
    w.down(1, 1);
    w.write(ru("****** ИТОГ ПО УЧРЕЖДЕНИЮ"));
    w.col(115);
    w.write(amount12(at(i, nk - 1, na - 1)));
    w.newLine("");
    f.sheet.add(sheet::RowKind::Total, 1)
        .text(institution)
        .skip(3)
        .text(ru("****** ИТОГ ПО УЧРЕЖДЕНИЮ"))
        .amount(at(i, nk - 1, na - 1));
  }
  f.writeDashes(128);
  w.down(1, 1);
  w.write(ru("ВСЕГО"));
  w.col(115);
  w.write(amount12(at(ni - 1, nk - 1, na - 1)));
  f.writeDashes(128);
  w.newLine("<<EJECT>>");
  f.sheet.add(sheet::RowKind::Total).skip(4).text(ru("ВСЕГО")).amount(at(ni - 1, nk - 1, na - 1));

  w.down(1, 0);
  w.write(ru("ИТОГИ ПО СТАТЬЯМ"));
  w.newLine("");
  f.sheet.add(sheet::RowKind::Blank);
  f.sheet.add(sheet::RowKind::Heading).text(ru("ИТОГИ ПО СТАТЬЯМ"));
  for (std::size_t a = 0; a < articles.size(); ++a)
    if (!articleTotal[a].isZero()) {
      w.newLine(articles[a] + " " + amount12(articleTotal[a]));
      sheet::Row& r = f.sheet.add(sheet::RowKind::Body).skip(3);
      articleCells(r, a);
      r.amount(articleTotal[a]);
    }
  f.writeDashes(62);
  w.down(3, 0);
  w.write(ru("ИТОГИ ПО КБК"));
  w.newLine("");
  f.sheet.add(sheet::RowKind::Blank);
  f.sheet.add(sheet::RowKind::Heading).text(ru("ИТОГИ ПО КБК"));
  for (std::size_t k = 0; k < kbk.size(); ++k)
    if (!kbkTotal[k].isZero()) {
      w.newLine(kbk[k] + " " + amount12(kbkTotal[k]));
      sheet::Row& r = f.sheet.add(sheet::RowKind::Body).skip();
      kbkCells(r, k);
      r.skip(2).amount(kbkTotal[k]);
    }
  f.writeDashes(76);
  f.writeDateTime();
  f.show(Viewer::Textedit, title);
}

}  // namespace zatrax::reports
