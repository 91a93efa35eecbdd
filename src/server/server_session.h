#pragma once
// This copy of the program working on a database server: its session and the working
// copies of the server's tables that the routines open.
#include <filesystem>
#include <memory>

#include "platform/cp866.h"
#include "server/office_roles.h"
#include "server/pg_connection.h"
#include "server/working_copies.h"

namespace zatrax::server {

struct ServerSession {
  explicit ServerSession(std::unique_ptr<PgConnection> c)
      : connection(std::move(c)),
        copies(*connection, WorkingFolder::forSession(platform::fromCp866(connection->name()), connection->user())) {}
  std::unique_ptr<PgConnection> connection;
  WorkingCopies copies;
  /// What the session's login may do, as the server grants it.
  OfficeRole role = OfficeRole::None;
};

}  // namespace zatrax::server
