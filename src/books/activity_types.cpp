/*
 * Offers the kinds of activity for a source of financing and keeps the chosen one in KODVID. The
 * list is passed in by the caller, and one convention ties it to the table: the line at position n
 * begins with the digit n, so a position can be stored as a code and a code found again as a line.
 */
#include <string>

#include "books/books.h"
#include "books/choosers.h"

using namespace zatrax::platform;

namespace zatrax::books {
namespace {

// The type of a source is found by its code written as one digit, the first
// character of every text.
int findType(const Table& t, const ui::Lines& types) {
  return findLine(types, std::to_string(t.num("KODVID")));
}

}  // namespace

// The order matters: ISTFIN1 stores the chosen position as the code, so moving a line would change
// what is saved.
ui::Lines activityTypes() {
  return {ru("1 - бюджетная деятельность"),
          ru("2 - приносящая доход деятельность  ( собственные доходы учреждения)"),
          ru("3 - средства, находящиеся во временном распоряжении"),
          ru("4 - субсидии на выполнение государственного (муниципального) задания"),
          ru("5 - субсидии на иные цели"),
          ru("6 - бюджетные инвестиции"),
          ru("7 - средства по обязательному медицинскому страхованию"),
          ru("8 - средства некоммерческих организаций на лицевых счетах"),
          ru("9 - средства некоммерческих организаций на отдельных лицевых счетах")};
}

void ISTFIN1(ui::Library& lib, ui::Browse& browse, const ui::Lines& types) {
  Table& t = browse.table();
  if (t.eof()) return;
  int chosen = chooseLine(lib, types, findType(t, types));
  if (chosen == 0) return;
  t.setNum("KODVID", chosen);
  browse.refreshAll();
}

Text WHATVIDD(const Table& t, const ui::Lines& types) {
  Text text = ru("ВИД ДЕЯТЕЛЬНОСТИ: ");
  // Positions count from 1, hence n - 1. A code with no line leaves the heading alone.
  if (int n = findType(t, types); n > 0) text += MUPPER(right(types[static_cast<std::size_t>(n - 1)], 64));
  return text;
}

}  // namespace zatrax::books
