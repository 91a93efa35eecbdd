#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include "server/schema.h"
#include "server/server_config.h"
#include "support/program_folder.h"
#include "support/server_database.h"
#include "support/temp_folder.h"

using namespace zatrax;
namespace fs = std::filesystem;

namespace {

struct CommandRun {
  int status = -1;
  std::string output;  // standard output and error together
};

CommandRun command(const std::string& args) {
  CommandRun r;
  FILE* p = ::popen((std::string(ZATRAX_SERVER_COMMAND) + " " + args + " 2>&1").c_str(), "r");
  std::array<char, 4096> buf;
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) r.output.append(buf.data(), n);
  const int s = ::pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

class ServerCommandTest : public test::ProgramFolderTest {
 protected:
  test::TestDatabase server;
};

TEST_F(ServerCommandTest, MovesAFolderInChecksItAndMovesItOut) {
  fill("FACT.DB", {{{"YEAR", "2026"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "1234567.80"}}});
  const std::string d = "-d " + quoted(server.conninfo());
  const CommandRun in = command(d + " move-in " + quoted(dir.string()));
  ASSERT_EQ(in.status, 0) << in.output;
  EXPECT_NE(in.output.find("FACT.DB     записей:         1   SUMMA: 1 234 567,80"), std::string::npos) << in.output;
  EXPECT_NE(in.output.find("перенесены на сервер"), std::string::npos) << in.output;
  const std::string config = server::readServerConfig(ctx->pathDb());
  EXPECT_EQ(config.find("zatrax_admin"), std::string::npos) << "every user logs in as themselves: " << config;
  EXPECT_NE(config.find(server.name()), std::string::npos) << config;

  const CommandRun check = command(d + " check");
  ASSERT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("версия таблиц " + std::to_string(zatrax::server::kSchemaVersion) + "."), std::string::npos) << check.output;
  EXPECT_NE(check.output.find("SUMMA: 1 234 567,80"), std::string::npos) << check.output;

  test::TempFolder out("zatrax-out");
  const CommandRun back = command(d + " move-out " + quoted(out.path.string()));
  ASSERT_EQ(back.status, 0) << back.output;
  EXPECT_EQ(test::readTable(out.path / "DB" / "FACT.DB"), read("FACT.DB"));
}

TEST_F(ServerCommandTest, WrongUseAndFailuresAreSaidInRussianWithAnExitCode) {
  EXPECT_EQ(command("").status, 2);
  EXPECT_EQ(command("-d x move-in").status, 2);
  const CommandRun usage = command("-d x frobnicate");
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.output.find("Использование: zatrax-server"), std::string::npos) << usage.output;

  const CommandRun nowhere = command("-d 'host=127.0.0.1 port=1 dbname=x connect_timeout=5' check");
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_NE(nowhere.output.find("недоступен"), std::string::npos) << nowhere.output;

  const CommandRun empty = command("-d " + quoted(server.conninfo()) + " check");
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.output.find("нет таблиц программы"), std::string::npos) << empty.output;

  EXPECT_EQ(command("-d " + quoted(server.conninfo()) + " init").status, 0);
  const CommandRun twice = command("-d " + quoted(server.conninfo()) + " init");
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.output.find("уже есть таблицы"), std::string::npos) << twice.output;
}

}  // namespace
