#include <gtest/gtest.h>

#include <cstdlib>

#include "server/pg_connection.h"
#include "server/server_config.h"
#include "support/program_folder.h"
#include "support/server_database.h"
#include "support/temp_folder.h"

using namespace zatrax;
using json = nlohmann::ordered_json;

namespace {

class ProgramMoveTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ::setenv("XDG_CACHE_HOME", cache.path.c_str(), 1);
    ProgramFolderTest::SetUp();
  }
  test::TempFolder cache{"zatrax-cache"};
  test::TestDatabase server;
};

// From the menu: the folder's tables onto the server, and the same copy goes on there.
TEST_F(ProgramMoveTest, TheFolderGoesOntoTheServerAndTheProgramWorksThere) {
  fill("UCH.DB", {{{"NOM", "1"}, {"UCH", "СОШ № 2"}}});
  fill("FACT.DB", {{{"YEAR", "2024"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "12.50"}}});
  answer(json::array({{{"XGET", {server.conninfo()}}}, {{"ALERTBOX", 2}}}));
  run("D_NA_SERVER");
  EXPECT_TRUE(calls("ERRORBOX").empty()) << calls("ERRORBOX").front();
  ASSERT_TRUE(server::worksOnServer(ctx->folderDb()));
  EXPECT_EQ(server::readServerConfig(ctx->folderDb()).find("zatrax_admin"), std::string::npos);
  const auto told = calls("MADEINFORM");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].dump().find("FACT.DB     записей:         1   SUMMA: 12,50"), std::string::npos) << told[0];
  ASSERT_TRUE(ctx->server);
  EXPECT_NE(ctx->pathDb(), ctx->folderDb()) << "the tables are the server's working copies now";

  // A book changed in this copy now is the server's.
  answer(json::array({{{"browse", "goto"}, {"row", 1}}, {{"browse", "set"}, {"field", "UCH"}, {"value", "Лицей"}},
                      {{"browse", "close"}}}));
  run("S__UCH");
  server::PgConnection c(server.conninfo());
  EXPECT_EQ(c.exec("SELECT \"uch\" FROM zatrax.uch").value(0, 0), "Лицей");
  EXPECT_EQ(test::readTable(ctx->folderDb() / "UCH.DB").at(0).at("UCH"), "СОШ № 2") << "the folder's copy stays";
}

TEST_F(ProgramMoveTest, ACancelledOrRefusedMoveChangesNothing) {
  answer(json::array({{{"XGET", nullptr}}}));
  run("D_NA_SERVER");
  answer(json::array({{{"XGET", {server.conninfo()}}}, {{"ALERTBOX", 1}}}));
  run("D_NA_SERVER");
  answer(json::array({{{"XGET", {"host=127.0.0.1 port=1 dbname=x connect_timeout=5"}}}}));
  run("D_NA_SERVER");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_NE(calls("ERRORBOX")[0].dump().find("недоступен"), std::string::npos);
  EXPECT_FALSE(server::worksOnServer(ctx->folderDb()));
  EXPECT_FALSE(ctx->server);
  server::PgConnection c(server.conninfo());
  EXPECT_EQ(c.exec("SELECT to_regclass('zatrax.fact') IS NULL").value(0, 0), "t");
}

}  // namespace
