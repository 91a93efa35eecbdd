// The gate every opening passes: told of a closing only for what it let open, so that a
// store keeping the tables elsewhere never lets go of a hold it does not have (a server's
// hold let go twice is another opening's) nor miscounts what is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/table_gate.h"
#include "temp_folder.h"

using namespace zatrax::platform;
using zatrax::test::TempFolderTest;

namespace {

class CountingGate : public TableGate {
 public:
  bool refuse = false;
  int openings = 0, closings = 0;
  void opening(const std::filesystem::path& table, OpenMode) override {
    if (refuse) throw DbfError(DbfError::Kind::Locked, "held elsewhere", table);
    ++openings;
  }
  void closed(const std::filesystem::path&, OpenMode, bool) noexcept override { ++closings; }
  void reading(const std::filesystem::path&) override {}
};

class TableGateTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    Table::create(file("T.DB"), {numField("ID", 4)});
    setTableGate(&gate);
  }
  void TearDown() override {
    setTableGate(nullptr);
    TempFolderTest::TearDown();
  }
  CountingGate gate;
};

TEST_F(TableGateTest, ARefusedOpeningIsNeverToldAsClosed) {
  gate.refuse = true;
  EXPECT_THROW(Table::open(file("T.DB"), OpenMode::Exclusive), DbfError);
  EXPECT_EQ(gate.closings, 0);
  gate.refuse = false;
  { auto t = Table::open(file("T.DB"), OpenMode::Shared); }
  EXPECT_EQ(gate.openings, 1);
  EXPECT_EQ(gate.closings, 1);
}

TEST_F(TableGateTest, AFileThatFailsToOpenAfterTheGateIsToldOnce) {
  EXPECT_THROW(Table::open(file("MISSING.DB"), OpenMode::Shared), DbfError);
  EXPECT_EQ(gate.openings, 1);
  EXPECT_EQ(gate.closings, 1);
}

}  // namespace
