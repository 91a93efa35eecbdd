/*
 * Prepares a search for one typed text by choosing, for each distinct shown field, a test suited
 * to how its cells are displayed. Plain text fields are gathered into one scan; dates, logicals,
 * numbers and amounts get their own cell tests. Columns that cannot hold the text add nothing, so
 * a search with neither scan nor tests is empty and finds no row.
 */
#include "ui/record_find.h"

#include <algorithm>

#include "platform/file_names.h"
#include "ui/case_fold.h"
#include "ui/typed_number.h"

using namespace zatrax::platform;

namespace zatrax::ui {

RecordFind::RecordFind(const Layout& layout, std::size_t recordLength, const BrowseSpec& spec, const Text& typed)
    : recordLength_(recordLength) {
  const Text needle = foldCase(trim(typed));
  if (needle.empty()) return;
  // A numeric field shows only digits, blanks, a minus and a point: a text with any
  // other character is never in it.
  const bool numericText = needle.find_first_not_of("0123456789-.") == Text::npos;
  std::vector<int> seen;
  // Each entry is a byte range in the raw record; the 1 added to the offset steps over the
  // deletion flag that precedes a DBF record's fields.
  std::vector<ScannedField> scanned;
  for (const auto& c : spec.columns) {
    int f = -1;
    for (std::size_t i = 0; i < layout.size(); ++i)
      if (layout[i].name == upperAscii(c.field)) f = static_cast<int>(i);
    // Two columns may show the same field; testing it once is enough.
    if (f < 0 || std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
    seen.push_back(f);
    const FieldDef& d = layout[static_cast<std::size_t>(f)];
    switch (cellKind(d)) {
      case CellKind::Text: {
        const bool numeric = d.type == 'N' || d.type == 'F';
        const std::size_t shownLength = d.type == 'D' ? 10 : static_cast<std::size_t>(d.length);
        // A date counts as 10 characters because it is shown as DD.MM.YYYY, longer than its stored
        // 8. The break leaves the switch, so the column gets no test.
        if (needle.size() > shownLength || (numeric && !numericText)) break;
        // Dates and logicals are shown otherwise than stored.
        if (d.type == 'D' || d.type == 'L')
          tests_.push_back(CellTest::contains(layout, f, needle));
        else
          scanned.push_back({1 + d.offset, d.length});
        break;
      }
      case CellKind::Number:
        // Whole numbers must match exactly, hence a range with equal ends; a text with a decimal
        // mark is not tried here.
        if (auto n = parseTypedNumber(needle, 0); n && !n->mark && fieldCanHold(d, n->scaled))
          tests_.push_back(CellTest::inRange(layout, f, n->scaled, n->scaled));
        break;
      case CellKind::Amount:
        if (auto n = parseTypedNumber(needle, d.decimals); n && fieldCanHold(d, n->scaled)) {
          // With a mark the amount is complete and must be equal: "12345,67" finds only 12345.67.
          // Without one, "123" is taken as the beginning of the whole part and also finds
          // 12345.00.
          if (n->mark)
            tests_.push_back(CellTest::inRange(layout, f, n->scaled, n->scaled));
          else
            tests_.push_back(CellTest::wholeStartsWith(layout, f, n->negative, n->whole));
        }
        break;
    }
  }
  if (!scanned.empty()) {
    scan_.emplace(recordLength, needle, scanned);
    // empty() looks at whether scan_ is set, so a scan with nothing to look for must be dropped.
    if (scan_->empty()) scan_.reset();
  }
  // The kept answers first: most records are settled by a look-up.
  std::stable_partition(tests_.begin(), tests_.end(), [](const CellTest& t) { return t.memoized(); });
}

}  // namespace zatrax::ui
