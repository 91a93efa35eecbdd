#include "app/server_start.h"

#include <random>

#include "app/startup.h"
#include "platform/path_text.h"
#include "server/schema.h"
#include "server/server_config.h"

using namespace zatrax::platform;
namespace fs = std::filesystem;

namespace zatrax::app {
namespace {

constexpr int kLoginTries = 3;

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
    if (e.kind() != server::ServerError::Kind::PasswordNeeded && e.kind() != server::ServerError::Kind::Login) throw;
    Text why = e.lines().front();
    std::string user;
    for (int attempt = 0; attempt < kLoginTries; ++attempt) {
      auto typed = ctx.ui.XGET(ru("Вход на сервер"), why,
                               {{ru("Пользователь"), toCp866(user), Text(63, 'X')},
                                {ru("Пароль"), Text(), Text(63, '*')}});
      if (!typed) throw server::ServerError(server::ServerError::Kind::Login, {ru("Вход на сервер отменен.")});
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

// Private and on this machine's own disk: other workstations empty the shared TEMP.
fs::path workingFolder() {
  std::random_device rd;
  return fs::temp_directory_path() / ("zatrax-server-" + std::to_string(rd()) + std::to_string(rd()));
}

}  // namespace

void openServerStore(ui::Context& ctx) {
  const fs::path db = ctx.pathDb();
  if (!server::worksOnServer(db)) return;
  try {
    const std::string conninfo = server::readServerConfig(db);
    auto connection = logIn(ctx, conninfo);
    server::requireCurrentSchema(*connection);
    ctx.server = std::make_unique<server::ServerSession>(std::move(connection), workingFolder());
    ctx.server->copies.fetchAll();
  } catch (const server::ServerError& e) {
    stop(ctx, e.lines());
  } catch (const DbfError& e) {
    stop(ctx, {Text(e.what())});
  }
  ctx.sharedDb = db;
  ctx.settings.set("PATHDB", ui::Value::of(pathAsUtf8(ctx.server->copies.folder()) +
                                           std::string(1, fs::path::preferred_separator)));
  platform::setTableGate(&ctx.server->copies);
}

void passChangesOn(ui::Context& ctx) {
  if (!ctx.server) return;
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
