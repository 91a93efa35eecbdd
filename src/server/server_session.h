#pragma once
// This copy of the program working on a database server: its session and the working
// copies of the server's tables that the routines open.
#include <filesystem>
#include <memory>

#include "server/pg_connection.h"
#include "server/working_copies.h"

namespace zatrax::server {

struct ServerSession {
  ServerSession(std::unique_ptr<PgConnection> c, const std::filesystem::path& folder)
      : connection(std::move(c)), copies(*connection, folder) {}
  std::unique_ptr<PgConnection> connection;
  WorkingCopies copies;
};

}  // namespace zatrax::server
