/*
 * Runs the browse over Scet.DB, where a source's activity type is picked from a list, then scans
 * the same table for sources still without one. The type list is built once and shared by the
 * chooser, the offered list and the status panel.
 */
#include <cstdint>
#include <vector>

#include "books/book_frame.h"
#include "books/books.h"

using namespace zatrax::platform;

namespace zatrax::books {
namespace {

// Every source left without an activity type gets its own box, in record order;
// the records stay as they are.
void reportSourcesWithoutType(ui::Context& ctx, Table& t) {
  int number = t.fieldOrThrow("NUMBER"), kodvid = t.fieldOrThrow("KODVID");
  // Numbers are gathered first, so no box waits for the user in the middle of the scan.
  std::vector<std::int64_t> missing;
  t.forEach([&](const RecordView& r) {
    if (r.num(kodvid) == 0) missing.push_back(r.num(number));
  });
  for (std::int64_t n : missing)
    ctx.ui.ERRORBOX({ru("Проверьте вид деятельности у источника ") + padLeft(std::to_string(n), 2) + "!"});
}

}  // namespace

void S__ISTFIN(ui::Context& ctx) {
  TablesClosedOnExit closed(ctx);
  // The lambdas below hold this list by reference, so it must live until the browse returns.
  const ui::Lines types = activityTypes();
  BookTable book(ctx, "Scet.DB", {"NUMBER", "NAME", "KODVID"});
  Table* t = book.table();
  if (!t) return;

  ui::BrowseSpec spec;
  spec.title = ru("Источники финансирования");
  spec.columns = {uniqueNumberColumn(ru("Номер"), "NUMBER", 5, "NAME", ru("источника финансирования")), plainColumn(ru("Наименование"), "NAME", 40),
                  chooserColumn(ru("Код вида деятельности"), "KODVID", 15,
                                [&ctx, &types](ui::Browse& b) { ISTFIN1(ctx.ui, b, types); })};
  offerList(spec.columns[2], types, 1);
  setStatusPanel(spec, [t, &types] { return WHATVIDD(*t, types); });
  spec.deleteRow = deletionCountingUse(ctx, {"NUMBER", "BILL", "NAME", ru("источника финансирования")});

  book.numbersUnique({"NUMBER", "NAME", ru("источника финансирования")});
  book.browse(spec, numberIsZero(*t, "NUMBER"));
  // Runs after the browse returns, so types filled in there are not reported.
  reportSourcesWithoutType(ctx, *t);
}

}  // namespace zatrax::books
