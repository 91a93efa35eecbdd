/*
 * Checks moving a folder of DBF tables into a PostgreSQL database and back out again. The fixture
 * fills a few tables and provides an empty database; each test runs moveIn or moveOut and then
 * looks at both sides, the folder's files with its server setting and the database with its schema
 * version. The failing cases share one rule: a refused or broken move leaves the tables on both
 * sides as they were, and the folder keeps working where it worked before.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/cp866.h"
#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "server/moves.h"
#include "server/pg_connection.h"
#include "server/schema.h"
#include "server/server_config.h"
#include "support/program_folder.h"
#include "support/server_database.h"
#include "support/temp_folder.h"

using namespace zatrax;
using namespace zatrax::server;
using test::Row;
namespace fs = std::filesystem;

namespace {

// The fields not passed in are the same for every record, so the records differ only in the values
// a test gives.
Row fact(const char* year, const char* month, const char* org, const char* mo, const char* kod, const char* summa) {
  return {{"YEAR", year}, {"MONTH", month}, {"BILL", "1"}, {"ORG", org}, {"MO", mo}, {"RAZDEL", "07020000000000225"},
          {"KOD", kod}, {"PODKOD", "001"}, {"STATN", "12"}, {"SUMMA", summa}};
}

// The reference points into the caller's list, which must outlive it. A missing file throws, which
// GoogleTest reports as a failure of the test.
const TableFigures& figuresOf(const std::vector<TableFigures>& all, const std::string& file) {
  for (const auto& f : all)
    if (f.file == file) return f;
  throw std::out_of_range(file);
}

class MoveTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    // The base class comes first, since it sets up the program folder that the fills below write
    // into.
    ProgramFolderTest::SetUp();
    // Written out of key order, as records typed since the last closing stand.
    fill("FACT.DB", {fact("2026", "2", "1", "ЗАК/ЗП", "211", "100.00"), fact("2025", "12", "2", "МО 1", "225", "-0.05"),
                     fact("2026", "1", "3", "МО 2", "211", "1234567.89")});
    fill("LIMIT.DB", {{{"YEAR", "2026"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "10.00"}, {"SUMMA1", "20.00"},
                       {"SUMMA2", "30.01"}}});
    // The institutions' order is their numbering: it must stay.
    fill("UCH.DB", {{{"NOM", "2"}, {"UCH", "Детсад Ёлочка"}}, {{"NOM", "1"}, {"UCH", "СОШ № 2"}}});
    fill("KOD.DB", {{{"KOD", "211"}, {"NAME", "Заработная плата"}}, {{"KOD", "225"}, {"NAME", "Работы, услуги"}}});
  }
  std::unique_ptr<PgConnection> connect() { return std::make_unique<PgConnection>(server.conninfo()); }

  test::TestDatabase server;
};

TEST_F(MoveTest, FolderToServerAndBackGivesTheSameRecordsInKeyOrder) {
  auto c = connect();
  // The connection text is what the folder's setting must hold afterwards; the work itself goes
  // over c, which is connected to the test database.
  const auto in = moveIn(*c, dir, "host=srv dbname=zatrax");
  EXPECT_EQ(figuresOf(in, "FACT.DB").count, 3u);
  // In kopecks: 100.00 - 0.05 + 1234567.89 = 1234667.84, hence 123466784. The negative amount has
  // to be subtracted for this to come out.
  EXPECT_EQ(figuresOf(in, "FACT.DB").totals.at(0).second, platform::Money(123466784));
  EXPECT_EQ(figuresOf(in, "LIMIT.DB").totals.size(), 3u);
  EXPECT_EQ(readServerConfig(ctx->pathDb()), "host=srv dbname=zatrax");
  EXPECT_EQ(serverFigures(*c), in) << "what the command prints is what the server holds";

  test::TempFolder out("zatrax-out");
  EXPECT_EQ(moveOut(*c, out.path), in);
  const auto original = read("FACT.DB");
  // The key begins with year and month, so December 2025 comes first, then January and February
  // 2026: records 1, 2 and 0 of the original.
  EXPECT_EQ(test::readTable(out.path / "DB" / "FACT.DB"),
            (std::vector<Row>{original[1], original[2], original[0]}));
  // These tables must come back in the order they had, unlike FACT.DB. For UCH.DB that means
  // number 2 still stands before number 1.
  for (const char* file : {"LIMIT.DB", "UCH.DB", "KOD.DB", "SCET.DB", "VEDOMOST.DB", "DATEZIP.DB"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(test::readTable(out.path / "DB" / file), read(file));
    const auto was = platform::Table::readLayout(platform::resolveFile(ctx->pathDb() / file));
    const auto now = platform::Table::readLayout(out.path / "DB" / file);
    ASSERT_EQ(now.size(), was.size());
    for (std::size_t i = 0; i < was.size(); ++i) {
      EXPECT_EQ(now[i].name, was[i].name);
      EXPECT_EQ(now[i].type, was[i].type);
      EXPECT_EQ(now[i].length, was[i].length);
      EXPECT_EQ(now[i].decimals, was[i].decimals);
    }
  }
  EXPECT_FALSE(worksOnServer(out.path / "DB"));
  // Read straight from the table and decoded here, which shows that the text went back into the
  // file as CP866 bytes.
  EXPECT_EQ(platform::fromCp866(platform::trimRight(
                platform::Table::open(out.path / "DB" / "UCH.DB", platform::OpenMode::Shared)->str("UCH"))),
            "Детсад Ёлочка");
}

TEST_F(MoveTest, TheMovedFolderKeepsItsTablesAsTheyWere) {
  const std::string before = test::readFile(db("FACT.DB"));
  auto c = connect();
  moveIn(*c, dir, "host=srv dbname=zatrax");
  EXPECT_EQ(test::readFile(db("FACT.DB")), before);
}

TEST_F(MoveTest, ADatabaseWithTablesOrAFolderOnTheServerIsRefused) {
  auto c = connect();
  // Creates the program's tables without records, which is already enough for the move to be
  // refused.
  initDatabase(*c);
  try {
    moveIn(*c, dir, "host=srv dbname=zatrax");
    FAIL() << "moved into a database with tables";
  } catch (const ServerError& e) {
    EXPECT_EQ(e.kind(), ServerError::Kind::Refused);
    EXPECT_NE(test::linesOf(e).find("уже есть таблицы программы"), std::string::npos) << test::linesOf(e);
  }
  EXPECT_FALSE(worksOnServer(ctx->pathDb()));
  EXPECT_EQ(serverFigures(*c, *serverTableOf("FACT.DB")).count, 0u);
  EXPECT_THROW(initDatabase(*c), ServerError);

  // Now the other way round: the database is empty, but the folder already names a server. The
  // move must stop before creating anything, so the schema version stays 0.
  writeServerConfig(ctx->pathDb(), "host=srv");
  test::TestDatabase other;
  PgConnection o(other.conninfo());
  EXPECT_THROW(moveIn(o, dir, "host=srv"), ServerError);
  EXPECT_EQ(schemaVersion(o), 0);
}

// Whatever fails on the way, the server keeps no table and the folder stays a folder.
TEST_F(MoveTest, ADamagedOrHeldTableLeavesTheServerEmpty) {
  auto c = connect();
  {
    // Even a shared opening by someone else is enough to stop the move. The block closes the table
    // again, so the next part fails on the damaged file alone.
    auto held = platform::Table::open(db("KOD.DB"), platform::OpenMode::Shared);
    try {
      moveIn(*c, dir, "host=srv");
      FAIL() << "moved a table someone has open";
    } catch (const ServerError& e) {
      EXPECT_NE(test::linesOf(e).find("KOD.DB"), std::string::npos) << test::linesOf(e);
      EXPECT_NE(test::linesOf(e).find("ничего не изменено"), std::string::npos) << test::linesOf(e);
    }
  }
  EXPECT_EQ(schemaVersion(*c), 0);

  // A DBF header has 32 bytes before its field descriptions, each of 32 bytes, so 40 bytes end
  // inside the first description.
  fs::resize_file(db("LIMIT.DB"), 40);  // the header cut short
  try {
    moveIn(*c, dir, "host=srv");
    FAIL() << "moved a damaged table";
  } catch (const ServerError& e) {
    EXPECT_EQ(e.kind(), ServerError::Kind::Data);
    EXPECT_NE(test::linesOf(e).find("LIMIT.DB"), std::string::npos) << test::linesOf(e);
  }
  EXPECT_EQ(schemaVersion(*c), 0);
  EXPECT_FALSE(worksOnServer(ctx->pathDb()));
}

TEST_F(MoveTest, ARecordTheServersFieldCannotHoldIsNamedAndNothingIsMoved) {
  // A book written by another tool, its code wider than the program's.
  platform::Table::create(db("KOD.DB"), {platform::charField("KOD", 5), platform::charField("NAME", 45)});
  // The first code fits and the second has five characters, so a single record stops the whole
  // move and the message must quote it.
  test::fillTable(db("KOD.DB"), {{{"KOD", "211"}}, {{"KOD", "21105"}}});
  auto c = connect();
  try {
    moveIn(*c, dir, "host=srv");
    FAIL() << "moved a code the server cannot hold";
  } catch (const ServerError& e) {
    EXPECT_EQ(e.kind(), ServerError::Kind::Data);
    EXPECT_NE(test::linesOf(e).find("Таблица KOD.DB: запись не помещается"), std::string::npos) << test::linesOf(e);
    EXPECT_NE(test::linesOf(e).find("21105"), std::string::npos) << test::linesOf(e);
  }
  EXPECT_EQ(schemaVersion(*c), 0);
  EXPECT_FALSE(worksOnServer(ctx->pathDb()));
}

TEST_F(MoveTest, MovingOutIntoAFolderWithDataIsRefusedAndChangesNothing) {
  auto c = connect();
  test::TempFolder other("zatrax-other");
  fs::create_directories(other.path / "DB");
  platform::Table::create(other.path / "DB" / "LIMIT.DB", platform::Table::readLayout(db("LIMIT.DB")));
  // One record is enough for the folder to count as having data; the message names the table and
  // this number.
  test::fillTable(other.path / "DB" / "LIMIT.DB", {{{"YEAR", "2024"}}});
  const std::string before = test::readFile(other.path / "DB" / "LIMIT.DB");
  moveIn(*c, dir, "host=srv");
  try {
    moveOut(*c, other.path);
    FAIL() << "replaced another folder's data";
  } catch (const ServerError& e) {
    EXPECT_EQ(e.kind(), ServerError::Kind::Refused);
    EXPECT_NE(test::linesOf(e).find("уже есть данные (LIMIT.DB: 1"), std::string::npos) << test::linesOf(e);
  }
  EXPECT_EQ(test::readFile(other.path / "DB" / "LIMIT.DB"), before);
  // No other table was written either, so the refusal came before the first file.
  EXPECT_FALSE(fs::exists(other.path / "DB" / "FACT.DB"));
}

// Moving back: the folder's stale copy of the move gives way to what the server holds.
TEST_F(MoveTest, MovingOutIntoTheFolderOnTheServerBringsItBackToItsTables) {
  auto c = connect();
  moveIn(*c, dir, "host=srv");
  // March 2026 is later than the sample's records, so in key order this one comes last and
  // facts.back() finds it. The fields left out are null on the server.
  c->exec("INSERT INTO zatrax.fact (\"year\", \"month\", \"org\", \"mo\", \"summa\") VALUES (2026, 3, 4, 'МО 3', 5.5)");
  c->exec("DELETE FROM zatrax.uch WHERE \"nom\" = 2");
  // The folder still has its tables full of records, yet the move is not refused as in the test
  // before, because the folder is set to work on the server.
  moveOut(*c, dir);
  EXPECT_FALSE(worksOnServer(ctx->pathDb()));
  const auto facts = read("FACT.DB");
  ASSERT_EQ(facts.size(), 4u);
  EXPECT_EQ(facts.back().at("MO"), "МО 3");
  EXPECT_EQ(facts.back().at("SUMMA"), "5.50");
  EXPECT_EQ(facts.back().at("STATN"), "") << "a field without a value stays blank";
  EXPECT_EQ(read("UCH.DB").size(), 1u);
  for (const auto& e : fs::directory_iterator(ctx->pathDb()))
    EXPECT_EQ(e.path().filename().string().find(".zatrax-move-out"), std::string::npos) << "work folder left";
}

TEST_F(MoveTest, AServerValueTheDbfFieldCannotHoldStopsTheMoveBeforeAnyTable) {
  auto c = connect();
  moveIn(*c, dir, "host=srv");
  // Thirteen characters: the server's column takes the amount, the DBF field does not.
  c->exec("UPDATE zatrax.fact SET \"summa\" = 9999999999.99 WHERE \"org\" = 3");
  const std::string before = test::readFile(db("FACT.DB"));
  try {
    moveOut(*c, dir);
    FAIL() << "wrote a value that does not fit";
  } catch (const ServerError& e) {
    EXPECT_EQ(e.kind(), ServerError::Kind::Data);
    EXPECT_NE(test::linesOf(e).find("SUMMA"), std::string::npos) << test::linesOf(e);
    EXPECT_NE(test::linesOf(e).find("9999999999.99"), std::string::npos) << test::linesOf(e);
  }
  // The old file is unchanged byte for byte and the folder still works on the server, so the
  // amount can be corrected there and the move repeated.
  EXPECT_EQ(test::readFile(db("FACT.DB")), before);
  EXPECT_TRUE(worksOnServer(ctx->pathDb()));
}

}  // namespace
