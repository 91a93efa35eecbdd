#pragma once
// A database of its own on the tests' throw-away PostgreSQL server (started by CTest,
// tests/server/pg_test_server.sh), dropped with everything in it when the test ends.
#include <string>

#include "server/server_error.h"

namespace zatrax::test {

/// A server failure's lines in UTF-8, one a line, for matching and failure output.
std::string linesOf(const server::ServerError& e);

class TestDatabase {
 public:
  /// Fails the test (and throws) when the tests' server is not running.
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  /// The new database, as the server's administrator.
  const std::string& conninfo() const { return conninfo_; }
  /// The new database without a user: the login comes from elsewhere.
  std::string conninfoWithoutUser() const;
  /// The server's port and the folder of its socket.
  const std::string& port() const { return port_; }
  const std::string& socket() const { return socket_; }
  const std::string& name() const { return name_; }
  /// Runs SQL on the new database as the administrator; fails the test on an error.
  void sql(const std::string& statements) const;

 private:
  std::string admin_;  // the server's own database "postgres", as the administrator
  std::string conninfo_;
  std::string name_;
  std::string port_;
  std::string socket_;
};

}  // namespace zatrax::test
