/*
 * Finds rows that hold data but lack a year, month or institution, and asks the user whether to go
 * back to the first one or leave and lose them.
 */
#include <algorithm>
#include <string>

#include "entry/entry.h"

using namespace zatrax::platform;

namespace zatrax::entry {

UnfinishedRows unfinishedRows(Table& table, const CountedRows& counted) {
  const Layout& layout = table.layout();
  int year = table.fieldOrThrow("YEAR"), month = table.fieldOrThrow("MONTH"), org = table.fieldOrThrow("ORG");
  UnfinishedRows found;
  std::uint32_t keep = table.recNo();
  bool keepEof = table.eof();
  std::uint32_t recno = 0;
  table.forEach([&](const RecordView& r) {
    // Counted before any row is skipped, deleted ones included, so it stays a record number goTo()
    // can use.
    ++recno;
    if (r.deleted() || (r.num(year) != 0 && r.num(month) != 0 && r.num(org) != 0)) return;
    if (counted && !counted(recno)) return;
    // The count goes up only for rows holding data: matches at 7 and 9 give first 7, count 2.
    if (holdsData(layout, r) && found.count++ == 0) found.first = recno;
  });
  // A cursor at the end goes one past the last record again: 51 in a table of 50.
  table.goTo(keepEof ? table.recCount() + 1 : keep);
  return found;
}

bool backToUnfinishedRows(ui::Context& ctx, Table& table, const CountedRows& counted) {
  UnfinishedRows rows = unfinishedRows(table, counted);
  if (rows.count == 0) return false;
  int answer = ctx.ui.ALERTBOX(
      ru("Незаполненные строки"),
      {ru("Строк без года, месяца или учреждения, но с введенными данными: ") + std::to_string(rows.count) + ".",
       ru("При выходе такие строки удаляются вместе с введенными в них данными.")},
      {ru("Вернуться к вводу"), ru("Удалить и выйти")});
  if (answer == 2) return false;
  // Going back is also what a closed question means: nothing is lost that way.
  table.goTo(rows.first);
  return true;
}

}  // namespace zatrax::entry
