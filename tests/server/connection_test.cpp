/*
 * Checks how connection, login, rights and schema failures reach the user: the code under test
 * throws ServerError, failureOf catches it, and the tests compare its kind and fragments of its
 * Russian text. The fixture supplies a database and a login role for it. Administrative work goes
 * through server.conninfo(), while overNetwork() connects as that role over TCP, where a password
 * is demanded. The tests that need the program's tables call initDatabase first; without it
 * requireCurrentSchema is expected to fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/cp866.h"
#include "server/pg_connection.h"
#include "server/schema.h"
#include "server/table_figures.h"
#include "support/server_database.h"

using namespace zatrax;
using namespace zatrax::server;

namespace {

template <class Fn>
ServerError failureOf(Fn&& fn) {
  // Only ServerError is caught; an exception of another type passes through to the test framework
  // and fails the test there.
  try {
    fn();
  } catch (const ServerError& e) {
    return e;
  }
  ADD_FAILURE() << "no failure";
  // Gives the caller something to inspect after the failure is recorded. No test here expects
  // Refused, so the kind check that follows fails as well.
  return ServerError(ServerError::Kind::Refused, {});
}

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only what a test gives: no password from the environment or a password file.
    ::unsetenv("PGPASSWORD");
    ::setenv("PGPASSFILE", "/nonexistent", 1);
    // Roles belong to the whole PostgreSQL server, not to one database, so the database name is
    // built in to keep tests from colliding.
    role = "clerk_" + server.name();
    server.sql("CREATE ROLE " + role + " LOGIN PASSWORD 'right'");
  }
  // Over TCP, where the tests' server asks for a password.
  std::string overNetwork() const {
    // Carries no password, so one can come only from the Login passed beside it.
    return "host=127.0.0.1 port=" + server.port() + " dbname=" + server.name() + " user=" + role;
  }
  test::TestDatabase server;
  std::string role;
};

TEST_F(ConnectionTest, AServerThatDoesNotAnswerIsNamedWithWhatToDo) {
  // The timeout bounds the wait to about five seconds if the port neither accepts nor refuses.
  const ServerError e = failureOf([] { PgConnection("host=127.0.0.1 port=1 dbname=books connect_timeout=5"); });
  EXPECT_EQ(e.kind(), ServerError::Kind::Unreachable);
  EXPECT_NE(test::linesOf(e).find("Сервер базы данных 127.0.0.1:1/books недоступен"), std::string::npos) << test::linesOf(e);
  EXPECT_NE(test::linesOf(e).find("Проверьте, что сервер работает"), std::string::npos) << test::linesOf(e);
}

TEST_F(ConnectionTest, APasswordIsAskedForAndAWrongOneRefused) {
  EXPECT_EQ(failureOf([&] { PgConnection c(overNetwork()); }).kind(), ServerError::Kind::PasswordNeeded);
  const ServerError wrong = failureOf([&] { PgConnection c(overNetwork(), Login{role, "wrong"}); });
  EXPECT_EQ(wrong.kind(), ServerError::Kind::Login);
  EXPECT_NE(test::linesOf(wrong).find("отказал во входе пользователю " + role), std::string::npos) << test::linesOf(wrong);
  EXPECT_EQ(test::linesOf(wrong).find("wrong"), std::string::npos) << "the password is never shown";
  PgConnection c(overNetwork(), Login{role, "right"});
  EXPECT_EQ(c.user(), role);
}

TEST_F(ConnectionTest, AMissingRightIsSaidAsSuch) {
  PgConnection admin(server.conninfo());
  // The tables must exist before the role reads them, so that the failure comes from rights and
  // not from missing tables. The role was granted nothing beyond LOGIN.
  initDatabase(admin);
  PgConnection c(overNetwork(), Login{role, "right"});
  const ServerError e = failureOf([&] { serverFigures(c); });
  EXPECT_EQ(e.kind(), ServerError::Kind::Right);
  EXPECT_NE(test::linesOf(e).find("Нет прав"), std::string::npos) << test::linesOf(e);
  EXPECT_NE(test::linesOf(e).find("администратору"), std::string::npos) << test::linesOf(e);
}

TEST_F(ConnectionTest, ADatabaseOfANewerProgramIsRefusedAndAnEmptyOneNamed) {
  PgConnection c(server.conninfo());
  const ServerError none = failureOf([&] { requireCurrentSchema(c); });
  EXPECT_EQ(none.kind(), ServerError::Kind::Schema);
  EXPECT_NE(test::linesOf(none).find("нет таблиц программы"), std::string::npos) << test::linesOf(none);
  initDatabase(c);
  EXPECT_EQ(requireCurrentSchema(c), kSchemaVersion);
  c.exec("UPDATE zatrax.schema_version SET version = " + std::to_string(kSchemaVersion + 1));
  const ServerError newer = failureOf([&] { requireCurrentSchema(c); });
  EXPECT_EQ(newer.kind(), ServerError::Kind::Schema);
  EXPECT_NE(test::linesOf(newer).find("более новой версией программы"), std::string::npos) << test::linesOf(newer);
}

// A database an older program made is taken to this layout once, in one transaction.
TEST_F(ConnectionTest, ADatabaseOfAnOlderProgramIsUpgradedOnce) {
  PgConnection c(server.conninfo());
  initDatabase(c);
  // Only the number goes back; the tables keep the current layout, so the upgrade steps must
  // tolerate finding their work already done.
  c.exec("UPDATE zatrax.schema_version SET version = 1");
  // Taking one right away makes the upgrade's grants visible: the query below answers "t" only if
  // INSERT was given back.
  c.exec("REVOKE INSERT ON zatrax.fact FROM zatrax_buhgalter");
  EXPECT_EQ(requireCurrentSchema(c), kSchemaVersion);
  EXPECT_EQ(std::string(c.exec("SELECT version FROM zatrax.schema_version").value(0, 0)),
            std::to_string(kSchemaVersion));
  EXPECT_EQ(std::string(c.exec("SELECT has_table_privilege('zatrax_buhgalter', 'zatrax.fact', 'INSERT')").value(0, 0)),
            "t")
      << "the upgrade gave the rights of this layout";
  EXPECT_EQ(requireCurrentSchema(c), kSchemaVersion);
}

TEST_F(ConnectionTest, AConnectionLostInTheMiddleOfWorkIsSaidAndNothingIsKept) {
  PgConnection c(server.conninfo());
  initDatabase(c);
  // Asked on c itself, because the function reports the process serving the session that calls it.
  const std::string pid(c.exec("SELECT pg_backend_pid()").value(0, 0));
  const ServerError e = failureOf([&] {
    PgTransaction tx(c);
    c.exec("INSERT INTO zatrax.uch (\"nom\", \"uch\") VALUES (1, 'x')");
    // A second session ends the first one's server process while its transaction is open, so the
    // next statement on c fails. The exception then unwinds through tx, whose destructor must cope
    // with a dead connection without throwing.
    PgConnection(server.conninfo()).exec("SELECT pg_terminate_backend(" + pid + ")");
    c.exec("INSERT INTO zatrax.uch (\"nom\", \"uch\") VALUES (2, 'y')");
    tx.commit();
  });
  EXPECT_EQ(e.kind(), ServerError::Kind::Lost);
  EXPECT_NE(test::linesOf(e).find("Связь с сервером"), std::string::npos) << test::linesOf(e);
  // The old session is gone, so a new one looks: the server rolled back row 1 with the unfinished
  // transaction, leaving a count of 0.
  PgConnection again(server.conninfo());
  EXPECT_EQ(serverFigures(again, *serverTableOf("UCH.DB")).count, 0u);
}

}  // namespace
