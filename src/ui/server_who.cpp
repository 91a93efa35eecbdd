/*
 * Asks the server for its sessions on each call and turns them into CP866 text: fixed-width rows
 * for the list, or sentences naming who holds one table. A ServerError becomes an empty list, so a
 * failed query reads like no sessions at all. Both entry points need ctx.server to be set.
 */
#include "ui/server_who.h"

#include "platform/file_names.h"
#include "server/sessions.h"
#include "ui/clock.h"
#include "ui/who_is_working.h"

using namespace zatrax::platform;

namespace zatrax::ui {
namespace {

// Cuts after the conversion, when one byte is one character, so width counts columns and no
// Cyrillic letter is split.
Text cut(const std::string& utf8, std::size_t width) {
  Text t = toCp866(utf8);
  if (t.size() > width) t.resize(width);
  return padRight(t, width);
}

std::vector<server::SessionInfo> sessions(Context& ctx) {
  try {
    return server::serverSessions(*ctx.server->connection);
  } catch (const server::ServerError&) {
    return {};
  }
}

std::string routineOf(const server::SessionInfo& s) { return s.routine.empty() ? "главное меню" : s.routine; }

}  // namespace

Lines serverWhoRows(Context& ctx, std::size_t user, std::size_t host, std::size_t started, std::size_t routine) {
  Lines out;
  for (const auto& s : sessions(ctx)) {
    std::string held;
    // A table opened without exclusive use is left out of the row.
    for (const auto& [file, exclusive] : s.tables)
      if (exclusive) held += (held.empty() ? "" : ", ") + file;
    for (const auto& [file, count] : s.records)
      held += (held.empty() ? "" : ", ") + file + " (записей: " + std::to_string(count) + ")";
    out.push_back(whoIsWorkingMark(s.own) + cut(s.user, user) + " " + cut(s.host, host) + " " + cut(s.started.substr(0, 16), started) + " " +
                  cut(routineOf(s), routine) + " " + toCp866(held));
  }
  return out;
}

Lines serverHolderLines(Context& ctx, const std::filesystem::path& table) {
  const std::string name = upperAscii(table.filename().string());
  Lines out;
  for (const auto& s : sessions(ctx)) {
    if (s.own) continue;
    // The time is the 5 characters from position 11; the size test keeps substr from throwing on a
    // shorter string.
    std::string when = s.started.size() >= 16 ? s.started.substr(11, 5) : s.started;
    // A session begun on another day shows its date too.
    if (s.started.substr(0, 10) != formatDate(ctx.clock.today())) when = s.started.substr(0, 16);
    const Text who = toCp866(s.user + " (" + s.host + "), \"" + routineOf(s) + "\", с " + when);
    // Gives one line per session: a table entry, exclusive or not, wins over record entries.
    bool named = false;
    for (const auto& [file, exclusive] : s.tables)
      if (file == name && !named) {
        out.push_back(ru("Таблицу ") + toCp866(name) + ru(" держит: ") + who);
        named = true;
      }
    // On a server a table is also held record by record, by those entering at once.
    for (const auto& [file, count] : s.records)
      if (file == name && !named) {
        out.push_back(ru("Записи таблицы ") + toCp866(name) + ru(" изменяет: ") + who);
        named = true;
      }
  }
  return out;
}

}  // namespace zatrax::ui
