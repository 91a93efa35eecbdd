/*
 * Undoes one journal entry in its table and tells whether a recorded change reached the table.
 * returnEntry() runs its checks first, then opens the table exclusively, finds the record by its
 * whole image, writes a 'V' entry and last of all changes the table. There are no record numbers
 * in entries, so findImage() is the one link between an entry and its record. changeReached() uses
 * the same search but writes nothing.
 */
#include "journalview/entry_return.h"

#include <optional>

#include "journalview/entry_text.h"
#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "ui/clock.h"
#include "ui/holders.h"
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

// The month of the record in the archive twin: a record put back into the working table
// would be counted twice, or land beside a month the archive holds.
bool monthInArchive(ui::Context& ctx, const std::string& table, const std::string& image, const Layout& layout,
                    Text& month) {
  // Only these two tables are checked against an archive twin, whose name is theirs with an "A" in
  // front: FACT.DB gives AFACT.DB.
  const std::string up = upperAscii(table);
  if (up != "FACT.DB" && up != "LIMIT.DB") return false;
  int year = -1, mon = -1;
  for (const auto& f : layout) {
    if (f.name == "YEAR") year = std::atoi(fieldValue(image, f).c_str());
    if (f.name == "MONTH") mon = std::atoi(fieldValue(image, f).c_str());
  }
  // A blank year or month reads as 0, and a field the layout lacks leaves -1; either way there is
  // no month to look for.
  if (year <= 0 || mon <= 0) return false;
  const fs::path twin = ctx.pathDb() / ("A" + up);
  if (!fileExists(twin)) return false;
  auto a = Table::open(resolveFile(twin), OpenMode::Shared);
  const int fy = a->fieldOrThrow("YEAR"), fm = a->fieldOrThrow("MONTH");
  bool found = false;
  a->forEach([&](const RecordView& r) { found = found || (r.num(fy) == year && r.num(fm) == mon); });
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%04d", mon, year);
  month = buf;
  return found;
}

}  // namespace

bool returnEntry(ui::Context& ctx, const journal::Entry& e) {
  if (e.action != '+' && e.action != '=' && e.action != '-' && e.action != 'V') {
    ctx.ui.ERRORBOX({actionWords(e.action) + ru(": такое действие не возвращается отсюда."),
                     e.action == 'R' ? ru("Прежние данные - в копии перед восстановлением (меню \"Утилиты\").")
                                     : ru("Перенесите месяц обратно тем же меню \"Архив\"."),
                     nothingChanged()});
    return false;
  }
  const Layout layout = imageLayout(ctx.pathDb(), e.table);
  if (layout.empty() || !fileExists(ctx.pathDb() / e.table)) {
    ctx.ui.ERRORBOX({ru("Таблицы ") + e.table + ru(" нет в папке данных."), nothingChanged()});
    return false;
  }
  Text month;
  // The image after is the record as the table should now hold it; a deletion has none, so its
  // month comes from the image before.
  if (monthInArchive(ctx, e.table, e.after.empty() ? e.before : e.after, layout, month)) {
    ctx.ui.ERRORBOX({ru("Месяц ") + month + ru(" перенесён в архив."),
                     ru("Извлеките его из архива (меню \"Архив\") и повторите."), nothingChanged()});
    return false;
  }
  if (!ui::USEEXCLUS(ctx, ctx.pathDb() / e.table)) {
    ctx.db.closeAll();
    return false;
  }
  Table& t = ctx.db.current();
  const std::size_t width = t.recordLength() - 1;
  // A longer image was written under another layout. Putting it into this one would shift or cut
  // fields, so the entry is refused before anything is written.
  if (e.before.size() > width || e.after.size() > width) {
    ctx.db.closeAll();
    ctx.ui.ERRORBOX({ru("Запись журнала не подходит к таблице ") + e.table + ru(": изменилось её устройство."),
                     nothingChanged()});
    return false;
  }
  std::optional<std::uint32_t> at;
  // A deletion left no record to look for, so `at` stays empty and the record is appended below.
  if (!e.after.empty()) {
    at = findImage(t, padded(e.after, width));
    if (!at) {
      ctx.db.closeAll();
      ctx.ui.ERRORBOX({ru("В таблице \"") + tableWords(e.table) + ru("\" нет этой записи в том виде,"),
                       ru("в каком её оставило это изменение: её изменили или удалили позже."),
                       ru("Верните сначала более поздние изменения этой записи."), nothingChanged()});
      return false;
    }
  }
  journal::Entry v;
  v.action = static_cast<char>(journal::Action::Returned);
  v.table = e.table;
  // The images change places, which makes the return an entry that can itself be returned: undoing
  // a '-' gives a 'V' with no image before, and undoing that 'V' deletes the record again.
  v.before = e.after;
  v.after = e.before;
  v.note = ru("Возвращена запись журнала ") + std::to_string(e.recNo) + ru(" от ") + ui::formatDate(e.date) + " " +
           e.time + " (" + actionWords(e.action) + ")";
  // In the journal first, as every change.
  ctx.journal->record(v);
  // No image before means the entry had put the record into the table, so returning it takes the
  // record out. In that case `at` was set by the search for the image after.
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
  ctx.db.closeAll();
  return true;
}

std::optional<bool> changeReached(const fs::path& pathDb, const journal::Entry& e) {
  // Other actions, and entries without an image before, give nothing to compare.
  if ((e.action != '=' && e.action != '-') || e.before.empty()) return std::nullopt;
  try {
    auto t = Table::open(resolveFile(pathDb / e.table), OpenMode::Shared);
    const std::size_t width = t->recordLength() - 1;
    if (e.before.size() > width || e.after.size() > width) return std::nullopt;
    const bool before = findImage(*t, padded(e.before, width)).has_value();
    const bool after = e.action == '=' && findImage(*t, padded(e.after, width)).has_value();
    // Only the old image present without the new one proves that the change is missing. With both
    // found, another record may simply equal the old image, and with neither, a later change may
    // have replaced it; both count as reached. For '-' there is no new image, so finding the old
    // one is enough.
    return !(before && !after);
  } catch (const DbfError&) {
    return std::nullopt;
  }
}

}  // namespace zatrax::journalview
