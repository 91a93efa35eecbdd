/*
 * Turns the lines of the filter form into tests that a record must pass one and all, and into a
 * list of the values those tests leave no choice about. make() builds both or returns the message
 * for the first line it refuses, so no filter comes out half made. fillFixed() later writes the
 * listed values into the table's current record.
 */
#include "ui/row_filter.h"

#include <algorithm>
#include <limits>

#include "platform/file_names.h"
#include "platform/money.h"
#include "ui/browse_rules.h"
#include "ui/typed_number.h"

using namespace zatrax::platform;

namespace zatrax::ui {

namespace {

bool numeric(const FieldDef& f) { return f.type == 'N' || f.type == 'F'; }

Text quoted(const Text& s) { return "\"" + s + "\""; }

Text notANumber(const BrowseColumn& c, const Text& typed) {
  return ru("В колонке ") + quoted(trim(c.header)) + ru(" не число: ") + quoted(trim(typed)) + "!";
}

}  // namespace

ConditionKind conditionKind(const BrowseColumn& column, const FieldDef& field) {
  if (!column.choices.empty()) return ConditionKind::Value;
  return numeric(field) ? ConditionKind::Range : ConditionKind::Contains;
}

// With a codeWidth of 3 the entry "012 Cash" gives "012"; an entry shorter than the width is taken
// whole, as substr stops at its end.
Text choiceCode(const BrowseColumn& column, const Text& entry) {
  return trim(column.codeWidth > 0 ? std::string_view(entry).substr(0, static_cast<std::size_t>(column.codeWidth))
                                   : std::string_view(entry));
}

std::variant<RowFilter, Text> RowFilter::make(const Table& table, const BrowseSpec& spec,
                                              const std::vector<ConditionInput>& lines) {
  RowFilter filter;
  const Layout& layout = table.layout();
  for (const auto& line : lines) {
    const BrowseColumn* col = findColumn(spec, line.field);
    const int f = table.field(line.field);
    if (!col || f < 0) return ru("Нет такой колонки: ") + upperAscii(line.field) + "!";
    const FieldDef& d = layout[static_cast<std::size_t>(f)];
    // Tested for being set, not for being blank: a blank code is a condition of its own, while
    // blank contains, from and to add no test.
    if (line.value) {
      if (numeric(d)) {
        // A blank number reads as 0, as the field does.
        std::optional<TypedNumber> n = isBlank(*line.value) ? TypedNumber{} : parseTypedNumber(*line.value, d.decimals);
        if (!n) return notANumber(*col, *line.value);
        filter.tests_.push_back(CellTest::inRange(layout, f, n->scaled, n->scaled));
        filter.fixed_.push_back({f, Text(), n->scaled});
      } else {
        filter.tests_.push_back(CellTest::equalsText(layout, f, *line.value));
        filter.fixed_.push_back({f, trim(*line.value), 0});
      }
    }
    if (!isBlank(line.contains)) filter.tests_.push_back(CellTest::contains(layout, f, foldCase(trim(line.contains))));
    if (!isBlank(line.from) || !isBlank(line.to)) {
      if (!numeric(d))
        return ru("В колонке ") + quoted(trim(col->header)) + ru(" не числа: отбор \"от\" и \"до\" невозможен!");
      // An open end takes the limit of the type, so the one comparison below serves ranges with
      // one end or two.
      std::int64_t low = std::numeric_limits<std::int64_t>::min();
      std::int64_t high = std::numeric_limits<std::int64_t>::max();
      if (!isBlank(line.from)) {
        auto n = parseTypedNumber(line.from, d.decimals);
        if (!n) return notANumber(*col, line.from);
        low = n->scaled;
      }
      if (!isBlank(line.to)) {
        auto n = parseTypedNumber(line.to, d.decimals);
        if (!n) return notANumber(*col, line.to);
        high = n->scaled;
      }
      if (low > high)
        return ru("В колонке ") + quoted(trim(col->header)) + ru(" значение \"от\" больше значения \"до\"!");
      filter.tests_.push_back(CellTest::inRange(layout, f, low, high));
      // From 7 to 7 leaves a single value, which a new row can be given; from 7 to 8 fixes
      // nothing.
      if (low == high) filter.fixed_.push_back({f, Text(), low});
    }
  }
  // The kept answers first: most records fail on a look-up.
  std::stable_partition(filter.tests_.begin(), filter.tests_.end(), [](const CellTest& t) { return t.memoized(); });
  filter.lines_ = lines;
  return std::variant<RowFilter, Text>(std::in_place_index<0>, std::move(filter));
}

bool RowFilter::fillFixed(Table& table, const BrowseSpec& spec) const {
  if (table.eof()) return false;
  const Layout& layout = table.layout();
  // The first byte of a DBF record is its deletion mark. The image leaves it out, and the field
  // offsets are counted from the byte after it.
  std::string image(table.record().data() + 1, table.recordLength() - 1);
  bool filled = false;
  for (const auto& x : fixed_) {
    const FieldDef& d = layout[static_cast<std::size_t>(x.field)];
    const Text typed = numeric(d) ? Text(formatDecimal(x.scaled, d.decimals)) : x.text;
    // A value that is too long or refused is passed over and the others still go in. The check
    // sees the table's record as it stood, since the values gather in the image first.
    if (typed.size() > static_cast<std::size_t>(d.length)) continue;
    const BrowseColumn* col = findColumn(spec, d.name);
    if (col && col->check && col->check(table, typed)) continue;
    // Padding to the full field length keeps the image's size and the later offsets right: the
    // number 12 in a field of five becomes three blanks and "12".
    const Text stored = numeric(d) ? padLeft(typed, static_cast<std::size_t>(d.length))
                                   : padRight(typed, static_cast<std::size_t>(d.length));
    image.replace(static_cast<std::size_t>(d.offset), stored.size(), stored);
    filled = true;
  }
  if (!filled) return false;
  try {
    table.setRecord(image);
  } catch (const DbfError&) {
    // The row is added all the same, blank.
    return false;
  }
  return true;
}

}  // namespace zatrax::ui
