#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dbf_table.h"
#include "store/catalogue.h"
#include "support/program_folder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;
using zatrax::test::ProgramFolderTest;

namespace {

class DbfTableTest : public ProgramFolderTest {};

TEST_F(DbfTableTest, AppendAssignReadBackAndReopen) {
  auto path = db("FACT.DB");
  {
    auto t = Table::open(path, OpenMode::Exclusive);
    t->appendBlank();
    t->setNum("YEAR", 2024);
    t->setStr("MO", ru("ЖО 1"));
    t->setMoney("SUMMA", Money(-123456));
  }
  auto t = Table::open(db("fact.db"), OpenMode::Shared);
  ASSERT_EQ(t->recCount(), 1u);
  EXPECT_EQ(t->num("year"), 2024);
  EXPECT_EQ(t->str("MO"), padRight(ru("ЖО 1"), zatrax::store::kMoWidth));
  EXPECT_EQ(t->money("SUMMA"), Money(-123456));
}

TEST_F(DbfTableTest, ValueThatDoesNotFitIsRefusedAndNothingWritten) {
  auto t = Table::open(db("FACT.DB"), OpenMode::Exclusive);
  t->appendBlank();
  t->setMoney("SUMMA", Money(100));
  EXPECT_THROW(t->setMoney("SUMMA", Money(1000000000000LL)), DbfError);
  EXPECT_THROW(t->assignTyped(t->field("SUMMA"), "12a"), DbfError);
  EXPECT_EQ(t->money("SUMMA"), Money(100));
  t->assignTyped(t->field("SUMMA"), "12,5");
  EXPECT_EQ(t->money("SUMMA"), Money(1250));
}

TEST_F(DbfTableTest, SortPackAndExclusiveLock) {
  fill("KOD.DB", {{{"KOD", "300"}, {"NAME", "c"}}, {{"KOD", "210"}, {"NAME", "a"}}, {{"KOD", "220"}, {"NAME", "b"}}});
  {
    auto t = Table::open(db("KOD.DB"), OpenMode::Exclusive);
    EXPECT_THROW(Table::open(db("KOD.DB"), OpenMode::Shared), DbfError);
    t->goTo(2);
    t->deleteRecord();
    t->pack();
    EXPECT_EQ(t->recCount(), 2u);
    t->sortTo(db("KOD.DBK"), {"KOD"});
  }
  auto rows = zatrax::test::readTable(db("KOD.DBK"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["KOD"], "220");
  EXPECT_EQ(rows[1]["KOD"], "300");
  auto shared1 = Table::open(db("KOD.DB"), OpenMode::Shared);
  auto shared2 = Table::open(db("KOD.DB"), OpenMode::Shared);
  EXPECT_THROW(Table::open(db("KOD.DB"), OpenMode::Exclusive), DbfError);
}

}  // namespace
