/*
 * Runs the browse over Podkod.DB, where each sub-article is given an article from Kod.DB. The
 * article lines are read first; the chooser, the offered list and the status panel all work on
 * that one copy. A line begins with the article code, and a choice writes that code back to the
 * record.
 */
#include "books/book_frame.h"
#include "books/books.h"
#include "books/choosers.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::books {
namespace {

constexpr std::size_t kNameWidth = 45;

int findArticle(const Table& t, const ui::Lines& articles) { return findLine(articles, t.str("KOD")); }

}  // namespace

void PODKOD1(ui::Library& lib, ui::Browse& browse, const ui::Lines& articles) {
  Table& t = browse.table();
  if (t.eof()) return;
  int chosen = chooseLine(lib, articles, findArticle(t, articles));
  if (chosen == 0) return;
  // Choices count from 1: choice 2 takes articles[1], and a line beginning with 210 stores 210 in
  // KOD.
  t.setStr("KOD", articles[static_cast<std::size_t>(chosen - 1)].substr(0, 3));
  browse.refreshAll();
}

Text WHATKOD(const Table& t, const ui::Lines& articles) {
  Text text = ru("СТАТЬЯ: ");
  // Without a match the panel shows the heading alone; with one, the last 45 characters of a
  // 49-character line leave out the three-character code and its blank.
  if (int n = findArticle(t, articles); n > 0)
    text += MUPPER(right(articles[static_cast<std::size_t>(n - 1)], kNameWidth));
  return text;
}

void S__PODKOD(ui::Context& ctx) {
  TablesClosedOnExit closed(ctx);
  // Read once: articles added elsewhere while the book is open are not offered.
  const ui::Lines articles = ui::READDBF(ctx, ctx.pathDb() / "Kod.DB", [](const RecordView& r, const Table& k) {
    return ui::fieldText(r, k, "KOD") + " " + ui::fieldText(r, k, "NAME");
  });
  BookTable book(ctx, "Podkod.DB", {"PODKOD", "NAME", "KOD"});
  Table* t = book.table();
  if (!t) return;

  ui::BrowseSpec spec;
  spec.title = ru("Подстатьи");
  spec.columns = {plainColumn(ru("Подстатья"), "PODKOD", 10), plainColumn(ru("Наименование"), "NAME", 45),
                  chooserColumn(ru("Статья"), "KOD", 10,
                                [&ctx, &articles](ui::Browse& b) { PODKOD1(ctx.ui, b, articles); })};
  offerList(spec.columns[2], articles, 3);
  setStatusPanel(spec, [t, &articles] { return WHATKOD(*t, articles); });
  spec.deleteRow = deletionCountingUse(ctx, {"PODKOD", "PODKOD", "NAME", ru("подстатьи")});

  book.browse(spec, codeAndNameEmpty(*t, "PODKOD", "NAME"), "Podkod.DBK", "PODKOD");
}

}  // namespace zatrax::books
