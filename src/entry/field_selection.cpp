#include <charconv>
#include <string>

#include "entry/entry.h"
#include "platform/file_names.h"
#include "ui/holders.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::entry {
namespace {

// The number in the first `width` characters of a list entry (0 when there is none).
std::int64_t leadingNumber(const Text& entry, std::size_t width) {
  Text head = trim(entry.substr(0, width));
  std::int64_t v = 0;
  std::from_chars(head.data(), head.data() + head.size(), v);
  return v;
}

// Offers a list starting at its remembered position; the position becomes the choice,
// or 0 after a cancel. Returns the chosen entry, or nullptr. The title names the book
// ("Выбор учреждения"): the lists look alike, a bare "Выбор" would not say which field
// is being filled.
const Text* choose(ui::Context& ctx, const char* title, const ui::Lines& list, int& remembered) {
  int start = remembered <= static_cast<int>(list.size()) ? remembered : 0;
  int n = ctx.ui.SMENU(list, ru(title), start);
  remembered = n;
  if (n < 1 || n > static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<std::size_t>(n - 1)];
}

// The entries "code name" of the reference records whose `link` field equals `code`
// exactly, followed by the missing-code entry; empty when no record matches.
ui::Lines narrowed(ui::Context& ctx, const char* file, const char* link, const Text& code, const ui::EntryFn& entry,
                   const Text& missing) {
  ui::Lines list = ui::READDBF(ctx, ctx.pathDb() / file, entry,
                               [&](const RecordView& r, const Table& t) { return ui::fieldText(r, t, link) == code; });
  if (!list.empty()) list.push_back(missing);
  return list;
}

ui::Lines subArticles(ui::Context& ctx, const EntryLists& lists, const Text& article) {
  if (lists.ak.empty()) return lists.apodkod;
  return narrowed(ctx, "PODKOD.DB", "KOD", article,
                  [](const RecordView& r, const Table& t) {
                    return ui::fieldText(r, t, "PODKOD") + " " + ui::fieldText(r, t, "NAME");
                  },
                  missingSubArticle());
}

ui::Lines expenseItems(ui::Context& ctx, const EntryLists& lists, const Text& subArticle) {
  if (lists.ap.empty()) return lists.astat;
  return narrowed(ctx, "STAT.DB", "PODKOD", subArticle,
                  [](const RecordView& r, const Table& t) {
                    return ui::fieldNumber(r, t, "STATN", 4) + " " + ui::fieldText(r, t, "NAME");
                  },
                  missingExpense());
}

void select(ui::Context& ctx, const EntryLists& lists, Table& table, const std::string& field) {
  auto& pos = ctx.positions;
  if (field == "YEAR") {
    if (int year = ctx.ui.GOD(); year > 0) table.setNum("YEAR", year);
  } else if (field == "MONTH") {
    if (int month = ctx.ui.MES(); month > 0) table.setNum("MONTH", month);
  } else if (field == "BILL") {
    if (const Text* e = choose(ctx, "Выбор источника финансирования", lists.abill, pos.bill)) table.setNum("BILL", leadingNumber(*e, 2));
  } else if (field == "ORG") {
    if (const Text* e = choose(ctx, "Выбор учреждения", lists.aorg, pos.org)) table.setNum("ORG", leadingNumber(*e, 3));
  } else if (field == "MO") {
    // A journal once chosen (a closing entry included) stays until the row is deleted.
    if (!isBlank(table.str("MO"))) return;
    if (const Text* e = choose(ctx, "Выбор журнала операций", lists.amo, pos.mo)) table.setStr("MO", *e);
  } else if (field == "RAZDEL") {
    if (lists.arazdel.empty()) return;
    if (const Text* e = choose(ctx, "Выбор КБК", lists.arazdel, pos.razdel)) table.setStr("RAZDEL", e->substr(0, 17));
  } else if (field == "KOD") {
    if (const Text* e = choose(ctx, "Выбор статьи", lists.akod, pos.kod)) table.setStr("KOD", e->substr(0, 3));
  } else if (field == "PODKOD") {
    // The article is taken before PODKOD.DB is read: its own KOD field is another thing.
    ui::Lines list = subArticles(ctx, lists, table.str("KOD"));
    if (list.empty()) return;
    if (const Text* e = choose(ctx, "Выбор подстатьи", list, pos.podkod)) table.setStr("PODKOD", e->substr(0, 3));
  } else if (field == "STATN") {
    ui::Lines list = expenseItems(ctx, lists, table.str("PODKOD"));
    if (list.empty()) return;
    if (const Text* e = choose(ctx, "Выбор расхода учреждения по подстатье", list, pos.statn)) table.setNum("STATN", leadingNumber(*e, 4));
  }
}

}  // namespace

void F__VVOD(ui::Context& ctx, const EntryLists& lists, Table& table, const std::string& field) {
  if (table.eof()) return;
  try {
    select(ctx, lists, table, upperAscii(field));
  } catch (const DbfError& e) {
    // A value the field cannot hold (a year picked past 9999) or a failing write:
    // tell the user and keep the entry run going, so its closing still runs.
    ui::tellRefusal(ctx, e);
  }
}

}  // namespace zatrax::entry
