/*
 * Gives a test its own PostgreSQL database for as long as the object lives. The constructor reads
 * the administrator's connection string from a file in the folder named by ZATRAX_TEST_PG, creates
 * a randomly named database and builds the new connection string from the same host and port; the
 * destructor drops the database.
 */
#include "support/server_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/cp866.h"
#include "server/pg_connection.h"

namespace zatrax::test {
namespace {

// Matches the key at the start of a blank-separated word: "host=/tmp port=5433" with key "port"
// gives "5433", and an absent key gives "".
std::string word(const std::string& conninfo, const std::string& key) {
  std::istringstream in(conninfo);
  for (std::string w; in >> w;)
    if (w.rfind(key + "=", 0) == 0) return w.substr(key.size() + 1);
  return "";
}

}  // namespace

std::string linesOf(const server::ServerError& e) {
  std::string s;
  for (const auto& l : e.lines()) s += platform::fromCp866(l) + "\n";
  return s;
}

TestDatabase::TestDatabase() {
  const char* dir = std::getenv("ZATRAX_TEST_PG");
  // Without the variable the path is empty and cannot be opened, so getline fails and one message
  // covers both cases.
  std::ifstream in(dir ? std::string(dir) + "/conninfo" : std::string());
  if (!std::getline(in, admin_)) {
    ADD_FAILURE() << "the tests' PostgreSQL server is not running (CTest starts it: pg_server_start)";
    throw std::runtime_error("no test server");
  }
  port_ = word(admin_, "port");
  socket_ = word(admin_, "host");
  std::random_device rd;
  name_ = "zx_" + std::to_string(rd()) + "_" + std::to_string(rd());
  server::PgConnection(admin_).exec("CREATE DATABASE " + name_);
  conninfo_ = "host=" + socket_ + " port=" + port_ + " user=zatrax_admin dbname=" + name_;
}

TestDatabase::~TestDatabase() {
  try {
    // FORCE ends sessions still connected, which would otherwise block the drop. A failure is
    // reported and not thrown, since this is a destructor.
    server::PgConnection(admin_).exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (const std::exception& e) {
    ADD_FAILURE() << "test database not dropped: " << e.what();
  }
}

std::string TestDatabase::conninfoWithoutUser() const {
  return "host=" + socket_ + " port=" + port_ + " dbname=" + name_;
}

void TestDatabase::sql(const std::string& statements) const {
  try {
    server::PgConnection(conninfo_).exec(statements);
  } catch (const std::exception& e) {
    ADD_FAILURE() << statements << ": " << e.what();
  }
}

}  // namespace zatrax::test
