#include <gtest/gtest.h>

#include <fstream>

#include "platform/cp866.h"
#include "server/pg_connection.h"
#include "server/server_config.h"
#include "server/server_error.h"
#include "support/server_database.h"
#include "support/temp_folder.h"

using namespace zatrax;
using namespace zatrax::server;
namespace fs = std::filesystem;

namespace {

struct ConfigCase {
  const char* name;
  const char* text;     // nullptr: the file is a folder, so it cannot be read
  const char* refusal;  // nullptr: read
  const char* conninfo;
};

class ServerConfigTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ServerConfigTest, ReadsTheFirstLineOrSaysWhatIsWrong) {
  test::TempFolder dir("zatrax-cfg");
  const ConfigCase& c = GetParam();
  if (c.text) std::ofstream(dir.path / "Server.cfg") << c.text;  // any case of the name
  else fs::create_directory(dir.path / "SERVER.CFG");
  ASSERT_TRUE(worksOnServer(dir.path));
  if (!c.refusal) {
    EXPECT_EQ(readServerConfig(dir.path), c.conninfo);
    return;
  }
  try {
    readServerConfig(dir.path);
    FAIL() << "read";
  } catch (const ServerError& e) {
    EXPECT_EQ(e.kind(), ServerError::Kind::Config);
    EXPECT_NE(test::linesOf(e).find(c.refusal), std::string::npos) << test::linesOf(e);
    EXPECT_NE(test::linesOf(e).find("SERVER.CFG"), std::string::npos) << "the file is named";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerConfigTest,
    ::testing::Values(ConfigCase{"Keywords", "host=srv port=5433 dbname=zatrax\n", nullptr,
                                 "host=srv port=5433 dbname=zatrax"},
                      ConfigCase{"UriAfterBlankLinesWithCrLf", "\r\n  \npostgresql://srv/zatrax\r\n", nullptr,
                                 "postgresql://srv/zatrax"},
                      ConfigCase{"Empty", "\n  \n", "нет строки подключения", nullptr},
                      ConfigCase{"NotAConnectionString", "host=srv dbname", "не разобрана", nullptr},
                      ConfigCase{"Password", "host=srv dbname=z password=secret", "записан пароль", nullptr},
                      ConfigCase{"PasswordInUri", "postgresql://ivan:secret@srv/z", "записан пароль", nullptr},
                      ConfigCase{"Unreadable", nullptr, "не прочитан", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerConfigFileTest, AFolderWithoutTheFileWorksOnItsTables) {
  test::TempFolder dir("zatrax-cfg");
  EXPECT_FALSE(worksOnServer(dir.path));
}

TEST(ServerConfigFileTest, WrittenLineReadsBack) {
  test::TempFolder dir("zatrax-cfg");
  writeServerConfig(dir.path, "host='srv' dbname='zatrax'");
  EXPECT_EQ(readServerConfig(dir.path), "host='srv' dbname='zatrax'");
}

TEST(ConnectionStringTest, WhatGoesIntoTheFolderHoldsNeitherPasswordNorUser) {
  const std::string kept = withoutCredentials("postgresql://admin:s3cret@db.office:5433/zatrax?sslmode=require");
  EXPECT_EQ(kept.find("s3cret"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("admin"), std::string::npos) << kept;
  EXPECT_NE(kept.find("host='db.office'"), std::string::npos) << kept;
  EXPECT_NE(kept.find("port='5433'"), std::string::npos) << kept;
  EXPECT_NE(kept.find("dbname='zatrax'"), std::string::npos) << kept;
  EXPECT_NE(kept.find("sslmode='require'"), std::string::npos) << kept;
  EXPECT_EQ(withoutCredentials("host=a dbname='it\\'s' password=x").find("password"), std::string::npos);
  EXPECT_THROW(withoutCredentials("host=a dbname"), ServerError);
}

}  // namespace
