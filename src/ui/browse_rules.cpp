/*
 * Decides whether a typed value may go into a cell, words the refusals, and deletes the current
 * row. typeIntoCell() goes through its refusals in order, from the read-only browse to the
 * column's own check, and writes only when none applies; an empty optional means the value was
 * written. libraryDeleteRow() only adds the question to deleteCurrentRow(). groupThousands()
 * serves the messages here as well as the totals of the status line.
 */
#include "ui/browse_rules.h"

#include "platform/file_names.h"
#include "platform/money.h"
#include "ui/journaled.h"

using namespace zatrax::platform;

namespace zatrax::ui {

Text groupThousands(const std::string& plain) {
  std::string sign, digits = plain, fraction;
  if (!digits.empty() && digits[0] == '-') {
    sign = "-";
    digits.erase(0, 1);
  }
  if (auto dot = digits.find('.'); dot != std::string::npos) {
    fraction = "," + digits.substr(dot + 1);
    digits.erase(dot);
  }
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes in where the digits still to come are a multiple of three: in 1234567 before
    // the 2 and before the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return sign + out + fraction;
}

namespace {

// A number too wide for its field, told in the words of the browse: the column's
// heading and the largest (or, below zero, the smallest) value it takes.
std::optional<Text> tooWide(const FieldDef& f, const BrowseColumn& col, std::string_view typed) {
  if (f.type != 'N' && f.type != 'F') return std::nullopt;
  auto v = parseDecimal(typed, f.decimals);
  // Text that does not parse as a number is not refused here; it goes on to the later steps of
  // typeIntoCell().
  if (!v || formatDecimal(*v, f.decimals).size() <= static_cast<std::size_t>(f.length)) return std::nullopt;
  // A field 8 wide with 2 decimals has 5 places before the point, so the limit is 99999.99, or
  // -9999.99 once the minus takes a place.
  int intDigits = f.length - (f.decimals > 0 ? f.decimals + 1 : 0);
  if (*v < 0) --intDigits;  // room for the minus sign
  std::string limit = (*v < 0 ? "-" : "") + std::string(static_cast<std::size_t>(std::max(intDigits, 1)), '9');
  if (f.decimals > 0) limit += "." + std::string(static_cast<std::size_t>(f.decimals), '9');
  return ru("Число ") + trim(typed) + ru(" не помещается в колонку \"") + trim(col.header) + "\": " +
         (*v < 0 ? ru("наименьшее значение ") : ru("наибольшее значение ")) + groupThousands(limit) + "!";
}

}  // namespace

const BrowseColumn* findColumn(const BrowseSpec& spec, const std::string& field) {
  std::string up = upperAscii(field);
  for (const auto& c : spec.columns)
    if (upperAscii(c.field) == up) return &c;
  return nullptr;
}

std::optional<Text> typeIntoCell(Table& table, const BrowseSpec& spec, const std::string& field,
                                 const Text& typed) {
  if (spec.readOnly) return ru("Изменение данных в режиме просмотра невозможно!");
  const BrowseColumn* col = findColumn(spec, field);
  int f = table.field(field);
  if (!col || f < 0) return ru("Нет такой колонки: ") + upperAscii(field) + "!";
  if (col->edit || !col->directEdit) return ru("Значение этой колонки выбирается из списка (Enter)!");
  if (table.eof()) return ru("Нет текущей записи!");
  if (auto m = tooWide(table.layout()[static_cast<std::size_t>(f)], *col, typed)) return m;
  if (col->check)
    if (auto m = col->check(table, typed)) return m;
  try {
    table.assignTyped(f, typed);
  } catch (const DbfError& e) {
    // The journal's failure goes on to the browse, which offers its way out.
    if (journalBroken(e)) throw;
    return Text(e.what());
  }
  return std::nullopt;
}

bool libraryDeleteRow(Library& lib, Browse& browse) {
  Table& t = browse.table();
  if (t.eof() || t.recCount() == 0) return browse.hasRecords();
  int answer = lib.ALERTBOX(ru("Удаление записи"), {ru("Подтвердите удаление записи")},
                            {ru("Не удалять запись"), ru("Удалить запись")});
  // Answer 2 is the second choice, the deletion; after any other the row stays.
  if (answer == 2) return deleteCurrentRow(browse);
  browse.refreshAll();
  return browse.hasRecords();
}

bool deleteCurrentRow(Browse& browse) {
  Table& t = browse.table();
  if (!t.eof() && t.recCount() > 0) {
    std::uint32_t rec = t.recNo();
    t.deleteRecord();
    t.pack();
    // pack() moves the later records up, so the table goes to the record before: deleting 5 leads
    // to 4. Deleting 1 leads to 1 again, formerly record 2.
    t.goTo(rec > 1 ? rec - 1 : 1);
    if (t.eof()) t.goTop();
  }
  browse.refreshAll();
  return browse.hasRecords();
}

}  // namespace zatrax::ui
