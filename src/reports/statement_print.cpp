// PRINT_VEDAN: the analytical accounting statement (form 309), variant 1 (appropriations
// against actual expenditures) and variant 2 (with the estimate and cash expenditures).
#include "reports/actual_report.h"
#include "reports/reports.h"
#include "reports/report_frame.h"
#include "reports/statement_amounts.h"
#include "reports/statement_cut.h"
#include "reports/statement_form.h"
#include "reports/statement_sheet.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

Text statementTitle(int variant) {
  return ru(variant == 1 ? "Ведомость аналитического учета"
                         : "Ведомость аналитического учета (с учетом кассовых расходов)");
}

// The first record of VEDOMOST.DB as its field values in field order; nullopt when the
// table cannot be opened (the user was told).
std::optional<std::vector<Text>> readSettings(ui::Context& ctx) {
  if (!ui::USEEXCLUS(ctx, ctx.pathDb() / "Vedomost.DB")) return std::nullopt;
  Table& t = ctx.db.current();
  std::vector<Text> values;
  t.goTop();
  if (!t.eof())
    for (std::size_t i = 0; i < t.layout().size(); ++i) values.push_back(trimRight(t.record().raw(static_cast<int>(i))));
  ctx.db.closeAll();
  return values;
}

// The reference check over one extract, in table order, gathering the keys. A record
// can fail only with a code that no record before it had, and the totals hold the keys
// in the order first met, so checking them in that order names the same first failure
// as checking every record. False after a failure (its message shown, the run ended).
bool checkExtract(ReportFrame& f, bool factExtract, StatementKeys& keys, const StatementTotals& totals) {
  for (const auto& e : totals.entries()) {
    Text kod(e.key.kodText()), podkod(e.key.podkodText());
    auto fresh = keys.add(packCode(kod), packCode(podkod), e.key.statn);
    std::optional<Text> failure;
    if (fresh.article && !entryByCode(f.books.articles, kod))
      failure = articleMissing(kod);
    else if (fresh.subArticle && !entryByCode(f.books.subArticles, podkod))
      failure = factExtract ? ru("Подкод ") + trim(podkod) + ru(" отсутствует в справочнике \"Подкоды\"!")
                            : subArticleMissing(podkod);
    else if (fresh.expense && !entryByCode(f.books.expenses, padLeft(std::to_string(e.key.statn), 4)))
      failure = expenseMissing(e.key.statn);
    if (failure) {
      f.fail(*failure, ReportFrame::WaitOff::AfterMessage);
      return false;
    }
  }
  return true;
}

}  // namespace

void PRINT_VEDAN(ui::Context& ctx, int variant) {
  ReportFrame f(ctx, statementTitle(variant));
  f.loadBooks({Book::Articles, Book::SubArticles, Book::Kbk, Book::Expenses, Book::Sources, Book::Institutions,
               Book::Journals});
  f.nameWorkFiles();
  // The LIMIT extract's name is taken from the same facility as the other work files
  // (neither extract is written; see below).
  f.addWorkFile(false);
  if (!f.checkBooks({Book::Articles, Book::Sources, Book::Institutions, Book::Journals, Book::SubArticles,
                     Book::Expenses},
                    ru("Не все справочники заполнены!")))
    return;
  f.addPlaceholders();
  if (!f.askPeriod(standardPeriodDialog())) return;
  if (!f.chooseSelection()) return;
  f.showWait();

  auto settings = readSettings(ctx);
  if (!settings) return;

  Amounts allJournals;
  StatementTotals factTotals, limitTotals;
  // The extracts are summed while they are cut and never read back, so neither is
  // written. Their names stay taken, as the other reports' are.
  auto fact = cutStatementExtract(f, StatementSource::Fact, variant, factTotals, allJournals);
  if (!fact) return;
  auto limit = cutStatementExtract(f, StatementSource::Limit, variant, limitTotals, allJournals);
  if (!limit) return;
  if (*fact == 0 && *limit == 0) {
    f.fail(ru("Данные отсутствуют!"), ReportFrame::WaitOff::AfterMessage);
    return;
  }

  StatementKeys keys;
  if (!checkExtract(f, true, keys, factTotals)) return;
  if (!checkExtract(f, false, keys, limitTotals)) return;
  keys.finish();
  auto placed = placeByArticle(factTotals, limitTotals, keys);

  f.setPrintSettings("L", variant == 1 ? 6 : 5);
  writeStatementHeading(f, variant, *settings);
  writeStatementColumns(f, variant);
  startStatementSheet(f, variant, *settings);
  ArticleMatrix m(keys.subArticles.size(), keys.expenses.size());
  Amounts grand;
  for (std::size_t a = 0; a < keys.articles.size(); ++a) {
    fillArticle(m, placed[a]);
    writeStatementArticle(f, variant, unpackCode(keys.articles[a]), keys, m);
    sheetStatementArticle(f, variant, unpackCode(keys.articles[a]), keys, m);
    grand += m.total();
  }
  writeStatementTotal(f, variant, ru("ИТОГО"), grand);
  sheetStatementTotal(f, variant, ru("ИТОГО"), grand);
  if (f.sel.someJournals()) {
    writeStatementTotal(f, variant, ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ"), allJournals);
    sheetStatementTotal(f, variant, ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ"), allJournals);
  }
  f.writeDateTime();
  f.show(Viewer::Txtview);
}

}  // namespace zatrax::reports
