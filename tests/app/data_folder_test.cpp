// Start-up in a data folder that is not what it seems: its letter case, tables gone
// missing, leftovers of rewrites killed midway, refused locks.
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "app/startup.h"
#include "platform/dbf_io.h"
#include "platform/dbf_table.h"
#include "platform/disk_tools.h"
#include "platform/rewrite_temp.h"
#include "platform/peer_process.h"
#include "store/catalogue.h"
#include "support/program_folder.h"
#include "ui/tables.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace zatrax;

namespace {

// Lets a test alter the data folder and start the program over it again. The same lib serves each
// start, so what the user was told is read from its transcript.
class DataFolderTest : public test::ProgramFolderTest {
 protected:
  // A new start of the program in the same folder.
  void restart() {
    // Emptied first, so that calls() afterwards shows what the new start alone has said.
    lib.clearTranscript();
    // The new Context is built before the old one is destroyed; without this step the old one's
    // tables could still be open meanwhile.
    ctx->db.closeAll();
    ctx = std::make_unique<ui::Context>(lib, clock, dir);
    app::prepare(*ctx);
  }
  std::string sep() const { return std::string(1, fs::path::preferred_separator); }
};

// PATHDB must carry the name as it stands on disk, with a separator at its end. The one record
// read back shows that the existing table was found and not replaced by an empty one.
TEST_F(DataFolderTest, DataFolderIsFoundWhateverItsLetterCase) {
  fill("FACT.DB", {{{"YEAR", "2024"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "10.00"}}});
  fs::rename(dir / "DB", dir / "Db");
  restart();
  EXPECT_EQ(ctx->settings.text("PATHDB"), (dir / "Db").string() + sep());
  EXPECT_FALSE(fs::exists(dir / "DB")) << "no second, empty data folder";
  EXPECT_EQ(read("FACT.DB").size(), 1u);
  EXPECT_TRUE(calls("ERRORBOX").empty());
}

// A fresh folder is either no DB at all or a DB holding only the help file. No table was there to
// lose, so no box may appear, yet the whole catalogue must be created.
TEST_F(DataFolderTest, FreshFolderIsSetUpSilently) {
  for (bool withFolder : {false, true}) {
    SCOPED_TRACE(withFolder ? "DB without tables" : "no DB");
    fs::remove_all(dir / "DB");
    if (withFolder) {
      fs::create_directories(dir / "DB");
      std::ofstream(dir / "DB" / "ZATRAX.mht") << "help";
    }
    restart();
    EXPECT_TRUE(calls("ERRORBOX").empty());
    for (const auto& t : store::catalogue()) EXPECT_TRUE(fs::exists(db(t.file))) << t.file;
  }
}

TEST_F(DataFolderTest, MissingTablesAreCreatedAndNamedOnce) {
  // This record must survive, showing that recreating the missing tables leaves the present ones
  // alone.
  fill("LIMIT.DB", {{{"YEAR", "2024"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "10.00"}}});
  fs::remove(db("FACT.DB"));
  fs::remove(db("UCH.DB"));
  restart();
  auto boxes = calls("ERRORBOX");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["lines"], json::array({"В папке данных не найдены таблицы программы:", "FACT.DB, UCH.DB",
                                            "Они созданы заново пустыми.",
                                            "Если в них были данные - восстановите их из архивной копии",
                                            "(меню \"Утилиты\", \"Архивация данных\")!"}));
  EXPECT_TRUE(read("FACT.DB").empty());
  EXPECT_EQ(read("LIMIT.DB").size(), 1u);
  // The previous start has put the tables in place, so this one has nothing to report.
  restart();
  EXPECT_TRUE(calls("ERRORBOX").empty()) << "said once";
}

// Tables a folder may lack without any loss are made afresh unnoticed, also beside the
// data tables of a folder laid out by an older version; only a lost data table is named.
TEST_F(DataFolderTest, OnlyTablesWhoseAbsenceMeansLostDataAreNamed) {
  // An empty `named` means that no box at all is expected, although the tables in `removed` are
  // still recreated.
  struct Case {
    const char* name;
    std::vector<std::string> removed;
    std::vector<std::string> named;
  };
  const std::vector<Case> cases = {
      {"no change news", {"WILLDELT.DB"}, {}},
      {"older version's folder", {"WILLDELT.DB", "DATEZIP.DB"}, {}},
      {"a book lost beside them", {"WILLDELT.DB", "DATEZIP.DB", "GRUP.DB"}, {"GRUP.DB"}},
      {"an archive lost", {"ALIMIT.DB"}, {"ALIMIT.DB"}},
  };
  fill("FACT.DB", {{{"YEAR", "2024"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "10.00"}}});
  // The cases share one folder and run in order: each start recreates what its case removed, so
  // the next case begins with those tables present again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& t : c.removed) fs::remove(db(t));
    restart();
    auto boxes = calls("ERRORBOX");
    if (c.named.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      std::string names;
      for (const auto& n : c.named) names += (names.empty() ? "" : ", ") + n;
      EXPECT_EQ(boxes[0]["lines"][1], names);
    }
    for (const auto& t : c.removed) EXPECT_TRUE(fs::exists(db(t))) << t << " made afresh";
    EXPECT_EQ(read("FACT.DB").size(), 1u);
  }
  // A folder holding nothing but the change news is a fresh one.
  for (const auto& t : store::catalogue())
    if (t.file != "WILLDELT.DB") fs::remove(db(t.file));
  restart();
  EXPECT_TRUE(calls("ERRORBOX").empty());
}

TEST_F(DataFolderTest, LeftoversOfKilledRewritesGoAtStartUnlessARewriteRuns) {
  // These names must be recognized as leftovers of a rewrite; .profile also begins with a dot but
  // has to stay.
  for (const char* leftover : {".~FACT_DB~Ab12Cd", ".FACT.DB.Xy34Zw", ".LIMIT.DBK.Qq11Rr"})
    std::ofstream(db(leftover)) << "half a table";
  std::ofstream(db(".profile")) << "not ours";
  {
    // Another copy of the program is rewriting FACT.DB right now.
    test::PeerProcess writer({"rewrite", db("FACT.DB").string()});
    // Waits until the peer reports that it is ready; otherwise the start below could run before
    // the rewrite's file exists, and the count would depend on timing.
    ASSERT_EQ(writer.readLine(), "ready");
    restart();
    auto left = platform::listFolder(ctx->pathDb());
    int running = 0;
    for (const auto& n : left) running += platform::isRewriteLeftover(n) ? 1 : 0;
    // The planted FACT.DB leftovers must go even while that table is being rewritten, so a running
    // rewrite spares its own file and not every file named after the table.
    EXPECT_EQ(running, 1) << "only the running rewrite's file stays";
    EXPECT_FALSE(fs::exists(db(".FACT.DB.Xy34Zw")));
    EXPECT_FALSE(fs::exists(db(".~FACT_DB~Ab12Cd")));
    EXPECT_TRUE(fs::exists(db(".profile")));
    // The killed peer cannot tidy up after itself, so its file is now a leftover that the next
    // start has to remove.
    writer.kill();
  }
  restart();
  for (const auto& n : platform::listFolder(ctx->pathDb())) EXPECT_FALSE(platform::isRewriteLeftover(n)) << n;
}

// ---------------------------------------------------------------- shared TEMP

TEST_F(DataFolderTest, WorkFilesAreHeldFromTheirNamingToTheirDeletion) {
  const fs::path report = ctx->pathTmp() / ui::RFILE(*ctx, true);
  const fs::path extract = ctx->pathTmp() / ui::RFILE(*ctx, false);
  ASSERT_TRUE(fs::exists(report)) << "named is made";
  // Another copy starts and empties TEMP before anything is written.
  EXPECT_EQ(test::runPeer({"empty", ctx->pathTmp().string()}), 0);
  ASSERT_TRUE(fs::exists(report));
  ASSERT_TRUE(fs::exists(extract));
  // The extract is written by a rewrite (a new file renamed over the name): still held.
  fill("FACT.DB", {{{"YEAR", "2024"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "10.00"}}});
  platform::Table::open(db("FACT.DB"), platform::OpenMode::Shared)->copyTo(extract, [](const auto&) { return true; });
  // The temporary stream closes at the end of the statement, so the test itself no longer has the
  // report open when the peer empties the folder; the hold from RFILE has to keep it.
  std::ofstream(report) << "report text";
  EXPECT_EQ(test::runPeer({"empty", ctx->pathTmp().string()}), 0);
  EXPECT_EQ(test::readFile(report), "report text");
  EXPECT_EQ(platform::Table::open(extract, platform::OpenMode::Shared)->recCount(), 1u);
  ui::removeFile(report);
  ui::removeFile(extract);
  // Nothing may remain in TEMP once both names are given up, neither the files nor anything made
  // beside them.
  EXPECT_TRUE(tempFiles().empty());
  // A file left by a copy that is gone is removed.
  std::ofstream(ctx->pathTmp() / "R1111111.TXT") << "left";
  // This name looks like a work file but did not come from RFILE here, so nobody holds it and the
  // emptying must take it.
  EXPECT_EQ(test::runPeer({"empty", ctx->pathTmp().string()}), 0);
  EXPECT_TRUE(tempFiles().empty());
}

// ---------------------------------------------------------------- refused locks

class RefusedLockTest : public DataFolderTest, public ::testing::WithParamInterface<int> {
 protected:
  // Resets the forced failure even when an ASSERT leaves the test early; otherwise later tests in
  // the process would meet refused locks too.
  void TearDown() override {
    platform::dbf::failLocksForTesting(0);
    DataFolderTest::TearDown();
  }
};

TEST_P(RefusedLockTest, OpeningIsRefusedNamingTheTable) {
  platform::dbf::failLocksForTesting(GetParam());
  EXPECT_FALSE(ui::USEEXCLUS(*ctx, db("FACT.DB")));
  // The mixed case is deliberate: the message below must name the table in capitals.
  EXPECT_FALSE(ui::USESHARED(*ctx, db("Limit.db")));
  EXPECT_TRUE(ctx->db.empty()) << "nothing goes on unlocked";
  auto boxes = calls("ERRORBOX");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]["lines"],
            json::array({"Таблица FACT.DB не может быть открыта: папка не поддерживает блокировку файлов!"}));
  EXPECT_EQ(boxes[1]["lines"],
            json::array({"Таблица LIMIT.DB не может быть открыта: папка не поддерживает блокировку файлов!"}));
  // With the failures switched off, the same table must open exclusively at once, so the refused
  // attempts may not have left it in use.
  platform::dbf::failLocksForTesting(0);
  EXPECT_TRUE(ui::USEEXCLUS(*ctx, db("FACT.DB")));
  ctx->db.closeAll();
}

// Each errno value runs as a separate test and must lead to the same message. The lambda puts the
// error's name into the test name, where an index would stand otherwise.
INSTANTIATE_TEST_SUITE_P(Errors, RefusedLockTest, ::testing::Values(ENOLCK, EOPNOTSUPP, EINVAL),
                         [](const auto& info) {
                           return std::string(info.param == ENOLCK ? "ENOLCK"
                                              : info.param == EOPNOTSUPP ? "EOPNOTSUPP" : "EINVAL");
                         });

}  // namespace
