// A book's re-sort replaces the table while it still holds it: another workstation that
// tries to open the book at the moment of the replacement finds it busy, and never edits
// a file the sorted one then wipes out.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "platform/pause_points.h"
#include "platform/peer_process.h"
#include "platform/work_areas.h"
#include "store/catalogue.h"
#include "store/resort.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace {

// Re-sorts a small KOD.DB through a sorted copy and checks what others can open and what the table
// holds afterwards. The first test uses a pause point just before the replacement to start another
// process that tries the table at that moment. The second makes the copy shorter than the table,
// which must call the replacement off. `codes` opens the table itself, so it can be used only when
// no exclusive handle is left.
class ResortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test runs at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("zatrax-resort-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    Table::create(dir / "KOD.DB", zatrax::store::layoutOf("KOD.DB"));
    auto t = Table::open(dir / "KOD.DB", OpenMode::Exclusive);
    // Out of order on purpose, so that a sorted table can be told from an untouched one.
    for (const char* kod : {"300", "100", "200"}) {
      t->appendBlank();
      t->setStr("KOD", kod);
      t->setStr("NAME", std::string("name ") + kod);
    }
  }
  void TearDown() override { fs::remove_all(dir); }

  // Reads the codes in record order; deleted records are passed over.
  std::vector<std::string> codes() const {
    std::vector<std::string> out;
    auto t = Table::open(dir / "KOD.DB", OpenMode::Shared);
    t->forEach([&](const RecordView& r) { out.push_back(std::string(r.raw(t->fieldOrThrow("KOD")))); });
    return out;
  }

  fs::path dir;
};

TEST_F(ResortTest, NoOtherCopyOpensTheBookWhileItIsReplaced) {
  std::vector<int> peerResults;
  // Lets through only the point before the replacement and only this table, so other pauses add no
  // results.
  PauseHookScope hook([&](PausePoint p, const fs::path& table) {
    if (p != PausePoint::BeforeReplace || upperAscii(table.filename().string()) != "KOD.DB") return;
    // Runs a separate process for each mode while the re-sort waits, as another workstation would.
    for (const char* mode : {"exclusive", "shared"})
      peerResults.push_back(zatrax::test::runPeer({"try", table.string(), mode}));
  });
  WorkAreas db;
  db.use(dir / "KOD.DB", OpenMode::Exclusive, "KOD");
  EXPECT_TRUE(zatrax::store::resortByCopy(db, "KOD", dir / "KOD.DBK", {"KOD"}));
  // Exactly two results also show that the hook acted once.
  EXPECT_EQ(peerResults, (std::vector<int>{2, 2})) << "refused as locked, both ways";
  // `db` is still alive here, so the re-sort itself must have closed the table for this to open
  // it.
  EXPECT_EQ(codes(), (std::vector<std::string>{"100", "200", "300"}));
  EXPECT_EQ(zatrax::test::runPeer({"try", (dir / "KOD.DB").string(), "exclusive"}), 0) << "free once closed";
}

TEST_F(ResortTest, TheBookStaysAsItIsWhenTheSortedCopyDiffersInSize) {
  {
    auto t = Table::open(dir / "KOD.DB", OpenMode::Exclusive);
    // Record 2 is "100". It is only marked as deleted, so the table still counts three records
    // against two in the copy.
    t->goTo(2);
    t->deleteRecord();  // left out of the sorted copy, which comes out shorter
  }
  WorkAreas db;
  db.use(dir / "KOD.DB", OpenMode::Exclusive, "KOD");
  // False reports that the table was not replaced. Its order stays 300, 200, and the copy is left
  // beside it.
  EXPECT_FALSE(zatrax::store::resortByCopy(db, "KOD", dir / "KOD.DBK", {"KOD"}));
  EXPECT_EQ(codes(), (std::vector<std::string>{"300", "200"}));
  EXPECT_EQ(Table::open(dir / "KOD.DBK", OpenMode::Shared)->recCount(), 2u);
  EXPECT_EQ(zatrax::test::runPeer({"try", (dir / "KOD.DB").string(), "exclusive"}), 0) << "closed all the same";
}

}  // namespace
