/*
 * Runs the journal window as one long list over a single JournalRows object, which holds the
 * filter and the rows it lets through. The list draws itself and runs its commands through
 * callbacks set in JURNAL, so filtering, returning a change and saving for Excel act on the same
 * rows that are on the screen. Opening a row joins the entry's own lines, its typing steps and a
 * line on what became of the change since. A return adds an entry to the journal, so the rows are
 * read again after it and the cursor's row is looked up by record number.
 */
#include "journalview/jurnal.h"

#include <algorithm>
#include <cstdio>

#include "journalview/entry_history.h"
#include "journalview/entry_return.h"
#include "journalview/entry_text.h"
#include "journalview/journal_rows.h"
#include "journalview/return_question.h"
#include "platform/date_text.h"
#include "platform/dbf_error.h"
#include "platform/file_names.h"
#include "platform/money.h"
#include "sheet/sheet.h"
#include "sheet/xlsx_writer.h"
#include "ui/clock.h"
#include "ui/holders.h"
#include "ui/journaled.h"
#include "ui/number_text.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::journalview {
namespace {

// "DD.MM.YYYY", or blank for none; false for anything else.
bool readDate(const Text& typed, std::optional<std::chrono::year_month_day>& out) {
  const Text t = trim(typed);
  // Cleared first, so a blank or refused date leaves no old value in `out`.
  out.reset();
  // A date mask with nothing but its dots counts as no date, in its full form and in its trimmed
  // one.
  if (t.empty() || t == "  .  .    " || t == ".  .") return true;
  // ok() turns down a day the calendar lacks, such as 30.02.2024, and the year limit turns down
  // one such as 01.01.0204.
  const auto ymd = readDayMonthYear(t);
  if (!ymd || !ymd->ok() || static_cast<int>(ymd->year()) < 1900) return false;
  out = ymd;
  return true;
}

Text dateText(const std::optional<std::chrono::year_month_day>& d) { return d ? ui::formatDate(*d) : Text(); }

// The actions a user meets in the list, as the list words them.
ui::Lines actionList() {
  using journal::Action;
  // The words come from actionWords, as in the list, so that a choice made here matches as a part
  // of the action's words in the filter.
  ui::Lines out;
  for (Action a : {Action::Added, Action::Changed, Action::Deleted, Action::Returned, Action::IntoArchive,
                   Action::FromArchive, Action::Restored, Action::NewJournal})
    out.push_back(actionWords(journal::letter(a)));
  return out;
}

// The menu text of the routine that made an entry; the entry run's by the table it typed.
Text routineOf(ui::Context& ctx, const journal::Entry& e) {
  // Without a menu lookup the routine's bare name is shown; the same happens below when the lookup
  // knows no words for it.
  if (!ctx.routineWords) return e.routine;
  int arg = 0;
  // VVOD is told apart by its table: 2 for LIMIT.DB in any letter case, 1 for another table. Other
  // routines are looked up with 0.
  if (e.routine == "VVOD") arg = upperAscii(e.table) == "LIMIT.DB" ? 2 : 1;
  const Text words = ctx.routineWords(e.routine, arg);
  return words.empty() ? Text(e.routine) : words;
}

// The entry in full; a record typed in one sitting with its steps under it.
ui::Lines fullView(ui::Context& ctx, JournalRows& rows, std::size_t row) {
  const journal::Entry e = rows.at(row);
  const Layout& layout = rows.layout(e.table);
  ui::Lines lines = detailLines(e, layout, rows.names(), routineOf(ctx, e));
  const auto steps = rows.steps(row);
  // A row of one entry is already told in full by its detail lines.
  if (steps.size() < 2) return lines;
  lines.push_back(Text());
  lines.push_back(ru("Ввод записи по шагам (записи журнала ") + std::to_string(steps.front().recNo) + "-" +
                  std::to_string(steps.back().recNo) + "):");
  for (const auto& step : steps) {
    Text what;
    for (const auto& f : layout) {
      // An addition has no image before it, so its filled fields are listed and the blank ones
      // skipped. A later step lists the fields whose value differs: if one sum goes from 5 to 7
      // and the rest stays, that sum is the step's whole line.
      const bool added = step.before.empty() && !fieldValue(step.after, f).empty();
      if (added || (!step.before.empty() && fieldValue(step.before, f) != fieldValue(step.after, f)))
        what += (what.empty() ? "" : "; ") + fieldLine(step, f, layout, rows.names());
    }
    lines.push_back("  " + step.time + " " + actionWords(step.action) + ": " + what);
  }
  return lines;
}

void chooseFilter(ui::Context& ctx, JournalRows& rows) {
  const JournalFilter& f = rows.filter();
  // The form opens with the filter in force, so one condition can be changed without typing the
  // others again. The order of the fields matters: the check and the reading below go by index.
  const std::vector<ui::FormField> fields = {
      {ru("С даты (ДД.ММ.ГГГГ)"), dateText(f.from), Text()}, {ru("По дату (ДД.ММ.ГГГГ)"), dateText(f.to), Text()},
      {ru("Пользователь"), f.user, Text()},                 {ru("Таблица"), f.table, Text()},
      {ru("Действие"), f.action, Text(), actionList()},   {ru("Текст в записи"), f.text, Text()}};
  auto check = [](const std::vector<Text>& v) -> std::optional<ui::FormRefusal> {
    std::optional<std::chrono::year_month_day> from, to;
    if (v.size() > 0 && !readDate(v[0], from)) return ui::FormRefusal{0, ru("Поле \"С даты\": дата в виде ДД.ММ.ГГГГ!")};
    if (v.size() > 1 && !readDate(v[1], to)) return ui::FormRefusal{1, ru("Поле \"По дату\": дата в виде ДД.ММ.ГГГГ!")};
    // Equal dates pass, which selects a single day.
    if (from && to && *from > *to) return ui::FormRefusal{1, ru("Поле \"По дату\": дата раньше, чем \"С даты\"!")};
    return std::nullopt;
  };
  auto typed = ctx.ui.XGET(ru("Отбор записей журнала"), ru("Пустое поле - без условия"), fields, check);
  if (!typed) return;
  // Six values are read by index below; a shorter answer is padded with blanks, which mean no
  // condition.
  typed->resize(fields.size());
  JournalFilter next;
  // The check kept its dates to itself, so they are read again here for the filter.
  if (!readDate((*typed)[0], next.from) || !readDate((*typed)[1], next.to)) return;
  next.user = trim((*typed)[2]);
  next.table = trim((*typed)[3]);
  next.action = trim((*typed)[4]);
  next.text = trim((*typed)[5]);
  ctx.ui.PROCESS(ru("Отбор записей журнала..."));
  rows.setFilter(std::move(next));
  ctx.ui.PROCESS_OFF();
}

// A field of an image as a cell an auditor can filter and sum: an amount or a number as a
// number, anything else as text.
sheet::Cell cellOf(const std::string& image, const FieldDef& f) {
  // A blank value gives an empty cell, not a zero, so a missing amount stays distinct from an
  // amount of 0.
  const Text v = fieldValue(image, f);
  if (image.empty() || v.empty()) return sheet::Cell::empty();
  if (f.type == 'N' || f.type == 'F') {
    if (f.decimals > 0) {
      if (auto m = parseMoney(v)) return sheet::Cell::of(*m);
    } else if (auto n = parseDecimal(v, 0)) {
      return sheet::Cell::whole(*n);
    }
  }
  // A numeric field whose characters do not parse also ends here and is kept as text instead of
  // being dropped.
  return sheet::Cell::of(v);
}

// Goes over the rows twice: the header needs the full set of column words before the first body
// row is laid out, and those words depend on which tables are shown.
void saveShown(ui::Context& ctx, JournalRows& rows) {
  // A column pair (before, after) for each field word of the tables shown, in the order
  // they first come: the same word of two tables shares its columns.
  std::vector<Text> words;
  for (std::size_t i = 0; i < rows.count(); ++i) {
    const journal::Entry& e = rows.at(i);
    for (const auto& f : rows.layout(e.table)) {
      const Text w = fieldWords(e.table, f.name);
      if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    }
  }
  sheet::Sheet s;
  s.name = ru("Журнал изменений");
  s.title = ru("Журнал изменений");
  s.orientation = sheet::Orientation::Landscape;
  s.add(sheet::RowKind::Title).text(ru("ЖУРНАЛ ИЗМЕНЕНИЙ"));
  // The heading takes the status up to its first run of three spaces, or the whole of it when
  // there is none.
  s.add(sheet::RowKind::Heading).text(rows.status().substr(0, rows.status().find("   ")));
  auto& header = s.add(sheet::RowKind::Header);
  for (const char* h : {"Дата", "Время", "Пользователь", "Рабочее место", "Действие программы", "Действие", "Таблица"})
    header.text(ru(h));
  for (const auto& w : words) header.text(w + ru(" (было)")).text(w + ru(" (стало)"));
  header.text(ru("Примечание"));
  for (std::size_t i = 0; i < rows.count(); ++i) {
    const journal::Entry e = rows.at(i);
    auto& r = s.add(sheet::RowKind::Body)
                  .text(e.date.ok() ? ui::formatDate(e.date) : Text())
                  .text(e.time)
                  .text(e.user)
                  .text(e.host)
                  .text(routineOf(ctx, e))
                  .text(actionWords(e.action))
                  .text(tableWords(e.table));
    // The pairs start after the seven fixed cells. The word at index 3 has its old value at 7 + 6
    // = 13 and its new one at 14.
    const std::size_t from = r.cells.size();
    // The room for the pairs is made at once, so cells can be set by index; words that the entry's
    // table lacks stay empty.
    r.skip(static_cast<int>(words.size() * 2));
    for (const auto& f : rows.layout(e.table)) {
      // The search finds its word, since the first pass collected the words of these same rows.
      const auto at = static_cast<std::size_t>(std::find(words.begin(), words.end(), fieldWords(e.table, f.name)) - words.begin());
      r.cells[from + 2 * at] = cellOf(e.before, f);
      r.cells[from + 2 * at + 1] = cellOf(e.after, f);
    }
    r.text(e.note);
  }
  auto target = ctx.ui.GETFILENAME(ctx.programDir / fromCp866(s.fileName()), ru("Сохранить журнал для Excel"));
  if (!target) return;
  if (auto failure = sheet::saveXlsx(s, *target)) {
    ctx.ui.ERRORBOX({ru("Файл не сохранён:"), *failure});
    return;
  }
  ctx.ui.MADEINFORM({ru("Записей журнала сохранено: ") + ui::countText(rows.count()), toCp866(target->string())});
}

// What the entry in full says of the change since: returned, changed again, or never made.
std::optional<Text> whatBecameOf(ui::Context& ctx, const journal::Entry& e) try {
  const EntryHistory history(ctx.pathDb(), e);
  // A return still in effect is told first, whatever the table holds now.
  if (auto v = history.returnInEffect()) return ru("Возвращено: ") + entryName(*v) + ".";
  const auto reached = changeSeenInTable(ctx.pathDb(), e);
  // Nothing is said when the table gives no answer or when the change is still seen in it. A plain
  // "no" goes on to look for a later change that explains it.
  if (!reached || *reached) return std::nullopt;
  if (auto later = history.laterChange())
    return (journal::is(later->action, journal::Action::Restored) ? ru("Данные позже восстановлены из копии: ") : ru("Изменено позже: ")) +
           entryName(*later) + ".";
  return ru("Не выполнено: таблица держит запись в прежнем виде.");
} catch (const DbfError&) {
  // A DbfError costs just this one line; the entry itself is still shown.
  return std::nullopt;
}

}  // namespace

void JURNAL(ui::Context& ctx) {
  if (!ctx.journal) ui::startJournal(ctx);
  std::unique_ptr<JournalRows> rows;
  try {
    rows = std::make_unique<JournalRows>(ctx.pathDb());
  } catch (const DbfError& e) {
    // Declining a new journal leaves the window unopened. After accepting, the second read stands
    // outside the try, so an error there goes to the caller.
    if (!ui::offerNewJournal(ctx, {Text(e.what()), ru("Журнал не изменён; его можно восстановить из архивной копии.")}))
      return;
    rows = std::make_unique<JournalRows>(ctx.pathDb());
  }
  ui::LongListSpec spec;
  spec.title = ru("Журнал изменений");
  spec.header = listHeader();
  // The callbacks hold references to `rows` and `ctx`, so the list must be done with them when
  // LONGLIST returns.
  spec.count = [&] { return rows->count(); };
  spec.row = [&](std::size_t i) { return rows->row(i); };
  spec.status = [&] { return rows->status(); };
  spec.open = [&](std::size_t i) {
    const journal::Entry e = rows->at(i);
    ui::Lines lines = fullView(ctx, *rows, i);
    // The line goes in as the fourth, so the view must have at least three lines before it.
    if (auto said = whatBecameOf(ctx, e)) lines.insert(lines.begin() + 3, *said);
    ctx.ui.MADEINFORM(lines);
  };
  spec.commands.push_back({ru("Отбор"), "Ctrl+F", "filter", [&](std::size_t) -> std::optional<std::size_t> {
                             chooseFilter(ctx, *rows);
                             return std::nullopt;
                           }});
  // The return's own entry comes in on top: the cursor stays on the entry returned, so a
  // second Ctrl+Z is refused instead of returning the entry that moved under it.
  spec.commands.push_back({ru("Вернуть"), "Ctrl+Z", "return", [&](std::size_t i) -> std::optional<std::size_t> {
                             if (rows->count() == 0) return std::nullopt;
                             // A copy, because the entry is still needed after reload() has read
                             // the journal again.
                             const journal::Entry e = rows->at(i);
                             try {
                               if (returnEntry(ctx, e)) {
                                 rows->reload();
                                 // Row numbers shift when the journal grows, so the row is found
                                 // by the entry's number; it may be absent under the filter, and
                                 // then no row is given back.
                                 const auto at = rows->rowOf(e.recNo);
                                 ctx.ui.MADEINFORM(returnedLines(e, rows->layout(e.table)));
                                 return at;
                               }
                             } catch (const DbfError& err) {
                               // Tables the failed return may have left open are closed before the
                               // user is told.
                               ctx.db.closeAll();
                               ui::tellRefusal(ctx, err);
                             }
                             return std::nullopt;
                           }});
  spec.commands.push_back({ru("В Excel"), "Ctrl+E", "excel", [&](std::size_t) -> std::optional<std::size_t> {
                             saveShown(ctx, *rows);
                             return std::nullopt;
                           }});
  ctx.ui.LONGLIST(spec);
}

}  // namespace zatrax::journalview
