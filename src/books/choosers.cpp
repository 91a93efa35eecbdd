/*
 * Ties the code of a record to a line of a display list through 1-based positions, with 0 for
 * nothing found or chosen.
 */
#include "books/choosers.h"

using namespace zatrax::platform;

namespace zatrax::books {

int findLine(const ui::Lines& list, std::string_view code) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (startsWith(list[i], code)) return static_cast<int>(i) + 1;
  return 0;
}

int chooseLine(ui::Library& lib, const ui::Lines& list, int start) {
  int chosen = lib.SMENU(list, Text(), start);
  // Any answer outside 1..size becomes 0, so callers need to test only for 0 before indexing with
  // chosen - 1.
  return chosen >= 1 && chosen <= static_cast<int>(list.size()) ? chosen : 0;
}

}  // namespace zatrax::books
