/*
 * Shows who is running the program, and leads there from a refused exclusive open. Rows come from
 * the copies announced for the data folder, or from the server when there is one; KTO hands the
 * window a function that builds them anew. useExclusiveOrOffer passes a Locked failure to
 * tellOfferingTheList, which opens the same window if the user asks.
 */
#include "ui/who_is_working.h"

#include "platform/file_names.h"
#include "presence/roster.h"
#include "ui/holders.h"
#include "ui/server_who.h"

using zatrax::platform::padRight;
using zatrax::platform::ru;
using zatrax::platform::toCp866;

namespace zatrax::ui {
namespace {

// Column widths in characters, shared by the heading, the folder's rows and the server's rows,
// which keeps the columns in line. kStarted is the length of "DD.MM.YYYY HH:MM": 10 + 1 + 5.
constexpr std::size_t kUser = 28, kHost = 16, kStarted = 16, kRoutine = 44;

// "DD.MM.YYYY HH:MM:SS" → "DD.MM.YYYY HH:MM".
std::string minutes(const std::string& when) { return when.size() >= 16 ? when.substr(0, 16) : when; }

// Converts before cutting, because CP866 has one byte per character: 30 Cyrillic letters are cut
// to 28 for kUser, whereas cutting the UTF-8 bytes could split a letter.
Text cut(const std::string& utf8, std::size_t width) {
  Text t = toCp866(utf8);
  if (t.size() > width) t.resize(width);
  return padRight(t, width);
}

}  // namespace

Text whoIsWorkingMark(bool own) { return own ? "* " : "  "; }

Text whoIsWorkingHeader() {
  return whoIsWorkingMark(false) + padRight(ru("Пользователь"), kUser) + " " + padRight(ru("Рабочее место"), kHost) + " " +
         padRight(ru("Запущена"), kStarted) + " " + padRight(ru("Сейчас"), kRoutine) + " " + ru("Держит таблицы");
}

Lines whoIsWorkingRows(Context& ctx) {
  if (ctx.server) return serverWhoRows(ctx, kUser, kHost, kStarted, kRoutine);
  Lines out;
  for (const auto& copy : presence::runningCopies(ctx.folderDb())) {
    std::string held;
    // Tables open shared are left out. The names, as in "A.DB, B.DB", form the last column and so
    // need no cutting.
    for (const auto& t : copy.said.tables)
      if (t.exclusive) held += (held.empty() ? "" : ", ") + t.name;
    const std::string routine = copy.said.routine.empty() ? "главное меню" : copy.said.routine;
    // Each copy announces itself in a file of its own: the one this copy writes is its line.
    const bool own = ctx.presence && copy.file.filename() == ctx.presence->file().filename();
    out.push_back(whoIsWorkingMark(own) + cut(copy.said.user, kUser) + " " + cut(copy.said.host, kHost) + " " +
                  cut(minutes(copy.said.started), kStarted) + " " + cut(routine, kRoutine) + " " + toCp866(held));
  }
  return out;
}

void KTO(Context& ctx) {
  if (ctx.presence && !ctx.presence->failure().empty() && !ctx.presenceFailureTold) {
    // Set before the box is shown, so the failure is told once per context; the list opens after
    // it all the same.
    ctx.presenceFailureTold = true;
    ctx.ui.ERRORBOX({ru("Кто работает с программой, показать нельзя:"), toCp866(ctx.presence->failure())});
  }
  ctx.ui.WHOLIST(ru("Кто работает"), whoIsWorkingHeader(), [&ctx] { return whoIsWorkingRows(ctx); });
}

void tellOfferingTheList(Context& ctx, const Lines& lines) {
  // Choices count from 1, so 2 is the offer to show the list.
  if (ctx.ui.ERRORCHOICE(lines, {ru("OK"), ru("Показать, кто работает")}) == 2) KTO(ctx);
}

bool useExclusiveOrOffer(Context& ctx, const std::filesystem::path& path) {
  try {
    ctx.db.use(path, platform::OpenMode::Exclusive);
    return true;
  } catch (const platform::DbfError& e) {
    if (e.kind() == platform::DbfError::Kind::Locked)
      tellOfferingTheList(ctx, refusalLines(ctx, e));
    else
      tellRefusal(ctx, e);
    // Also false after the list was shown: the open is not tried again, and the caller has to give
    // up its work.
    return false;
  }
}

}  // namespace zatrax::ui
