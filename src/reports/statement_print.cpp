// PRINT_VEDAN: the analytical accounting statement (form 309), variant 1 (appropriations
// against actual expenditures) and variant 2 (with the estimate and cash expenditures).
#include "reports/reports.h"
#include "reports/report_frame.h"
#include "reports/statement_amounts.h"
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

StatementRecord reduce(const FactRecord& r) {
  return {packCode(r.kod()), packCode(r.podkod()), r.statn(), r.month(), r.summa(), r.summa1(), r.summa2()};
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

// The reference check over one extract's records, in table order, gathering the
// keys. False after the first record that fails (its message shown, the run ended).
bool checkExtract(ReportFrame& f, bool factExtract, StatementKeys& keys, const StatementRecords& records) {
  for (const StatementRecord& s : records) {
    // A code met before has passed its check already: look up only new ones.
    auto fresh = keys.add(s);
    std::optional<Text> failure;
    if (fresh.article && !entryByCode(f.books.articles, unpackCode(s.kod)))
      failure = articleMissing(unpackCode(s.kod));
    else if (fresh.subArticle && !entryByCode(f.books.subArticles, unpackCode(s.podkod)))
      failure = factExtract ? ru("Подкод ") + trim(unpackCode(s.podkod)) + ru(" отсутствует в справочнике \"Подкоды\"!")
                            : subArticleMissing(unpackCode(s.podkod));
    else if (fresh.expense && !entryByCode(f.books.expenses, padLeft(std::to_string(s.statn), 4)))
      failure = expenseMissing(s.statn);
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
  // The LIMIT extract's name comes from the same facility as the other work files, so
  // two statements started in the same second never share it.
  const std::filesystem::path limitExtract = f.addWorkFile(false);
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

  const Period& p = f.period;
  const Selection& sel = f.sel;
  Amounts allJournals;
  // The records copied into each extract are kept as they are written, so the checks
  // and the body work on exactly the extract's records without reading it back.
  StatementRecords factRecords, limitRecords;
  auto fact = f.cutExtract(
      "FACT.DB", f.extractFile,
      [&](const FactRecord& r) {
        if (!sel.factExtract(r, p)) return false;
        factRecords.push_back(reduce(r));
        return true;
      },
      [&](const FactRecord& r) {
        if (!sel.someJournals() || !sel.allJournalCounts(r, p.GDR)) return;
        if (p.inPeriod(r.month())) allJournals[ActualP] += r.summa();
        if (p.toDate(r.month())) allJournals[ActualY] += r.summa();
      });
  if (!fact) return;
  auto limit = f.cutExtract(
      "LIMIT.DB", limitExtract,
      [&](const FactRecord& r) {
        if (!(sel.common(r, p.GDR) && p.toDate(r.month()) && (!sel.someJournals() || sel.journalChosen(r.mo()))))
          return false;
        limitRecords.push_back(reduce(r));
        return true;
      },
      [&](const FactRecord& r) {
        if (!sel.someJournals() || !sel.common(r, p.GDR)) return;
        if (p.inPeriod(r.month())) {
          allJournals[ApprP] += r.summa();
          allJournals[CashP] += r.summa1();
          allJournals[EstP] += r.summa2();
        }
        if (p.toDate(r.month())) {
          allJournals[ApprY] += r.summa();
          allJournals[CashY] += r.summa1();
          allJournals[EstY] += r.summa2();
        }
      });
  if (!limit) return;
  if (*fact == 0 && *limit == 0) {
    f.fail(ru("Данные отсутствуют!"), ReportFrame::WaitOff::AfterMessage);
    return;
  }

  StatementKeys keys;
  if (!checkExtract(f, true, keys, factRecords)) return;
  if (!checkExtract(f, false, keys, limitRecords)) return;
  keys.finish();
  placeRecords(factRecords, keys);
  placeRecords(limitRecords, keys);
  auto factByArticle = byArticle(factRecords, keys.articles.size());
  auto limitByArticle = byArticle(limitRecords, keys.articles.size());

  f.setPrintSettings("L", variant == 1 ? 6 : 5);
  writeStatementHeading(f, variant, *settings);
  writeStatementColumns(f, variant);
  startStatementSheet(f, variant, *settings);
  ArticleMatrix m(keys.subArticles.size(), keys.expenses.size());
  Amounts grand;
  for (std::size_t a = 0; a < keys.articles.size(); ++a) {
    fillArticle(m, factByArticle[a], limitByArticle[a], p, variant);
    writeStatementArticle(f, variant, unpackCode(keys.articles[a]), keys, m);
    sheetStatementArticle(f, variant, unpackCode(keys.articles[a]), keys, m);
    grand += m.total();
  }
  writeStatementTotal(f, variant, ru("ИТОГО"), grand);
  sheetStatementTotal(f, variant, ru("ИТОГО"), grand);
  if (sel.someJournals()) {
    writeStatementTotal(f, variant, ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ"), allJournals);
    sheetStatementTotal(f, variant, ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ"), allJournals);
  }
  f.writeDateTime();
  f.show(Viewer::Txtview);
}

}  // namespace zatrax::reports
