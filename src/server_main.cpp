// zatrax-server -d CONNINFO COMMAND [FOLDER]: the office administrator's command for the
// program's tables on a PostgreSQL server.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/terminal_input.h"
#include "server/moves.h"
#include "server/office_roles.h"
#include "server/pg_connection.h"
#include "server/schema.h"
#include "server/server_config.h"
#include "server/table_figures.h"

using namespace zatrax;
using namespace zatrax::server;
using platform::fromCp866;
using platform::ru;

namespace {

// Returns 2, which main passes on as the exit code, so a badly worded command can be told from one
// that failed on the way (1).
int usage() {
  std::cerr << "Использование: zatrax-server -d СТРОКА_ПОДКЛЮЧЕНИЯ КОМАНДА [ПАПКА]\n"
               "  init             создать таблицы программы в пустой базе данных\n"
               "  move-in ПАПКА    перенести таблицы папки программы на сервер\n"
               "  move-out ПАПКА   выгрузить таблицы сервера в папку программы\n"
               "  check            показать версию таблиц, число записей и итоги каждой таблицы\n"
               "  user add ИМЯ РОЛЬ   дать пользователю роль: бухгалтер, главбух или просмотр\n"
               "                   (пользователь создается, если его нет; пароль спрашивается)\n"
               "  user list        пользователи программы и их роли\n"
               "  user remove ИМЯ  забрать у пользователя роль программы\n"
               "СТРОКА_ПОДКЛЮЧЕНИЯ: как у psql -d, например \"host=server dbname=zatrax\"\n";
  return 2;
}

// The parsed command line. parse fills `folder` for move-in and move-out only and `user` for
// "user" only; run dereferences and indexes them without checking, relying on that.
struct Command {
  std::string conninfo;
  std::string name;
  std::optional<std::string> folder;
  std::vector<std::string> user;  // "user" and its words
};

// Sorts the arguments into the connection string and the remaining words, then accepts only
// complete commands; nullopt leads to the usage text. Options may stand before, between or after
// the words, and of several connection strings the last one wins.
std::optional<Command> parse(int argc, char** argv) {
  Command c;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Three spellings are taken, as in "-d host=server", "--dbname=host=server" and
    // "-dhost=server". A closing "-d" with nothing after it is kept as an ordinary word.
    if (a == "-d" && i + 1 < argc) c.conninfo = argv[++i];
    else if (a.rfind("--dbname=", 0) == 0) c.conninfo = a.substr(9);
    else if (a.rfind("-d", 0) == 0 && a.size() > 2) c.conninfo = a.substr(2);
    else rest.push_back(a);
  }
  if (rest.empty()) return std::nullopt;
  c.name = rest[0];
  if (c.name == "user") {
    c.user.assign(rest.begin() + 1, rest.end());
    // The role word is looked up here already, so run can dereference roleNamed for "add" without
    // testing it again.
    const bool fits = (c.user.size() == 3 && c.user[0] == "add" && roleNamed(c.user[2])) ||
                      (c.user.size() == 1 && c.user[0] == "list") || (c.user.size() == 2 && c.user[0] == "remove");
    return fits ? std::optional<Command>(c) : std::nullopt;
  }
  const bool needsFolder = c.name == "move-in" || c.name == "move-out";
  // An unknown command is held to one word here and refused by the next test.
  if (rest.size() != (needsFolder ? 2u : 1u)) return std::nullopt;
  if (c.name != "init" && c.name != "check" && !needsFolder) return std::nullopt;
  if (needsFolder) c.folder = rest[1];
  return c;
}

// The server's own ways of logging in first; a password asked at the terminal when the
// server wants one and none of them gave it.
std::unique_ptr<PgConnection> connect(const std::string& conninfo) {
  try {
    return std::make_unique<PgConnection>(conninfo);
  } catch (const ServerError& e) {
    // Only a missing password earns a second attempt; other errors go on to main, as does a
    // failure of that second attempt.
    if (e.kind() != ServerError::Kind::PasswordNeeded) throw;
    std::cerr << fromCp866(e.lines().front()) << "\n";
    auto password = platform::readHiddenLine("Пароль: ");
    // No password could be read, so the server's first error is thrown again unchanged.
    if (!password) throw;
    return std::make_unique<PgConnection>(conninfo, Login{"", *password});
  }
}

void print(const std::vector<TableFigures>& figures) {
  for (const auto& f : figures) std::cout << fromCp866(figureLine(f)) << "\n";
}

// Connects before looking at the command, so each command needs a reachable server. Failures leave
// as exceptions; 0 is returned only when the command went through.
int run(const Command& cmd) {
  auto c = connect(cmd.conninfo);
  const std::string server = fromCp866(c->name());
  if (cmd.name == "user") {
    requireCurrentSchema(*c);
    if (cmd.user[0] == "add") {
      auto password = platform::readHiddenLine("Пароль для " + cmd.user[1] + " (пусто: не менять): ");
      // An empty entry becomes "no password given", which keeps the promise of the prompt that
      // nothing is changed then.
      if (password && password->empty()) password.reset();
      addUser(*c, cmd.user[1], *roleNamed(cmd.user[2]), password);
      // The name is printed as it was typed, while the role's words are CP866 and need converting.
      std::cout << "Пользователь " << cmd.user[1] << ": роль \"" << fromCp866(roleWords(*roleNamed(cmd.user[2])))
                << "\".\n";
    } else if (cmd.user[0] == "remove") {
      removeUser(*c, cmd.user[1]);
      std::cout << "У пользователя " << cmd.user[1] << " нет больше роли программы.\n";
    } else {
      for (const auto& [login, role] : listUsers(*c)) std::cout << login << "  " << fromCp866(roleWords(role)) << "\n";
    }
  } else if (cmd.name == "init") {
    initDatabase(*c);
    std::cout << "Таблицы программы созданы на сервере " << server << " (версия " << kSchemaVersion << ").\n";
  } else if (cmd.name == "check") {
    const int v = requireCurrentSchema(*c);
    std::cout << "Сервер " << server << ", версия таблиц " << v << ".\n";
    print(serverFigures(*c));
  } else if (cmd.name == "move-in") {
    // The connection is already open with the full string; moveIn is handed one that went through
    // withoutCredentials.
    const auto figures = moveIn(*c, *cmd.folder, withoutCredentials(cmd.conninfo));
    print(figures);
    std::cout << "Таблицы папки " << *cmd.folder << " перенесены на сервер " << server << ".\n"
              << "Записан файл DB/SERVER.CFG: программа в этой папке работает с сервером.\n";
  } else {
    // Reached by move-out alone, because parse lets no other name through. A command newly
    // accepted there needs its own branch above, or it would run as an export with an empty
    // `folder`.
    const auto figures = moveOut(*c, *cmd.folder);
    print(figures);
    std::cout << "Таблицы сервера " << server << " выгружены в папку " << *cmd.folder << ".\n";
  }
  return 0;
}

}  // namespace

// Turns the outcome into the exit code: 0 done, 1 failed, 2 wrong usage. Error texts are taken as
// CP866 and converted before printing.
int main(int argc, char** argv) {
  const auto cmd = parse(argc, argv);
  if (!cmd) return usage();
  try {
    return run(*cmd);
  } catch (const ServerError& e) {
    for (const auto& line : e.lines()) std::cerr << fromCp866(line) << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << fromCp866(e.what()) << "\n";
    return 1;
  }
}
