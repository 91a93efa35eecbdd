/*
 * Renders change journal entries as text for the user: list rows, record keys and full
 * field-by-field details. A layout from imageLayout says where each field lies in a record image;
 * fieldValue cuts the stored text out, shownValue adds money formatting or a book name, and
 * fieldLine joins that with the field's caption. The key is built in two stages, a KeyPlan worked
 * out once per table and then keyTextInto run per entry, so the plan must be that of the entry's
 * own table. Both stages and the heading walk the same keyColumns list by position, which keeps
 * plan, rows and heading aligned.
 */
#include "journalview/entry_text.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "store/catalogue.h"
#include "platform/money.h"
#include "ui/clock.h"
#include "ui/number_text.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::journalview {
namespace {

Text cut(const Text& t, std::size_t width) { return padRight(t.substr(0, width), width); }

// Decided by the layout and not by the file name, so the working and archive tables need no list
// here. fieldWords, in contrast, goes by the name.
bool isExpenseTable(const Layout& l) {
  for (const auto& f : l)
    if (f.name == "YEAR") return true;
  return false;
}

}  // namespace

Text actionWords(char action) {
  using journal::Action;
  switch (static_cast<Action>(action)) {
    case Action::Added: return ru("Добавлена");
    case Action::Changed: return ru("Изменена");
    case Action::Deleted: return ru("Удалена");
    case Action::IntoArchive: return ru("В архив");
    case Action::FromArchive: return ru("Из архива");
    case Action::Restored: return ru("Восстановлено");
    case Action::Returned: return ru("Возврат");
    case Action::NewJournal: return ru("Новый журнал");
  }
  // A letter outside the known actions is shown as it is, so the row can still be read.
  return Text(1, action);
}

Text tableWords(const std::string& table) {
  static const std::map<std::string, const char*> words = {
      {"FACT.DB", "Фактические расходы"}, {"LIMIT.DB", "Смета"},
      {"AFACT.DB", "Архив факт. расходов"}, {"ALIMIT.DB", "Архив сметы"},
      {"UCH.DB", "Учреждения"},           {"SCET.DB", "Источники финанс."},
      {"MO.DB", "Журналы операций"},      {"RAZDEL.DB", "КБК"},
      {"KOD.DB", "Статьи"},               {"PODKOD.DB", "Подстатьи"},
      {"STAT.DB", "Расходы учреждения"},  {"GRUP.DB", "Группы расходов"},
      {"VEDOMOST.DB", "Настройка ведомостей"}};
  if (table.empty()) return ru("Все данные");
  // The keys are upper case, so the name is raised before the search; a table without words comes
  // back spelled as the caller gave it.
  auto it = words.find(upperAscii(table));
  return it == words.end() ? Text(table) : ru(it->second);
}

Text fieldWords(const std::string& table, const std::string& field) {
  const std::string t = upperAscii(table);
  const bool limit = t == "LIMIT.DB" || t == "ALIMIT.DB";
  const bool expense = limit || t == "FACT.DB" || t == "AFACT.DB";
  // As the entry window's and the books' column headings say them.
  static const std::map<std::string, const char*> ofExpenses = {
      {"YEAR", "Год"},        {"MONTH", "Месяц"},         {"BILL", "Источник финансирования"},
      {"ORG", "Учреждение"},  {"MO", "Журнал операций"},  {"RAZDEL", "КБК"},
      {"KOD", "Статья"},      {"PODKOD", "Подстатья"},    {"STATN", "Расход учреждения"},
      {"SUMMA", "Сумма"}};
  static const std::map<std::string, const char*> ofLimits = {
      {"SUMMA2", "Утверждено по смете"}, {"SUMMA", "Ассигнования (ЛБО)"}, {"SUMMA1", "Кассовые расходы"}};
  static const std::map<std::string, const char*> ofBooks = {
      {"NOM", "Номер"},   {"NUMBER", "Номер"},  {"NAME", "Наименование"}, {"UCH", "Наименование"},
      {"KODVID", "Код вида деятельности"},    {"MO", "Журнал операций"},  {"PODKOD", "Подстатья"},
      {"GRUP", "Группа"}, {"STATN", "Расход учреждения"}};
  // The limit words must be tried first because SUMMA is in both maps: for LIMIT.DB it gives
  // "Ассигнования (ЛБО)", for FACT.DB "Сумма". A limit table's YEAR is not found here and falls
  // through to the expense words.
  if (limit)
    if (auto it = ofLimits.find(field); it != ofLimits.end()) return ru(it->second);
  if (expense)
    if (auto it = ofExpenses.find(field); it != ofExpenses.end()) return ru(it->second);
  if (!expense) {
    // KOD means different things in different books, so it is settled before the map that all
    // books share.
    if (field == "KOD") return t == "RAZDEL.DB" ? ru("Код") : ru("Статья");
    if (auto it = ofBooks.find(field); it != ofBooks.end()) return ru(it->second);
  }
  return field;
}

Layout imageLayout(const fs::path& pathDb, const std::string& table) {
  Layout l;
  if (table.empty()) return l;
  try {
    // The table's own layout is preferred because it reflects the file as it stands. If reading it
    // throws, the built-in layout is used, and if that throws too the result is empty, which
    // callers must test for.
    l = Table::readLayout(resolveFile(pathDb / table));
  } catch (const std::exception&) {
    try {
      l = store::layoutOf(table);
    } catch (const std::exception&) {
      return {};
    }
  }
  // Offsets are counted afresh from 0 because an image starts at the first field, without the
  // record's leading deletion mark. Fields of lengths 4, 2 and 3 get offsets 0, 4 and 6.
  int offset = 0;
  for (auto& f : l) {
    f.offset = offset;
    offset += f.length;
  }
  return l;
}

Text fieldValue(const std::string& image, const FieldDef& f) {
  const auto from = static_cast<std::size_t>(f.offset);
  // An image may be shorter than the layout; a field past its end reads as blank, where substr
  // would throw for a start beyond the size.
  if (from >= image.size()) return Text();
  Text v = trim(image.substr(from, static_cast<std::size_t>(f.length)));
  // Stored dates are YYYYMMDD: "20240305" becomes "05.03.2024". A value of another length is left
  // as stored.
  if (f.type == 'D' && v.size() == 8) v = v.substr(6, 2) + "." + v.substr(4, 2) + "." + v.substr(0, 4);
  return v;
}

namespace {

Text valueOf(const std::string& image, const Layout& layout, const char* field) {
  for (const auto& f : layout)
    if (f.name == field) return fieldValue(image, f);
  return {};
}

// The list's key columns; a book's code stands in the column of the same code.
struct KeyColumn {
  const char* heading;
  std::size_t width;
  bool right;
  const char* field;  // of an expense record
  std::map<std::string, const char*> ofBooks;
};

// The order here is the order on screen, and KeyPlan::columns() has one element for each of these
// at the same index. Adding or moving a column needs nothing else in the plan, but `width` governs
// both heading and rows.
const std::vector<KeyColumn>& keyColumns() {
  static const std::vector<KeyColumn> c = {
      {"Период", 7, false, "YEAR", {}},
      {"Ист", 3, true, "BILL", {{"SCET.DB", "NUMBER"}}},
      {"Учр", 3, true, "ORG", {{"UCH.DB", "NOM"}}},
      {"Журнал", 10, false, "MO", {{"MO.DB", "MO"}}},
      {"КБК", 17, false, "RAZDEL", {{"RAZDEL.DB", "KOD"}}},
      {"Ст.", 3, false, "KOD", {{"KOD.DB", "KOD"}, {"PODKOD.DB", "KOD"}}},
      {"Подст", 5, false, "PODKOD", {{"PODKOD.DB", "PODKOD"}, {"STAT.DB", "PODKOD"}}},
      {"Расход", 6, true, "STATN", {{"STAT.DB", "STATN"}}},
      {"Сумма", 14, true, "SUMMA", {}}};
  return c;
}

Text column(const Text& v, const KeyColumn& c) {
  const Text t = v.substr(0, c.width);
  return c.right ? padLeft(t, c.width) : padRight(t, c.width);
}

// Decimals tell an amount from a numeric code: a numeric field without them goes on to the name
// lookup in shownValue.
bool isAmount(const FieldDef& f) { return (f.type == 'N' || f.type == 'F') && f.decimals > 0; }

}  // namespace

Text shownValue(const std::string& table, const std::string& image, const FieldDef& f, const Layout& layout,
                BookNames& names) {
  const Text v = fieldValue(image, f);
  if (v.empty()) return v;
  if (isAmount(f)) {
    if (auto m = parseMoney(v)) return ui::amountText(*m);
    return v;
  }
  // Names are looked up only where a record refers to books by code. In the other tables the value
  // is shown alone.
  if (!isExpenseTable(layout) && upperAscii(table) != "STAT.DB") return v;
  const Text name = names.name(f.name, v, valueOf(image, layout, "KOD"));
  return name.empty() ? v : v + " " + name;
}

Text fieldLine(const journal::Entry& e, const FieldDef& f, const Layout& layout, BookNames& names) {
  const Text word = fieldWords(e.table, f.name);
  const Text was = e.before.empty() ? Text() : shownValue(e.table, e.before, f, layout, names);
  const Text is = e.after.empty() ? Text() : shownValue(e.table, e.after, f, layout, names);
  const bool both = !e.before.empty() && !e.after.empty();
  // A blank value is "-", so that "Месяц: - -> 3" reads as typed into a blank field.
  auto shown = [](const Text& v) { return v.empty() ? Text("-") : v; };
  // The stored values are compared, not the shown ones, so the arrow depends on the data and not
  // on formatting or on names in the books.
  if (both && fieldValue(e.before, f) != fieldValue(e.after, f)) return word + ": " + shown(was) + " -> " + shown(is);
  return word + ": " + shown(e.after.empty() ? was : is);
}

namespace {

// A field's value as fieldValue gives it, without the copy: for telling whether two
// images differ in it or whether it is blank.
std::string_view storedValue(const std::string& image, const FieldDef& f) {
  const auto from = static_cast<std::size_t>(f.offset);
  if (from >= image.size()) return {};
  // A field only partly inside the image yields the part that is there, since substr stops at the
  // end.
  std::string_view v = std::string_view(image).substr(from, static_cast<std::size_t>(f.length));
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  // The view points into `image` and must not outlive it or be used after it changes.
  return v;
}

int indexOf(const Layout& layout, std::string_view field) {
  for (std::size_t i = 0; i < layout.size(); ++i)
    if (layout[i].name == field) return static_cast<int>(i);
  return -1;
}

void appendColumn(Text& out, std::string_view v, const KeyColumn& c) {
  // Cutting first keeps the unsigned subtraction below from wrapping. "3" in a right-aligned
  // column of width 3 becomes two blanks, the digit and the separating blank.
  v = v.substr(0, c.width);
  if (c.right) out.append(c.width - v.size(), ' ');
  out += v;
  if (!c.right) out.append(c.width - v.size(), ' ');
  out += ' ';
}

}  // namespace

KeyPlan::KeyPlan(const std::string& table, Layout layout) : layout_(std::move(layout)) {
  // From here on only `layout_` may be read, as the parameter has been moved from.
  expense_ = isExpenseTable(layout_);
  const std::string t = upperAscii(table);
  const bool limit = t == "LIMIT.DB" || t == "ALIMIT.DB";
  inColumn_.assign(layout_.size(), false);
  // Flags the field as shown in a column and returns its index, or -1 when the layout lacks it; -1
  // later gives a blank column.
  auto mark = [&](std::string_view field) {
    const int i = indexOf(layout_, field);
    if (i >= 0) inColumn_[static_cast<std::size_t>(i)] = true;
    return i;
  };
  for (const auto& c : keyColumns()) {
    Column col;
    const std::string field = c.field;
    if (field == "YEAR") {
      year_ = mark("YEAR");
      month_ = mark("MONTH");
      // Year and month share one column, so both are marked, and their places are kept apart from
      // the column's own `field`.
      col.period = true;
    } else if (!(limit && field == "SUMMA")) {
      // In a limit table SUMMA is kept out of the column: the column stays blank, and the field,
      // being unmarked, is listed by name with the other fields.
      col.field = mark(field);
      col.amount = field == "SUMMA";
    }
    // A book's code stands in the column of the same code.
    if (auto it = c.ofBooks.find(t); it != c.ofBooks.end()) col.ofBook = indexOf(layout_, it->second);
    columns_.push_back(col);
  }
  // An entry of the whole table: the columns stay blank.
  for (const auto& c : keyColumns()) appendColumn(blankColumns_, {}, c);
  if (!expense_) {
    // Outside the expense tables only the book's code fields stand in a column.
    inColumn_.assign(layout_.size(), false);
    for (const auto& col : columns_)
      if (col.ofBook >= 0) inColumn_[static_cast<std::size_t>(col.ofBook)] = true;
  }
}

Text keyText(const journal::Entry& e, const Layout& layout, BookNames& names) {
  return keyText(e, KeyPlan(e.table, layout), names);
}

Text keyText(const journal::Entry& e, const KeyPlan& plan, BookNames& names) {
  Text key;
  keyTextInto(e, plan, names, key);
  return key;
}

void keyTextInto(const journal::Entry& e, const KeyPlan& plan, BookNames& names, Text& cols) {
  using journal::Action;
  using journal::is;
  const Layout& layout = plan.layout();
  // A deletion is described by what was there before; other entries by what they left, or by the
  // image before when nothing was left, as in a return that removed a record.
  const std::string& image = is(e.action, Action::Deleted) || e.after.empty() ? e.before : e.after;
  const bool ofTheWholeTable =
      is(e.action, Action::IntoArchive) || is(e.action, Action::FromArchive) || is(e.action, Action::Restored);
  if (ofTheWholeTable || layout.empty() || image.empty()) {
    // The note starts after the full width of the blank columns, 68 characters and 9 separators,
    // so it lines up with the change text of other rows.
    cols.assign(plan.blankColumns());
    cols += e.note;
    return;
  }
  // The values as fieldValue gives them, most without a copy (a date is rewritten).
  Text held;
  const auto value = [&](int field) -> std::string_view {
    if (field < 0) return {};
    const FieldDef& f = layout[static_cast<std::size_t>(field)];
    if (f.type != 'D') return storedValue(image, f);
    // `held` is the one buffer for rewritten dates, so a view from here is good only until the
    // next date is read.
    held = fieldValue(image, f);
    return held;
  };
  Text v;
  cols.clear();
  cols.reserve(plan.blankColumns().size() + 64);
  const auto& columns = keyColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const KeyPlan::Column& c = plan.columns()[i];
    if (plan.expense() && c.period) {
      // Copied because the next call of value() may overwrite `held`. Year "2024" and month "3"
      // give "2024/03", which fills the width of 7.
      const Text month(value(plan.monthField()));
      v = value(plan.yearField());
      v += '/';
      if (month.size() < 2) v += '0';
      v += month;
      appendColumn(cols, v, columns[i]);
    } else if (plan.expense() && c.amount) {
      const std::string_view stored = value(c.field);
      if (auto m = parseMoney(stored)) {
        appendColumn(cols, ui::amountText(*m), columns[i]);
      } else {
        // Text that does not parse as money is shown as stored, so odd data stays visible.
        appendColumn(cols, stored, columns[i]);
      }
    } else {
      appendColumn(cols, value(plan.expense() ? c.field : c.ofBook), columns[i]);
    }
  }
  // A change names what changed; an added or deleted record the fields not in a column.
  const bool both = !e.before.empty() && !e.after.empty();
  if (both && e.before == e.after) return;  // no field changed
  Text rest;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const FieldDef& f = layout[i];
    const bool changed = both && storedValue(e.before, f) != storedValue(e.after, f);
    // For a change, a field is listed when it differs even if it has a column, since the column
    // shows only one side: a new sum stands there and again as "Сумма: 20,00 -> 25,50". For a
    // single image, blank fields and those in a column are skipped.
    if (both ? !changed : (plan.inColumn(i) || storedValue(image, f).empty())) continue;
    rest += (rest.empty() ? "" : "; ") + fieldLine(e, f, layout, names);
  }
  cols += rest;
}

Text listHeader() {
  // The spacing must match the widths in rowText: 10, 8, 16, 10, 13 and 20, each followed by one
  // blank, so the key columns start after 83 characters.
  Text h = ru("Дата       Время    Пользователь     Раб. место Действие      Таблица              ");
  for (const auto& c : keyColumns()) h += column(ru(c.heading), c) + " ";
  return h + ru("Изменено (было -> стало) / прочие поля");
}

Text rowText(const journal::Entry& e, const Text& key) {
  // A date that is not valid leaves ten blanks, which keeps the later columns in place.
  return cut(e.date.ok() ? ui::formatDate(e.date) : Text(), 10) + " " + cut(e.time, 8) + " " + cut(e.user, 16) + " " +
         cut(e.host, 10) + " " + cut(actionWords(e.action), 13) + " " + cut(tableWords(e.table), 20) + " " + key;
}

ui::Lines detailLines(const journal::Entry& e, const Layout& layout, BookNames& names, const Text& routineWords) {
  ui::Lines out;
  out.push_back(ru("Запись журнала ") + std::to_string(e.recNo) + ": " + (e.date.ok() ? ui::formatDate(e.date) : Text()) +
                " " + e.time);
  out.push_back(ru("Кто: ") + e.user + " (" + e.host + ")" + (routineWords.empty() ? Text() : ", " + routineWords));
  out.push_back(actionWords(e.action) + ": " + tableWords(e.table));
  if (!e.note.empty()) out.push_back(e.note);
  // Without a layout or images there are no fields to read, so the lines about who, when and what
  // are the whole answer.
  if (layout.empty() || (e.before.empty() && e.after.empty())) return out;
  const bool both = !e.before.empty() && !e.after.empty();
  out.push_back(Text());
  out.push_back(both ? ru("Поля записи (* - изменено: было -> стало):") : ru("Поля записи:"));
  for (const auto& f : layout) {
    const bool changed = both && fieldValue(e.before, f) != fieldValue(e.after, f);
    // Each field is listed here, blank or unchanged ones too, unlike the list's key. The
    // two-character prefix keeps marked and unmarked lines aligned.
    out.push_back((changed ? "* " : "  ") + fieldLine(e, f, layout, names));
  }
  return out;
}

}  // namespace zatrax::journalview
