// The office's roles, kept by the server: what each may do in the program and through a
// plain connection with its login.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "sample_on_server.h"
#include "app/routines.h"
#include "app/startup.h"
#include "platform/cp866.h"
#include "server/moves.h"
#include "server/office_roles.h"
#include "server/pg_connection.h"
#include "support/program_folder.h"
#include "support/server_database.h"
#include "support/temp_folder.h"

using namespace zatrax;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

std::string output(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  std::array<char, 4096> buf;
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  const int s = ::pclose(p);
  if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

class OfficeRolesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeSampleFolder(dir);
    test::moveSampleOntoServer(dir, server, server.conninfoWithoutUser(), cache.path);
  }
  std::string login(const std::string& role) { return role + "_" + server.name().substr(3, 8); }
  std::string command(const std::string& args, int* status = nullptr) {
    return output(std::string(ZATRAX_SERVER_COMMAND) + " -d '" + server.conninfo() + "' " + args + " </dev/null", status);
  }
  // zatrax-script in the folder, as `user` (the tests' server lets its socket's users in).
  json runAs(const std::string& user, const json& steps) {
    std::ofstream(dir / "script.json") << json({{"today", "2024-03-15 10:30:00"}, {"steps", steps}}).dump();
    const std::string out = output("cd '" + dir.string() + "' && PGUSER=" + user + " '" + ZATRAX_BINARY_DIR +
                                   "/src/zatrax-script' script.json");
    json calls = json::array();
    for (std::size_t pos = 0, end; pos < out.size(); pos = end + 1) {
      end = out.find('\n', pos);
      if (end == std::string::npos) end = out.size();
      const std::string line = out.substr(pos, end - pos);
      calls.push_back(line.rfind("{", 0) == 0 ? json::parse(line) : json(line));
    }
    return calls;
  }
  static std::string boxes(const json& calls) {
    std::string s;
    for (const auto& c : calls)
      if (c.is_object() && c.value("call", "") == "ERRORBOX") s += c.dump() + "\n";
    return s;
  }
  test::TempFolder cache{"zatrax-cache"};
  test::TempFolder folder{"zatrax-roles"};
  const fs::path& dir = folder.path;
  test::TestDatabase server;
};

TEST_F(OfficeRolesTest, TheAdministratorGivesListsAndTakesRoles) {
  int status = 0;
  command("user add " + login("ivanova") + " бухгалтер", &status);
  EXPECT_EQ(status, 0);
  command("user add " + login("petrova") + " главбух", &status);
  EXPECT_EQ(status, 0);
  const std::string list = command("user list");
  EXPECT_NE(list.find(login("ivanova") + "  Бухгалтер"), std::string::npos) << list;
  EXPECT_NE(list.find(login("petrova") + "  Главный бухгалтер"), std::string::npos) << list;
  command("user add " + login("ivanova") + " просмотр");
  EXPECT_NE(command("user list").find(login("ivanova") + "  Просмотр"), std::string::npos) << "one role at a time";
  command("user remove " + login("ivanova"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(command("user list").find(login("ivanova")), std::string::npos);
  command("user add " + login("x") + " директор", &status);
  EXPECT_EQ(status, 2) << "an unknown role is a wrong use";
}

TEST_F(OfficeRolesTest, EachRoleRunsWhatItMayAndIsToldWhatItMayNot) {
  command("user add " + login("viewer") + " просмотр");
  command("user add " + login("clerk") + " бухгалтер");
  const json report = json::array({{{"run", "PRINT_FACTR"}}, {{"XGET", {"2024", "1", "3"}}}, {{"XMENU", "all"}},
                                   {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}});
  EXPECT_EQ(boxes(runAs(login("viewer"), report)), "");
  const std::string entry = boxes(runAs(login("viewer"), json::array({{{"run", "VVOD"}, {"arg", 1}}})));
  EXPECT_NE(entry.find("Нет права на действие \\\"Ввод фактических расходов\\\""), std::string::npos) << entry;
  EXPECT_NE(entry.find("роли \\\"Бухгалтер\\\""), std::string::npos) << entry;

  EXPECT_EQ(boxes(runAs(login("clerk"), json::array({{{"run", "VVOD"}, {"arg", 1}}, {{"browse", "close"}}}))), "");
  const std::string book = boxes(runAs(login("clerk"), json::array({{{"run", "S__KOD"}}})));
  EXPECT_NE(book.find("роли \\\"Главный бухгалтер\\\""), std::string::npos) << book;

}

// The menu shows what the role does not allow as unavailable, in its place.
TEST_F(OfficeRolesTest, TheMenuShowsWhatTheRoleMayNotRunAsUnavailable) {
  command("user add " + login("viewer") + " просмотр");
  ::setenv("PGUSER", login("viewer").c_str(), 1);
  ui::ScriptedLibrary lib;
  ui::FixedClock clock{ui::DateTime{std::chrono::year(2024) / 3 / 15, 10, 30, 0}};
  ui::Context ctx(lib, clock, dir);
  app::prepare(ctx);
  ::unsetenv("PGUSER");
  ASSERT_TRUE(ctx.server);
  EXPECT_EQ(ctx.server->role, server::OfficeRole::Viewer);
  std::map<std::string, bool> enabled;
  for (const auto& m : app::mainMenu(ctx))
    for (const auto& i : m.items) enabled[platform::fromCp866(platform::trimRight(i.text))] = i.enabled;
  EXPECT_TRUE(enabled.at("Фактические расходы"));
  EXPECT_TRUE(enabled.at("Журнал изменений"));
  EXPECT_FALSE(enabled.at("Ввод фактических расходов"));
  EXPECT_FALSE(enabled.at("Статьи"));
  EXPECT_FALSE(enabled.at("Перенос данных в архив"));
  ctx.db.closeAll();
}

TEST_F(OfficeRolesTest, AnotherUsersChangeIsReturnedByTheChiefOnly) {
  command("user add " + login("clerk") + " бухгалтер");
  const json steps = json::array({{{"run", "JURNAL"}}, {{"list", "goto"}, {"row", 1}},
                                  {{"list", "command"}, {"name", "return"}}, {{"ifAsked", {{"ALERTBOX", 2}}}},
                                  {{"ifAsked", {{"list", "close"}}}}});
  const std::string said = boxes(runAs(login("clerk"), steps));
  EXPECT_NE(said.find("Изменение сделал другой пользователь"), std::string::npos) << said;
  EXPECT_NE(said.find("Главный бухгалтер"), std::string::npos) << said;
  server::PgConnection c(server.conninfo());
  EXPECT_EQ(std::string(c.exec("SELECT count(*) FROM zatrax.izmen WHERE \"action\" = 'V'").value(0, 0)), "0");
}

// A change the server refuses is said once and not kept: the next action sees the
// server's table again.
TEST_F(OfficeRolesTest, AChangeTheServerRefusesIsSaidAndNotKept) {
  command("user add " + login("clerk") + " бухгалтер");
  server.sql("REVOKE UPDATE ON zatrax.fact FROM zatrax_buhgalter");
  // The change, then another action of the same copy, which would try it again.
  const json closing = json::array({{{"run", "VVOD"}, {"arg", 1}}, {{"browse", "goto"}, {"row", 1}},
                                    {{"browse", "set"}, {"field", "SUMMA"}, {"value", "1.11"}}, {{"browse", "close"}},
                                    {{"run", "KTO"}}});
  const std::string first = boxes(runAs(login("clerk"), closing));
  std::size_t told = 0;
  for (std::size_t at = first.find("Нет прав"); at != std::string::npos; at = first.find("Нет прав", at + 1)) ++told;
  EXPECT_EQ(told, 1u) << first;
  server::PgConnection c(server.conninfo());
  EXPECT_EQ(std::string(c.exec("SELECT count(*) FROM zatrax.fact WHERE \"summa\" = 1.11").value(0, 0)), "0");
  const std::string next = boxes(runAs(login("clerk"), json::array({{{"run", "VVOD"}, {"arg", 1}}, {{"browse", "close"}}})));
  EXPECT_EQ(next, "") << "the refused change came back";
}

TEST_F(OfficeRolesTest, ALoginWithoutARoleIsToldAtStart) {
  server.sql("CREATE ROLE " + login("stranger") + " LOGIN");
  const std::string said = boxes(runAs(login("stranger"), json::array({{{"run", "PRINT_FACTR"}}})));
  EXPECT_NE(said.find("нет роли программы"), std::string::npos) << said;
  EXPECT_NE(said.find("zatrax-server user add " + login("stranger")), std::string::npos) << said;
}

// The server, not the program, decides: a plain connection with an accountant's login
// may enter expenses but neither change a book nor touch the journal.
TEST_F(OfficeRolesTest, ThroughAPlainConnectionALoginCanDoNoMoreThanItsRole) {
  command("user add " + login("clerk") + " бухгалтер");
  server::PgConnection clerk("host=" + server.socket() + " port=" + server.port() + " dbname=" + server.name() +
                             " user=" + login("clerk"));
  clerk.exec("INSERT INTO zatrax.fact (\"year\", \"month\", \"summa\") VALUES (2024, 2, 5)");
  clerk.exec("UPDATE zatrax.fact SET \"summa\" = 6 WHERE \"month\" = 2");
  const std::string id(
      clerk.exec("INSERT INTO zatrax.fact (\"year\", \"month\", \"summa\") VALUES (2024, 3, 7) RETURNING row_id")
          .value(0, 0));
  // Its deletion is logged for the others' copies, though the log itself is not the clerk's to write.
  clerk.exec("DELETE FROM zatrax.fact WHERE row_id = " + id);
  EXPECT_EQ(std::string(clerk.exec("SELECT count(*) FROM zatrax.gone_rows WHERE tbl = 'fact' AND row_id = " + id)
                            .value(0, 0)),
            "1");
  for (const char* forbidden : {"DELETE FROM zatrax.izmen", "UPDATE zatrax.izmen SET \"note\" = 'x'",
                                "DELETE FROM zatrax.gone_rows", "INSERT INTO zatrax.gone_rows VALUES ('fact', 1)",
                                "DELETE FROM zatrax.kod", "INSERT INTO zatrax.uch (\"nom\") VALUES (9)",
                                "UPDATE zatrax.table_versions SET version = 0"}) {
    SCOPED_TRACE(forbidden);
    try {
      clerk.exec(forbidden);
      ADD_FAILURE() << "allowed";
    } catch (const server::ServerError& e) {
      EXPECT_EQ(e.kind(), server::ServerError::Kind::Right) << test::linesOf(e);
    }
  }
}

}  // namespace
