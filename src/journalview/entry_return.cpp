#include "journalview/entry_return.h"

#include <optional>

#include "journalview/entry_history.h"
#include "journalview/entry_text.h"
#include "journalview/return_question.h"
#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "ui/clock.h"
#include "ui/holders.h"
#include "ui/records_at_once.h"
#include "server/server_tables.h"
#include "ui/tables.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::journalview {
namespace {

Text nothingChanged() { return ru("Ничего не изменено."); }

// Images are journaled without their trailing blanks, so they must be filled up to the full width
// before they can equal a stored record.
std::string padded(std::string image, std::size_t width) {
  if (image.size() < width) image.append(width - image.size(), ' ');
  return image;
}

// The record holding `image`, or none; the table is left on it.
std::optional<std::uint32_t> findImage(Table& t, const std::string& image) {
  // The deletion flag takes the first byte of a record: a record length of 101 leaves 100 bytes of
  // fields, starting at data() + 1. Of several equal records the first that is not deleted is
  // taken.
  const std::size_t width = t.recordLength() - 1;
  for (t.goTop(); !t.eof(); t.skip())
    if (!t.deleted() && std::string_view(t.record().data() + 1, width) == image) return t.recNo();
  return std::nullopt;
}

// The images an entry of its action must carry: a deletion only the record before, an
// addition only the record after, a change both. Anything else is a damaged entry.
bool wellFormed(const journal::Entry& e) {
  using journal::Action;
  const bool before = !e.before.empty(), after = !e.after.empty();
  switch (static_cast<Action>(e.action)) {
    case Action::Added: return !before && after;
    case Action::Deleted: return before && !after;
    case Action::Changed: return before && after;
    case Action::Returned: return before || after;
    default: return false;
  }
}

bool isNumber(std::string_view v) {
  std::size_t i = 0;
  if (i < v.size() && v[i] == '-') ++i;
  bool digits = false, point = false;
  for (; i < v.size(); ++i) {
    if (v[i] >= '0' && v[i] <= '9') digits = true;
    else if (v[i] == '.' && !point) point = true;
    else return false;
  }
  return digits;
}

// An image written under the table's present layout: a field added, dropped or widened
// since shifts the bytes, and a number or a date then no longer reads as one.
bool fitsLayout(const std::string& image, std::size_t width, const Layout& layout) {
  if (image.size() > width) return false;
  const std::string whole = padded(image, width);
  for (const auto& f : layout) {
    const auto from = static_cast<std::size_t>(f.offset), length = static_cast<std::size_t>(f.length);
    if (from + length > whole.size()) return false;
    const Text v = trim(std::string_view(whole).substr(from, length));
    if (v.empty()) continue;
    if ((f.type == 'N' || f.type == 'F') && !isNumber(v)) return false;
    if (f.type == 'D' && (v.size() != 8 || !isNumber(v) || v[0] == '-' || v.find('.') != Text::npos)) return false;
    if (f.type == 'L' && Text("TFYN?tfyn").find(v) == Text::npos) return false;
  }
  return true;
}

// The month of the record, when the archive twin holds it: a record put back into the
// working table would be counted twice, or land beside a month the archive holds.
std::optional<Text> archivedMonth(ui::Context& ctx, const std::string& table, const std::string& image,
                                  const Layout& layout) {
  const std::string up = upperAscii(table);
  if (image.empty() || (up != "FACT.DB" && up != "LIMIT.DB")) return std::nullopt;
  int year = -1, mon = -1;
  for (const auto& f : layout) {
    if (f.name == "YEAR") year = std::atoi(fieldValue(image, f).c_str());
    if (f.name == "MONTH") mon = std::atoi(fieldValue(image, f).c_str());
  }
  if (year <= 0 || mon <= 0) return std::nullopt;
  const fs::path twin = ctx.pathDb() / ("A" + up);
  if (!fileExists(twin)) return std::nullopt;
  auto a = Table::open(resolveFile(twin), OpenMode::Shared);
  const int fy = a->fieldOrThrow("YEAR"), fm = a->fieldOrThrow("MONTH");
  bool found = false;
  a->forEach([&](const RecordView& r) { found = found || (r.num(fy) == year && r.num(fm) == mon); });
  if (!found) return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%04d", mon, year);
  return Text(buf);
}

// Why the entry cannot be returned into the held table `t`, or nothing when it can.
// Every check runs under the hold, so that no archive move or other return comes between.
std::optional<ui::Lines> refusalUnderHold(ui::Context& ctx, Table& t, const journal::Entry& e, const Layout& layout) {
  const std::size_t width = t.recordLength() - 1;
  for (const std::string* image : {&e.before, &e.after})
    if (!image->empty() && !fitsLayout(*image, width, layout))
      return ui::Lines{ru("Запись журнала не подходит к таблице ") + e.table + ru(": изменилось её устройство."),
                       nothingChanged()};
  if (auto by = EntryHistory(ctx.pathDb(), e).returnInEffect())
    return ui::Lines{ru("Это изменение уже возвращено: ") + entryName(*by) + ".", nothingChanged()};
  for (const std::string* image : {&e.before, &e.after})
    if (auto month = archivedMonth(ctx, e.table, *image, layout))
      return ui::Lines{ru("Месяц ") + *month + ru(" перенесён в архив."),
                       ru("Извлеките его из архива (меню \"Архив\") и повторите."), nothingChanged()};
  if (e.after.empty()) {
    if (findImage(t, padded(e.before, width)))
      return ui::Lines{ru("В таблице \"") + tableWords(e.table) + ru("\" эта запись уже есть:"),
                       ru("её ввели снова или вернули восстановлением из копии."), nothingChanged()};
  } else if (!findImage(t, padded(e.after, width))) {
    return ui::Lines{ru("В таблице \"") + tableWords(e.table) + ru("\" нет этой записи в том виде,"),
                     ru("в каком её оставило это изменение: её изменили или удалили позже."),
                     ru("Верните сначала более поздние изменения этой записи."), nothingChanged()};
  }
  return std::nullopt;
}

journal::Entry returnOf(const journal::Entry& e) {
  journal::Entry v;
  v.action = journal::letter(journal::Action::Returned);
  v.table = e.table;
  v.before = e.after;
  v.after = e.before;
  v.note = ru("Возвращена запись журнала ") + std::to_string(e.recNo) + ru(" от ") + ui::formatDate(e.date) + " " +
           e.time + " (" + actionWords(e.action) + ")";
  return v;
}

// The record as it was before the entry: an added one deleted, a changed one given its
// image before, a deleted one appended again.
void putBack(Table& t, const journal::Entry& e) {
  const std::size_t width = t.recordLength() - 1;
  const auto at = e.after.empty() ? std::nullopt : findImage(t, padded(e.after, width));
  if (e.before.empty()) {
    t.goTo(*at);
    t.deleteRecord();
    t.pack();
  } else if (at) {
    t.goTo(*at);
    t.setRecord(e.before);
  } else {
    t.appendBlank();
    t.setRecord(e.before);
  }
}

// The table of the entry held, and nothing against the return; else the user told why
// and nothing held.
bool heldAndReturnable(ui::Context& ctx, const journal::Entry& e, const Layout& layout) {
  if (!ui::USEEXCLUS(ctx, ctx.pathDb() / e.table)) {
    ctx.db.closeAll();
    return false;
  }
  if (auto refusal = refusalUnderHold(ctx, ctx.db.current(), e, layout)) {
    ctx.db.closeAll();
    ctx.ui.ERRORBOX(*refusal);
    return false;
  }
  return true;
}

}  // namespace

bool returnEntry(ui::Context& ctx, const journal::Entry& e) {
  using journal::Action;
  using journal::is;
  const char a = e.action;
  // On a server, another user's change is returned by the chief accountant only.
  if (ctx.server && ctx.server->role < server::OfficeRole::Chief &&
      trimRight(e.user) != toCp866(ctx.server->connection->user())) {
    ctx.ui.ERRORBOX({ru("Изменение сделал другой пользователь (") + trimRight(e.user) + ru("):"),
                     ru("вернуть его может роль \"") + server::roleWords(server::OfficeRole::Chief) + ru("\"."),
                     nothingChanged()});
    return false;
  }
  const bool moved = is(a, Action::IntoArchive) || is(a, Action::FromArchive);
  if (moved || is(a, Action::Restored) || is(a, Action::NewJournal)) {
    ctx.ui.ERRORBOX({actionWords(a) + ru(": такое действие не возвращается отсюда."),
                     is(a, Action::Restored) ? ru("Прежние данные - в копии перед восстановлением (меню \"Утилиты\").")
                     : moved                 ? ru("Перенесите месяц обратно тем же меню \"Архив\".")
                                             : ru("Прежний журнал сохранён в папке данных."),
                     nothingChanged()});
    return false;
  }
  if (!wellFormed(e)) {
    ctx.ui.ERRORBOX({ru("Запись журнала ") + std::to_string(e.recNo) + ru(" повреждена: её нельзя вернуть."),
                     nothingChanged()});
    return false;
  }
  const Layout layout = imageLayout(ctx.pathDb(), e.table);
  if (layout.empty() || !fileExists(ctx.pathDb() / e.table)) {
    ctx.ui.ERRORBOX({ru("Таблицы ") + e.table + ru(" нет в папке данных."), nothingChanged()});
    return false;
  }
  // On a server the record alone is held, as in the entry run, and the return goes to the
  // server with its journal entry in one transaction.
  std::optional<ui::RecordsAtOnce> atOnce;
  if (ctx.server && server::serverTableOf(e.table)) atOnce.emplace(ctx, ctx.pathDb() / e.table);
  // Asked with the table let go, so that others work on while the question stands; the
  // checks run again under the hold that makes the return.
  if (!heldAndReturnable(ctx, e, layout)) return false;
  ctx.db.closeAll();
  if (ctx.ui.ALERTBOX(ru("Вернуть запись"), returnQuestion(e, layout), {ru("Не возвращать"), ru("Вернуть")}) != 2)
    return false;
  if (!heldAndReturnable(ctx, e, layout)) return false;
  if (atOnce) {
    Table& t = ctx.db.current();
    atOnce->start(t, {}, [](const RecordView&) { return true; });
    atOnce->addJournal(ctx.journal->stamped(returnOf(e)));
    try {
      putBack(t, e);
    } catch (...) {
      atOnce->stop();
      ctx.db.closeAll();
      throw;
    }
    atOnce->stop();
    ctx.db.closeAll();
    return true;
  }
  // In the journal first, as every change.
  ctx.journal->record(returnOf(e));
  putBack(ctx.db.current(), e);
  ctx.db.closeAll();
  return true;
}

std::optional<bool> changeSeenInTable(const fs::path& pathDb, const journal::Entry& e) {
  using journal::Action;
  const bool changed = journal::is(e.action, Action::Changed);
  if ((!changed && !journal::is(e.action, Action::Deleted)) || e.before.empty()) return std::nullopt;
  try {
    auto t = Table::open(resolveFile(pathDb / e.table), OpenMode::Shared);
    const std::size_t width = t->recordLength() - 1;
    if (e.before.size() > width || e.after.size() > width) return std::nullopt;
    const bool before = findImage(*t, padded(e.before, width)).has_value();
    const bool after = changed && findImage(*t, padded(e.after, width)).has_value();
    return !(before && !after);
  } catch (const DbfError&) {
    return std::nullopt;
  }
}

}  // namespace zatrax::journalview
