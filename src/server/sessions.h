#pragma once
// Who is working, from the server's own view: each copy of the program says in
// zatrax.sessions where it runs and what it does; the server's list of live sessions
// says which of those are alive, and its advisory locks what each holds. A workstation
// that dies drops out as the server ends its session.
#include <string>
#include <utility>
#include <vector>

#include "server/pg_connection.h"

namespace zatrax::server {

struct SessionInfo {
  std::string user;     ///< the server's login
  std::string host;     ///< the workstation's name as the program gives it, and its address
  std::string started;  ///< "DD.MM.YYYY HH:MM:SS"
  std::string routine;  ///< the menu text of what it does; empty on the main menu
  std::vector<std::pair<std::string, bool>> tables;  ///< held: file name, exclusively
  std::vector<std::pair<std::string, int>> records;  ///< records held while edited: file name, how many
  bool own = false;     ///< this copy's own session
};

/// This session in the list, on `host`. Throws ServerError.
void announceSession(PgConnection& c, const std::string& host);
/// What this session does now (UTF-8; empty: the main menu). Throws ServerError.
void sessionRoutine(PgConnection& c, const std::string& routine);
/// Every live session of the program on this database. Throws ServerError.
std::vector<SessionInfo> serverSessions(PgConnection& c);

/// The SQL of the list and its rights: each login writes only its own session's line.
std::string sessionsSql();

}  // namespace zatrax::server
