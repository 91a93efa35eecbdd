#include "archive/month_move.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/dbf_error.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "ui/tables.h"
#include "ui/who_is_working.h"
#include "ui/number_text.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::archive {
namespace {

// The appended records must be on disk before the source loses them.
void syncToDisk(const fs::path& table) {
  if (!syncFile(table))
    throw DbfError(DbfError::Kind::Io, ru("Ошибка записи таблицы ") + table.filename().string() + "!");
}

journal::Entry movedEntry(const std::string& source, const std::string& target, int year, int month,
                          const MovedMonth& moved) {
  const bool fromArchive = upperAscii(source).front() == 'A';
  journal::Entry e;
  e.action = journal::letter(fromArchive ? journal::Action::FromArchive : journal::Action::IntoArchive);
  e.table = upperAscii(fromArchive ? target : source);
  char period[16];
  std::snprintf(period, sizeof period, "%02d.%04d", month, year);
  e.note = ru(fromArchive ? "Из архива за " : "В архив за ") + period + ru(", записей ") + std::to_string(moved.records);
  // Short names of the amounts: the note has 100 characters.
  for (const auto& [label, total] : moved.totals) {
    const Text shortLabel = label == ru("Утверждено по смете")  ? ru("смета")
                            : label == ru("Ассигнования (ЛБО)") ? ru("ЛБО")
                            : label == ru("Кассовые расходы")   ? ru("касса")
                                                                : ru("сумма");
    e.note += ", " + shortLabel + " " + formatMoney(total);
  }
  return e;
}

}  // namespace

std::optional<MovedMonth> moveMonth(ui::Context& ctx, const std::string& source, const std::string& target, int year,
                                    int month) {
  // On a server, records of other months may be edited meanwhile; of this month they may not.
  server::WorkingCopies::MonthsConcerned concerned(ctx.server ? &ctx.server->copies : nullptr, year, month);
  if (!ui::useExclusiveOrOffer(ctx, ctx.pathDb() / target)) {
    ctx.db.closeAll();
    return std::nullopt;
  }
  Table& to = ctx.db.current();
  if (!ui::useExclusiveOrOffer(ctx, ctx.pathDb() / source)) {
    ctx.db.closeAll();
    return std::nullopt;
  }
  Table& from = ctx.db.current();

  const int fy = from.fieldOrThrow("YEAR"), fm = from.fieldOrThrow("MONTH");
  // Records lie month after month: the verdict on the last YEAR and MONTH bytes is kept.
  // The move asks it of every record of the table: where the two fields lie within
  // eight bytes of the record, those bytes are compared as one word.
  const FieldDef& dy = from.layout()[static_cast<std::size_t>(fy)];
  const FieldDef& dm = from.layout()[static_cast<std::size_t>(fm)];
  const std::size_t spanFrom = 1 + static_cast<std::size_t>(std::min(dy.offset, dm.offset));
  const std::size_t spanTo = 1 + static_cast<std::size_t>(std::max(dy.offset + dy.length, dm.offset + dm.length));
  const bool asWord = spanTo - spanFrom <= 8 && spanFrom + 8 <= from.recordLength();
  const std::uint64_t wordMask = asWord ? ~std::uint64_t{0} >> (8 * (8 - (spanTo - spanFrom))) : 0;
  std::uint64_t lastWord = 0;
  std::string lastYear, lastMonth;
  bool known = false, lastIn = false;
  auto inPeriod = [&, fy, fm, year, month](const RecordView& r) {
    if (asWord) {
      std::uint64_t w;
      std::memcpy(&w, r.data() + spanFrom, 8);
      w &= wordMask;
      if (!known || w != lastWord) {
        lastWord = w;
        known = true;
        lastIn = r.num(fy) == year && r.num(fm) == month;
      }
      return lastIn;
    }
    const std::string_view y = r.raw(fy), m = r.raw(fm);
    if (!known || y != lastYear || m != lastMonth) {
      lastYear = y;
      lastMonth = m;
      known = true;
      lastIn = r.num(fy) == year && r.num(fm) == month;
    }
    return lastIn;
  };

  // The amounts the user knows the table by, in the entry window's order.
  MovedMonth moved;
  std::vector<int> amountFields;
  for (const auto& [name, label] : {std::pair{"SUMMA2", "Утверждено по смете"}, std::pair{"SUMMA", "Ассигнования (ЛБО)"},
                                    std::pair{"SUMMA1", "Кассовые расходы"}}) {
    int f = from.field(name);
    if (f < 0) continue;
    amountFields.push_back(f);
    moved.totals.push_back({ru(label), Money()});
  }
  // A table with SUMMA alone holds the actual expenditures: one total, named so.
  if (amountFields.size() == 1) moved.totals.front().first = ru("Сумма");

  // Both tables are held exclusively. The source is read once: its other records go
  // into its new file, the month's are summed and kept in memory.
  auto taken = [&](const RecordView& r) {
    if (!inPeriod(r)) return false;
    for (std::size_t i = 0; i < amountFields.size(); ++i) moved.totals[i].second += r.money(amountFields[i]);
    return true;
  };
  // The move happens when the source's new file replaces it: the journal has it before
  // that, one entry for the table, none per record, and only once the target holds the
  // records on disk. Whatever fails before (the append, its flush, the journal) takes
  // the appended records back out of the target and leaves the source as it was: the
  // month is never in both, and no entry tells of a move not made.
  moved.records = from.moveOut(taken, [&](const Table::Taken& records) {
    moved.records = records.count();
    const std::uint32_t held = to.recCount();
    try {
      to.appendTaken(records);
      syncToDisk(to.path());
      if (ctx.journal) ctx.journal->record(movedEntry(source, target, year, month, moved));
    } catch (...) {
      to.truncateTo(held);
      throw;
    }
  });
  ctx.db.closeAll();
  return moved;
}

void tellMoved(ui::Context& ctx, const ui::Text& heading, const ui::Text& table, int year, int month,
               const MovedMonth& moved) {
  ui::Lines lines = {heading + ": " + table + ", " + ui::SMONTH(month) + " " + std::to_string(year) + ru(" г.")};
  if (moved.records == 0) {
    lines.push_back(ru("За выбранный период данных нет"));
  } else {
    lines.push_back(ru("Записей: ") + ui::countText(moved.records));
    for (const auto& [label, total] : moved.totals) lines.push_back(label + ": " + ui::amountText(total));
  }
  ctx.ui.MADEINFORM(lines);
}

}  // namespace zatrax::archive
