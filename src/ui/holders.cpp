/*
 * Builds the text shown when a table is refused and decides how to show it. tellRefusal sends a
 * broken journal to offerNewJournal and the rest to an error box; both get their lines from
 * refusalLines, which asks holderLines for the holders when the table is locked.
 */
#include "ui/holders.h"

#include "platform/file_names.h"
#include "presence/roster.h"
#include "ui/journaled.h"
#include "ui/server_who.h"

namespace fs = std::filesystem;
using zatrax::platform::ru;
using zatrax::platform::toCp866;

namespace zatrax::ui {

Text copyLine(const presence::Announcement& a, const std::string& since, std::chrono::year_month_day today) {
  // "DD.MM.YYYY HH:MM:SS": the time alone when it is today.
  std::string when = since.size() >= 16 ? since.substr(11, 5) : since;
  if (since.size() >= 10 && since.substr(0, 10) != formatDate(today)) when = since.substr(0, 10) + " " + when;
  const std::string routine = a.routine.empty() ? "главное меню" : a.routine;
  // CP866 has no guillemets: the routine's name goes in plain quotes.
  return toCp866(a.user + " (" + a.host + "), \"" + routine + "\", с " + when);
}

Lines holderLines(Context& ctx, const fs::path& table) {
  const Text name = toCp866(platform::upperAscii(table.filename().string()));
  // On a server the server says who holds a table.
  Lines out = ctx.server ? serverHolderLines(ctx, table) : Lines();
  const fs::path folder = table.parent_path();
  // With a server session the roster in the data folder is not consulted, so the loop runs over an
  // empty list.
  for (const auto& copy : ctx.server ? std::vector<presence::RunningCopy>() : presence::holdersOf(folder, table)) {
    const auto* held = copy.said.holding(platform::upperAscii(table.filename().string()));
    out.push_back(ru("Таблицу ") + name + ru(" держит: ") + copyLine(copy.said, held ? held->since : "", ctx.clock.today()));
  }
  // Must come before the presence notice below, which would otherwise make the list non-empty and
  // hide this line.
  if (out.empty()) out.push_back(ru("Таблицу ") + name + ru(" держит другая программа."));
  if (ctx.presence && !ctx.presence->failure().empty() && !ctx.presenceFailureTold) {
    // The flag lives in the context, so later refusals in the same run leave the notice out.
    ctx.presenceFailureTold = true;
    out.push_back(ru("Кто работает с программой, показать нельзя: ") + toCp866(ctx.presence->failure()) + ".");
  }
  return out;
}

Lines refusalLines(Context& ctx, const platform::DbfError& e) {
  Lines out{Text(e.what())};
  // Holders matter only for a lock on a named table; other errors keep their message alone.
  if (e.kind() != platform::DbfError::Kind::Locked || e.table().empty()) return out;
  for (auto& l : holderLines(ctx, e.table())) out.push_back(std::move(l));
  return out;
}

void tellRefusal(Context& ctx, const platform::DbfError& e) {
  if (journalBroken(e)) {
    offerNewJournal(ctx, refusalLines(ctx, e));
    return;
  }
  ctx.ui.ERRORBOX(refusalLines(ctx, e));
}

}  // namespace zatrax::ui
