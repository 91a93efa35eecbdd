// A working copy brought up to date by what changed on the server since it was fetched
// must be, record for record and in the same order, what fetching it whole gives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/table_gate.h"
#include "server/pg_connection.h"
#include "server/schema.h"
#include "server/working_copies.h"
#include "server/working_folder.h"
#include "support/server_database.h"
#include "support/temp_folder.h"

using namespace zatrax;
namespace fs = std::filesystem;

namespace {

std::string row(int month, int org, const char* mo, const char* summa) {
  return "(2024, " + std::to_string(month) + ", 1, " + std::to_string(org) + ", '" + mo + "', '210', '211', 1, " +
         summa + ")";
}

const char* kColumns = "INSERT INTO zatrax.fact (\"year\", \"month\", \"bill\", \"org\", \"mo\", \"kod\", \"podkod\", "
                       "\"statn\", \"summa\") VALUES ";

std::vector<std::string> records(const fs::path& file) {
  std::vector<std::string> out;
  auto t = platform::Table::open(file, platform::OpenMode::Shared);
  t->forEach([&](const platform::RecordView& r) { out.emplace_back(r.data(), t->recordLength()); });
  return out;
}

ino_t inodeOf(const fs::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return st.st_ino;
}

class CopyFreshenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CACHE_HOME", cache.path.c_str(), 1);
    {
      server::PgConnection admin(db.conninfo());
      server::initDatabase(admin);
    }
    db.sql(std::string(kColumns) + row(1, 1, "МО-1", "100") + ", " + row(2, 1, "МО-1", "200") + ", " +
           row(3, 1, "МО-1", "300") + ", " + row(3, 2, "МО-2", "400") + ", " + row(5, 1, "МО-1", "500"));
    conn = std::make_unique<server::PgConnection>(db.conninfo());
    copies = std::make_unique<server::WorkingCopies>(*conn, server::WorkingFolder::forSession(db.name(), "tester"));
    copies->prepare();
    platform::setTableGate(copies.get());
  }
  void TearDown() override {
    platform::setTableGate(nullptr);
    copies.reset();
    conn.reset();
  }
  fs::path fact() const { return copies->folder() / "FACT.DB"; }
  // Another workstation's statements, in one transaction.
  void others(const std::string& sql) { server::PgConnection(db.conninfo()).execScript(sql); }
  // The copy as an opening brings it up to date, and the table fetched whole.
  void expectAsFetchedWhole() {
    const std::vector<std::string> got = records(fact());
    const fs::path whole = scratch.path / "FACT.DB";
    copies->fetchInto(fact(), whole);
    EXPECT_EQ(got, records(whole));
    EXPECT_EQ(copies->rowIds(fact()).size(), got.size());
  }
  test::TempFolder cache{"zatrax-cache"};
  test::TempFolder scratch{"zatrax-whole"};
  test::TestDatabase db;
  std::unique_ptr<server::PgConnection> conn;
  std::unique_ptr<server::WorkingCopies> copies;
};

struct Change {
  const char* name;
  std::string sql;  // run by another workstation meanwhile
  bool inPlace;     // written into the records where they stand
};

class CopyChangesTest : public CopyFreshenTest, public ::testing::WithParamInterface<Change> {};

TEST_P(CopyChangesTest, BringsTheCopyToWhatAWholeFetchGives) {
  const Change& c = GetParam();
  records(fact());
  const ino_t before = inodeOf(fact());
  others(c.sql);
  expectAsFetchedWhole();
  if (c.inPlace) {
    EXPECT_EQ(inodeOf(fact()), before) << "a change in place rewrites nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CopyChangesTest,
    ::testing::Values(
        Change{"AnAmount", "UPDATE zatrax.fact SET \"summa\" = 222.22 WHERE \"month\" = 2", true},
        Change{"ARowBetween", std::string(kColumns) + row(3, 1, "МО-0", "350"), false},
        Change{"ARowFirstAndOneLast", std::string(kColumns) + row(1, 0, "", "1") + ", " + row(12, 9, "Я", "2"), false},
        Change{"ARowDeleted", "DELETE FROM zatrax.fact WHERE \"month\" = 3 AND \"org\" = 1", false},
        Change{"AKeyMoved", "UPDATE zatrax.fact SET \"month\" = 4 WHERE \"month\" = 1", false},
        Change{"ADeletionAndAnAddition", "DELETE FROM zatrax.fact WHERE \"month\" = 5; " + std::string(kColumns) +
                                             row(5, 1, "МО-1", "501"), false},
        Change{"EmptiedAndFilledAgain", "TRUNCATE zatrax.fact; " + std::string(kColumns) + row(6, 1, "МО-6", "6"),
               false},
        // The log of deletions let go past the copy's snapshot: the copy must not keep the row.
        Change{"DeletionsNoLongerLogged",
               "DELETE FROM zatrax.fact WHERE \"month\" = 2; DELETE FROM zatrax.gone_rows; "
               "UPDATE zatrax.table_versions SET gone_horizon = pg_current_xact_id()",
               false},
        Change{"RowsWrittenUnchanged", "UPDATE zatrax.fact SET \"summa\" = \"summa\"", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Transactions commit in another order than they began: the copy brought up to date
// between the two commits must still get the one that began first.
TEST_F(CopyFreshenTest, ATransactionCommittedAfterALaterOneIsNotMissed) {
  records(fact());
  server::PgConnection first(db.conninfo()), second(db.conninfo());
  first.exec("BEGIN");
  // Its transaction number is taken by its first change, of another table.
  first.exec("INSERT INTO zatrax.kod (\"kod\") VALUES ('999')");
  second.exec(std::string(kColumns) + row(2, 4, "ВТОРОЙ", "2"));
  expectAsFetchedWhole();
  EXPECT_EQ(records(fact()).size(), 6u) << "the second's row";
  first.exec(std::string(kColumns) + row(2, 3, "ПЕРВЫЙ", "1"));
  first.exec("UPDATE zatrax.fact SET \"summa\" = 9 WHERE \"month\" = 1");
  first.exec("COMMIT");
  expectAsFetchedWhole();
  EXPECT_EQ(records(fact()).size(), 7u);
}

// A start lets go of deletions older than a month; a copy read before them is then
// fetched whole rather than keep a row deleted.
TEST_F(CopyFreshenTest, DeletionsLetGoAfterAMonthMakeAnOlderCopyFetchedWhole) {
  records(fact());
  others("DELETE FROM zatrax.fact WHERE \"month\" = 2; UPDATE zatrax.gone_rows SET at = now() - interval '40 days'");
  others("INSERT INTO zatrax.gone_rows (tbl, row_id) VALUES ('fact', -1)");  // a recent one stays
  server::WorkingCopies(*conn, server::WorkingFolder::forSession(db.name(), "another")).prepare();
  server::PgConnection c(db.conninfo());
  EXPECT_EQ(std::string(c.exec("SELECT string_agg(row_id::text, ',') FROM zatrax.gone_rows").value(0, 0)), "-1");
  EXPECT_EQ(std::string(c.exec("SELECT gone_horizon IS NOT NULL FROM zatrax.table_versions WHERE name = 'fact'")
                            .value(0, 0)),
            "t");
  platform::setTableGate(copies.get());
  expectAsFetchedWhole();
  EXPECT_EQ(records(fact()).size(), 4u);
}

// Kept between two starts, the copy of the first is brought up to date at the second.
TEST_F(CopyFreshenTest, ACopyKeptFromTheLastStartIsBroughtUpToDate) {
  records(fact());
  platform::setTableGate(nullptr);
  copies.reset();
  others("UPDATE zatrax.fact SET \"summa\" = 7 WHERE \"month\" = 5; DELETE FROM zatrax.fact WHERE \"month\" = 1");
  copies = std::make_unique<server::WorkingCopies>(*conn, server::WorkingFolder::forSession(db.name(), "tester"));
  copies->prepare();
  platform::setTableGate(copies.get());
  expectAsFetchedWhole();
  EXPECT_EQ(records(fact()).size(), 4u);
}

}  // namespace
