/*
 * Opens tables as work areas under aliases and checks which table an alias leads to, which area is
 * current and when a table is let go. The fixture writes each table's own file name into its
 * single record, so reading NAME tells the tables apart. Whether an area still holds its file is
 * seen by opening the same file again in a conflicting mode.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/work_areas.h"
#include "temp_folder.h"

using namespace zatrax::platform;
using zatrax::test::TempFolderTest;

namespace {

class WorkAreasTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    for (const char* name : {"FACT.DB", "Kod.DB"}) {
      Table::create(file(name), {charField("NAME", 8)});
      // The table closes at the end of each round; an exclusive hold left open would make the
      // tests' own opens fail.
      auto t = Table::open(file(name), OpenMode::Exclusive);
      t->appendBlank();
      t->setStr("NAME", name);
    }
  }
};

TEST_F(WorkAreasTest, AliasesNameTheAreasWhateverTheCase) {
  WorkAreas areas;
  EXPECT_TRUE(areas.empty());
  EXPECT_THROW(areas.current(), std::logic_error);
  areas.use(file("fact.db"), OpenMode::Shared);
  areas.use(file("KOD.DB"), OpenMode::Exclusive);
  // FACT.DB is now open twice, which works because both opens are shared; the given alias keeps
  // the areas apart.
  areas.use(file("FACT.DB"), OpenMode::Shared, "extract");
  EXPECT_TRUE(areas.has("Fact"));
  EXPECT_TRUE(areas.has("kod"));
  EXPECT_TRUE(areas.has("EXTRACT"));
  EXPECT_EQ(trimRight(areas.current().str("NAME")), "FACT.DB");  // the last opened is current
  EXPECT_EQ(trimRight(areas.select("kod").str("NAME")), "Kod.DB");
  EXPECT_EQ(&areas.current(), &areas.area("KOD"));
  EXPECT_THROW(areas.select("LIMIT"), std::out_of_range);
  EXPECT_THROW(areas.area("LIMIT"), std::out_of_range);
}

TEST_F(WorkAreasTest, ClosingReleasesTheTables) {
  WorkAreas areas;
  areas.use(file("FACT.DB"), OpenMode::Exclusive);
  areas.use(file("KOD.DB"), OpenMode::Exclusive);
  EXPECT_THROW(Table::open(file("FACT.DB"), OpenMode::Shared), DbfError);
  areas.close("fact");
  EXPECT_FALSE(areas.has("FACT"));
  // The table opened here is a temporary and closes at once.
  EXPECT_NO_THROW(Table::open(file("FACT.DB"), OpenMode::Shared));
  // Using an alias again closes the area's table first, so it may be reopened exclusively.
  areas.use(file("KOD.DB"), OpenMode::Exclusive);
  EXPECT_TRUE(areas.has("KOD"));
  areas.closeAll();
  EXPECT_TRUE(areas.empty());
  EXPECT_NO_THROW(Table::open(file("KOD.DB"), OpenMode::Exclusive));
  // A table that cannot be opened adds no area.
  EXPECT_THROW(areas.use(file("NONE.DB"), OpenMode::Shared), DbfError);
  EXPECT_TRUE(areas.empty());
}

}  // namespace
