/*
 * Ties a program folder to a PostgreSQL database. The tie is made either at start, when
 * openServerStore finds the folder set up for a server, or by D_NA_SERVER, which first moves the
 * folder's tables there. Both log in through logIn and hand the connection to workOnServer, which
 * fills ctx.server and turns table access to the working copies. After that keepServerConnection,
 * sayRoutine and passChangesOn are called around each routine; they do nothing while ctx.server is
 * null.
 */
#include "app/server_start.h"

#include <chrono>
#include <thread>

#include "app/startup.h"
#include "ui/server_link.h"
#include "platform/path_text.h"
#include "platform/who.h"
#include "server/moves.h"
#include "server/office_roles.h"
#include "server/schema.h"
#include "server/sessions.h"
#include "server/server_config.h"
#include "ui/journaled.h"

using namespace zatrax::platform;
namespace fs = std::filesystem;

namespace zatrax::app {
namespace {

// Counts the tries in the form only. With the first one made without it, a login may take up to
// four connection attempts.
constexpr int kLoginTries = 3;

// Drops the session before throwing, so that no half-prepared server is left in the context.
[[noreturn]] void stop(ui::Context& ctx, const ui::Lines& lines) {
  ctx.ui.ERRORBOX(lines);
  ctx.server.reset();
  throw StartStopped(ru("Работа остановлена: нет связи с сервером базы данных."));
}

// PostgreSQL's own ways first (its environment, the password file, peer or Kerberos);
// the form only when the server still asks. What is typed is kept nowhere.
std::unique_ptr<server::PgConnection> logIn(ui::Context& ctx, const std::string& conninfo) {
  try {
    return std::make_unique<server::PgConnection>(conninfo);
  } catch (const server::ServerError& e) {
    // Only a missing password or a refused login can be cured by typing; any other failure goes
    // straight to the caller.
    if (e.kind() != server::ServerError::Kind::PasswordNeeded && e.kind() != server::ServerError::Kind::Login) throw;
    // The server's reason heads the form and is renewed after each refused try.
    Text why = e.lines().front();
    std::string user;
    for (int attempt = 0; attempt < kLoginTries; ++attempt) {
      auto typed = ctx.ui.XGET(ru("Вход на сервер"), why,
                               {{ru("Пользователь"), toCp866(user), Text(63, 'X')},
                                {ru("Пароль"), Text(), Text(63, '*')}});
      // Leaving the form counts as a failed login, so callers need no separate case for it.
      if (!typed) throw server::ServerError(server::ServerError::Kind::Login, {ru("Вход на сервер отменен.")});
      // Kept outside the loop so that the next form is filled in with the same name; the password
      // starts empty again.
      user = fromCp866(trimRight((*typed)[0]));
      try {
        return std::make_unique<server::PgConnection>(conninfo, server::Login{user, fromCp866((*typed)[1])});
      } catch (const server::ServerError& again) {
        if (again.kind() != server::ServerError::Kind::Login &&
            again.kind() != server::ServerError::Kind::PasswordNeeded)
          throw;
        why = again.lines().front();
      }
    }
    throw server::ServerError(server::ServerError::Kind::Login,
                              {why, ru("Вход не выполнен. Уточните имя и пароль у администратора.")});
  }
}

}  // namespace

// The tables from here on are the server's: PATHDB names the working copies.
void workOnServer(ui::Context& ctx, std::unique_ptr<server::PgConnection> connection) {
  // Read before PATHDB changes below, because sharedDb must go on naming the folder's own DB.
  const fs::path db = ctx.folderDb();
  ctx.server = std::make_unique<server::ServerSession>(std::move(connection));
  ctx.server->copies.prepare();
  ctx.sharedDb = db;
  ctx.settings.set("PATHDB", ui::Value::of(pathAsUtf8(ctx.server->copies.folder()) +
                                           std::string(1, fs::path::preferred_separator)));
  // The gate is given by address, so ctx.server has to stay in place as long as tables are opened
  // through it.
  platform::setTableGate(&ctx.server->copies);
  // In the server's own list of who is working; without it the copy still works.
  const std::string host = platform::whoWorksHere("").host;
  try {
    server::announceSession(*ctx.server->connection, host);
  } catch (const server::ServerError&) {
  }
  // A plain pointer is enough for the callback: the session owns the connection that holds it.
  // After a reconnect the server sees a new session, so the copies are told first and the copy is
  // then announced again.
  server::ServerSession* session = ctx.server.get();
  session->connection->setOnReconnect([session, host] {
    session->copies.connectionReset();
    server::announceSession(*session->connection, host);
  });
}

// False means that the server is out of reach and the user has been told. ctx.server is kept in
// that case, which is what lets the next action try again.
bool keepServerConnection(ui::Context& ctx, bool afterRoutine) {
  if (!ctx.server) return true;
  if (ctx.server->connection->broken()) {
    bool back = false;
    // A server restarting takes some seconds to take connections again.
    for (int attempt = 0; attempt < 10 && !(back = ctx.server->connection->reconnect()); ++attempt)
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!back) {
      ctx.ui.ERRORBOX({ru("Связь с сервером ") + ctx.server->connection->name() + ru(" потеряна и не восстанавливается."),
                       ru("Проверьте сеть. Программа попробует снова при следующем действии.")});
      return false;
    }
  }
  // Also when a routine connected again by itself on the way.
  if (afterRoutine) ui::tellIfReconnected(ctx);
  return true;
}

void openServerStore(ui::Context& ctx) {
  const fs::path db = ctx.pathDb();
  if (!server::worksOnServer(db)) return;
  try {
    const std::string conninfo = server::readServerConfig(db);
    auto connection = logIn(ctx, conninfo);
    const server::OfficeRole role = server::roleOfSession(*connection);
    if (role == server::OfficeRole::None)
      stop(ctx, {ru("У пользователя ") + toCp866(connection->user()) + ru(" нет роли программы на сервере ") +
                     connection->name() + ".",
                 ru("Администратор дает ее командой zatrax-server user add ") + toCp866(connection->user()) +
                     ru(" бухгалтер"),
                 ru("(или главбух, просмотр).")});
    // Checked before workOnServer, so that a database with an unsuitable schema never becomes the
    // context's store.
    server::requireCurrentSchema(*connection);
    workOnServer(ctx, std::move(connection));
    // Set only now, because workOnServer creates the session that holds the role.
    ctx.server->role = role;
  } catch (const server::ServerError& e) {
    // A failure ends the start instead of falling back to the folder's tables, which after a move
    // are only a copy from that moment.
    stop(ctx, e.lines());
  } catch (const DbfError& e) {
    stop(ctx, {Text(e.what())});
  }
}

void D_NA_SERVER(ui::Context& ctx) {
  const Text title = ru("Перенос данных на сервер");
  if (ctx.server) {
    ctx.ui.MADEINFORM({ru("Папка программы уже работает с сервером базы данных ") + ctx.server->connection->name() +
                           ".",
                       ru("Вернуть данные с сервера в папку может администратор командой"),
                       ru("zatrax-server move-out.")});
    return;
  }
  auto typed = ctx.ui.XGET(title, ru("Строка подключения к базе данных (как у psql -d), без пароля:"),
                           {{ru("Сервер"), Text(), Text()}});
  if (!typed || isBlank((*typed)[0])) return;
  const std::string conninfo = fromCp866(trim((*typed)[0]));
  try {
    // The login below uses the whole string, while moveIn gets only this one, free of credentials.
    // Made first, so that a string it rejects stops the move before any connection.
    const std::string kept = server::withoutCredentials(conninfo);
    auto connection = logIn(ctx, conninfo);
    ctx.ui.WARNING();
    // 2 is the second button. Any other answer leaves before anything is moved, and the connection
    // closes with its owner.
    if (ctx.ui.ALERTBOX(title,
                        {ru("Все таблицы папки программы будут перенесены на сервер ") + connection->name() + ".",
                         ru("Остальные рабочие станции должны выйти из программы."),
                         ru("Таблицы папки останутся копией данных на момент переноса.")},
                        {ru("Не переносить"), ru("Перенести на сервер")}) != 2)
      return;
    ctx.db.closeAll();
    ctx.ui.PROCESS(ru("Перенос данных на сервер..."));
    const auto figures = server::moveIn(*connection, ctx.programDir, kept);
    ctx.ui.PROCESS_OFF();
    // The role is read while the connection is still held here; the next call moves it into the
    // session, and from then on it is reached through ctx.server.
    const server::OfficeRole role = server::roleOfSession(*connection);
    workOnServer(ctx, std::move(connection));
    ctx.server->role = role;
    // The journal goes on on the server, beside the tables it tells of.
    ui::startJournal(ctx);
    ui::Lines lines = {ru("Данные перенесены на сервер ") + ctx.server->connection->name() + ":", Text()};
    for (const auto& f : figures) lines.push_back(server::figureLine(f));
    lines.push_back(Text());
    lines.push_back(ru("Программа в этой папке работает с сервером."));
    ctx.ui.MADEINFORM(lines);
  } catch (const server::ServerError& e) {
    // A DbfError is not caught here: it goes up to runRoutine, which closes the tables and shows
    // it.
    ctx.ui.PROCESS_OFF();
    ctx.ui.ERRORBOX(e.lines());
  }
}

void sayRoutine(ui::Context& ctx, const std::string& routine) {
  if (!ctx.server) return;
  try {
    server::sessionRoutine(*ctx.server->connection, routine);
  } catch (const server::ServerError&) {
    // Only the list of who is working misses it; the routine's own work tells of a lost server.
  }
}

void passChangesOn(ui::Context& ctx) {
  if (!ctx.server) return;
  // A failure the copies have already noted is shown as it is, and nothing is pushed then.
  // Otherwise errors of the push, whether from the server or a table, are brought to one type, so
  // that one message serves them all.
  auto failure = ctx.server->copies.takeFailure();
  if (!failure) {
    try {
      ctx.server->copies.pushChanged();
    } catch (const server::ServerError& e) {
      failure = e;
    } catch (const DbfError& e) {
      failure = server::ServerError(server::ServerError::Kind::Data, {Text(e.what())});
    }
  }
  if (failure) ctx.ui.ERRORBOX(failure->lines());
}

}  // namespace zatrax::app
