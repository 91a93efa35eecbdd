/*
 * Decides whether a data folder works on a database server, and reads or writes the connection
 * string in SERVER.CFG. Reading takes one line from the file, has libpq parse it and refuses one
 * that carries a password. Each refusal leaves as a ServerError of kind Config whose last lines
 * tell the user what to do.
 */
#include "server/server_config.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "platform/path_text.h"
#include "server/libpq_calls.h"
#include "server/server_error.h"

using namespace zatrax::platform;
namespace fs = std::filesystem;

namespace zatrax::server {
namespace {

[[noreturn]] void badConfig(const fs::path& file, const Text& why, const Text& whatToDo) {
  throw ServerError(ServerError::Kind::Config,
                    {ru("Файл настройки сервера SERVER.CFG не подходит:"), toCp866(pathAsUtf8(file)), why, whatToDo});
}

// Asks libpq rather than searching the text, so a password is found in either form libpq accepts,
// key=value or URI. Only options given in the string have a value here; an empty "password=" does
// not count. A string that does not parse also gives false, so parses() has to come first.
bool holdsPassword(const std::string& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = libpq().PQconninfoParse(conninfo.c_str(), &error);
  if (!options) {
    if (error) libpq().PQfreemem(error);
    return false;
  }
  bool found = false;
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) found = true;
  libpq().PQconninfoFree(options);
  return found;
}

bool parses(const std::string& conninfo, Text& why) {
  char* error = nullptr;
  PQconninfoOption* options = libpq().PQconninfoParse(conninfo.c_str(), &error);
  if (options) {
    libpq().PQconninfoFree(options);
    return true;
  }
  // libpq owns the message: it is copied before PQfreemem, and its closing newlines are cut
  // because it ends up inside a dialog line.
  std::string m = error ? error : "";
  if (error) libpq().PQfreemem(error);
  while (!m.empty() && m.back() == '\n') m.pop_back();
  why = toCp866(m);
  return false;
}

}  // namespace

bool worksOnServer(const fs::path& pathDb) { return fileExists(pathDb / kServerConfigFile); }

// The file is opened in binary, so a Windows line end leaves '\r' to strip. An empty line followed
// by "  host=server port=5432 \r\n" gives "host=server port=5432"; whatever follows that line is
// ignored.
std::string readServerConfig(const fs::path& pathDb) {
  const fs::path file = resolveFile(pathDb / kServerConfigFile);
  std::ifstream in(file, std::ios::binary);
  if (!in || !fs::is_regular_file(file))
    badConfig(file, ru("Файл не прочитан: ") + toCp866(std::strerror(errno)) + ".",
              ru("Проверьте права на папку DB и подключение сетевого диска."));
  std::string line, conninfo;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    conninfo = line.substr(first);
    break;
  }
  // Tells a read that broke off from a file that is merely blank; without it a lost network drive
  // would be reported as a missing connection string.
  if (in.bad())
    badConfig(file, ru("Файл не прочитан до конца."), ru("Проверьте подключение сетевого диска."));
  if (conninfo.empty())
    badConfig(file, ru("В нём нет строки подключения к серверу."),
              ru("Запишите в него одну строку, например: host=server port=5432 dbname=zatrax"));
  Text why;
  if (!parses(conninfo, why))
    badConfig(file, ru("Строка подключения не разобрана: ") + why,
              ru("Пример строки: host=server port=5432 dbname=zatrax"));
  if (holdsPassword(conninfo))
    badConfig(file, ru("В нём записан пароль, а файл видит каждый, у кого есть доступ к папке."),
              ru("Уберите пароль из файла: программа спросит его при входе."));
  return conninfo;
}

// The string is written unchecked: the caller must pass a single line that readServerConfig would
// accept.
void writeServerConfig(const fs::path& pathDb, const std::string& conninfo) {
  const fs::path file = resolveFile(pathDb / kServerConfigFile);
  if (!writeFileSafely(file, conninfo + "\n", ".SERVER-", ".CFG"))
    throw ServerError(ServerError::Kind::Config,
                      {ru("Файл настройки сервера не записан:"), toCp866(pathAsUtf8(file)),
                       ru("Запишите в него вручную строку:"), toCp866(conninfo)});
}

}  // namespace zatrax::server
