#include <exception>

#include "entry/entry.h"

using namespace zatrax::platform;

namespace zatrax::entry {

std::uint32_t dropBlankRows(Table& t, std::uint32_t keep) {
  const Layout& layout = t.layout();
  std::size_t blank = 0, live = 0;
  t.forEach([&](const RecordView& r) {
    ++live;
    blank += holdsData(layout, r) ? 0 : 1;
  });
  // Deleted records a stopped closing left go with them: the run then numbers its rows
  // as the records that hold something, whatever was stopped where.
  if (blank == 0 && live == t.recCount()) return keep;
  // The record asked for moves up by the rows the pack takes out before it.
  std::uint32_t gone = 0;
  if (keep >= 1 && keep <= t.recCount())
    for (std::uint32_t i = 1; i < keep; ++i) {
      t.goTo(i);
      if (t.deleted() || !holdsData(layout, t.record())) ++gone;
    }
  try {
    t.deleteWhere([&](const RecordView& r) { return !holdsData(layout, r); });
    t.pack();
  } catch (const std::exception&) {
    // Left to the run's closing, which drops them all the same; the records kept their places.
    return keep;
  }
  return keep >= 1 ? keep - gone : keep;
}

}  // namespace zatrax::entry
