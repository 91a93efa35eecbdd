/*
 * Edits the table of expenses, where a record refers to a sub-article and a group by codes picked
 * from display lists. S__STAT builds both lists before the browse, and the choosers, filter lines
 * and status panel then share them. The code is cut from the front of a line and the name from its
 * end, so the line formats built in S__STAT must agree with the widths used elsewhere.
 */
#include <charconv>
#include <string>

#include "books/book_frame.h"
#include "books/books.h"
#include "books/choosers.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::books {
namespace {

constexpr std::size_t kNameWidth = 45;
// Two characters of number, a blank and the 45 of kNameWidth, so that taking the rightmost 45
// drops exactly the number.
constexpr std::size_t kNoGroupWidth = 48;

int findSubArticle(const Table& t, const ui::Lines& subArticles) { return findLine(subArticles, t.str("PODKOD")); }

// Positions count from 1, and 0 would index outside the list, so callers rule out 0 first.
const Text& line(const ui::Lines& list, int position) { return list[static_cast<std::size_t>(position - 1)]; }

// The group number at the head of a group line (" 5 ...", "12 ...").
std::int64_t groupNumber(const Text& groupLine) {
  Text head = trim(groupLine.substr(0, 2));
  // Stays 0 when the head holds no number, which is the same value the no-group line " 0 ..."
  // gives.
  std::int64_t n = 0;
  std::from_chars(head.data(), head.data() + head.size(), n);
  return n;
}

}  // namespace

void STAT1(ui::Library& lib, ui::Browse& browse, const ui::Lines& subArticles) {
  Table& t = browse.table();
  if (t.eof()) return;
  int chosen = chooseLine(lib, subArticles, findSubArticle(t, subArticles));
  if (chosen == 0) return;
  t.setStr("PODKOD", line(subArticles, chosen).substr(0, 3));
  browse.refreshAll();
}

void STAT2(ui::Library& lib, ui::Browse& browse, const ui::Lines& groups) {
  // With only the no-group line there is nothing to choose.
  if (groups.size() <= 1) return;
  Table& t = browse.table();
  if (t.eof()) return;
  int chosen = chooseLine(lib, groups, 0);
  if (chosen == 0) return;
  // Picking the no-group line stores 0, and WHATPODKOD then leaves the group out of the panel.
  t.setNum("GRUP", groupNumber(line(groups, chosen)));
  browse.refreshAll();
}

Text WHATPODKOD(const Table& t, const ui::Lines& subArticles, const ui::Lines& groups) {
  Text text = ru("ПОДСТАТЬЯ: ");
  if (int n = findSubArticle(t, subArticles); n > 0) text += trim(MUPPER(right(line(subArticles, n), kNameWidth)));
  text += "\r\n";
  if (std::int64_t grup = t.num("GRUP"); grup > 0) {
    text += ru("ГРУППА РАСХОДОВ: ");
    // Padded to the two characters the list uses: group 1 is sought as " 1", since a bare "1"
    // would match the line of group 12.
    if (int n = findLine(groups, padLeft(std::to_string(grup), 2)); n > 0)
      text += MUPPER(right(line(groups, n), kNameWidth));
  }
  return text;
}

void S__STAT(ui::Context& ctx) {
  TablesClosedOnExit closed(ctx);
  // Both lists are read once: what is added elsewhere meanwhile is not offered.
  const ui::Lines subArticles =
      ui::READDBF(ctx, ctx.pathDb() / "Podkod.DB", [](const RecordView& r, const Table& p) {
        return ui::fieldText(r, p, "PODKOD") + " " + ui::fieldText(r, p, "NAME");
      });
  ui::Lines groups = ui::READDBF(ctx, ctx.pathDb() / "Grup.DB", [](const RecordView& r, const Table& g) {
    return ui::fieldNumber(r, g, "NUMBER", 2) + " " + ui::fieldText(r, g, "NAME");
  });
  // Added after the groups that were read, so the list is never empty and a size of 1 tells STAT2
  // that no real group exists.
  groups.push_back(padRight(ru(" 0 Группа отсутствует"), kNoGroupWidth));
  BookTable book(ctx, "Stat.DB", {"STATN", "NAME", "PODKOD", "GRUP"});
  Table* t = book.table();
  if (!t) return;

  ui::BrowseSpec spec;
  spec.title = ru("Расходы учреждения по подстатьям и группам");
  spec.columns = {plainColumn(ru("Расход учреждения по подстатье"), "STATN", 7),
                  plainColumn(ru("Наименование"), "NAME", 35),
                  chooserColumn(ru("Подстатья"), "PODKOD", 7,
                                [&ctx, &subArticles](ui::Browse& b) { STAT1(ctx.ui, b, subArticles); }),
                  chooserColumn(ru("Группа"), "GRUP", 5, [&ctx, &groups](ui::Browse& b) { STAT2(ctx.ui, b, groups); })};
  // The widths 3 and 2 match what STAT1 and groupNumber cut from the head of a line.
  offerList(spec.columns[2], subArticles, 3);
  offerList(spec.columns[3], groups, 2);
  // The lists are captured by reference and must stay alive until browse returns.
  setStatusPanel(spec, [t, &subArticles, &groups] { return WHATPODKOD(*t, subArticles, groups); });
  spec.deleteRow = deletionCountingUse(ctx, {"STATN", "STATN", "NAME", ru("расхода учреждения")});

  book.browse(spec, codeAndNameEmpty(*t, "STATN", "NAME"), "Stat.DBK", "STATN");
}

}  // namespace zatrax::books
