// A table read in runs side by side: every live record once, each run in order, and a
// failure in one run thrown to the caller after every thread is done.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/progress.h"
#include "platform/scan_parts.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;
using zatrax::test::TempFolderTest;

namespace {

class TablePartsTest : public TempFolderTest {
 protected:
  // ID N(6): 1 to n, every seventh deleted.
  fs::path makeTable(int n) {
    fs::path p = file("T.DB");
    Table::create(p, {numField("ID", 6)});
    auto t = Table::open(p, OpenMode::Exclusive);
    for (int i = 1; i <= n; ++i) {
      t->appendBlank();
      t->setNum(0, i);
      if (i % 7 == 0) t->deleteRecord();
    }
    return p;
  }
  // The ids each run saw, in the order it saw them.
  static std::vector<std::vector<std::int64_t>> seen(Table& t, std::size_t parts, std::size_t threads) {
    std::vector<std::vector<std::int64_t>> runs(parts);
    t.scanInParts(parts, threads, [&](std::size_t run, const char* p, std::size_t n) {
      for (; n-- > 0; p += t.recordLength())
        if (*p != '*') runs.at(run).push_back(RecordView(t.layout(), p).num(0));
    });
    return runs;
  }
};

TEST_F(TablePartsTest, RunsTogetherHoldEveryLiveRecordOnceInTheTablesOrder) {
  auto t = Table::open(makeTable(1000), OpenMode::Shared);
  struct Split {
    std::size_t parts, threads;
  };
  for (Split s : {Split{1, 1}, Split{7, 3}, Split{64, 4}, Split{1000, 2}, Split{1500, 4}}) {
    SCOPED_TRACE("parts " + std::to_string(s.parts) + ", threads " + std::to_string(s.threads));
    std::vector<std::int64_t> all;
    for (const auto& run : seen(*t, s.parts, s.threads)) all.insert(all.end(), run.begin(), run.end());
    std::vector<std::int64_t> want;
    for (int i = 1; i <= 1000; ++i)
      if (i % 7 != 0) want.push_back(i);
    EXPECT_EQ(all, want);
  }
}

TEST_F(TablePartsTest, AnEmptyTableIsOneEmptyRun) {
  auto t = Table::open(makeTable(0), OpenMode::Shared);
  auto runs = seen(*t, 4, 4);
  for (const auto& run : runs) EXPECT_TRUE(run.empty());
}

TEST_F(TablePartsTest, AFailingRunIsThrownOnceEveryThreadIsDone) {
  auto t = Table::open(makeTable(500), OpenMode::Shared);
  std::mutex m;
  int running = 0, most = 0;
  auto scan = [&] {
    t->scanInParts(50, 4, [&](std::size_t run, const char*, std::size_t) {
      {
        std::lock_guard<std::mutex> lock(m);
        most = std::max(most, ++running);
      }
      struct Leave {
        std::mutex& m;
        int& running;
        ~Leave() {
          std::lock_guard<std::mutex> lock(m);
          --running;
        }
      } leave{m, running};
      if (run == 10) throw std::runtime_error("run 10");
    });
  };
  try {
    scan();
    FAIL() << "no failure thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "run 10");
  }
  EXPECT_EQ(running, 0);  // no thread still at work when it was thrown
  EXPECT_LE(most, 4);
}

// A wait window's hook paints the window: it runs only on the thread that installed
// it, however many threads a pass ticks on.
std::atomic<int> g_ticks{0};
std::atomic<bool> g_tickedElsewhere{false};
std::thread::id g_hookThread;
void countTick() {
  ++g_ticks;
  if (std::this_thread::get_id() != g_hookThread) g_tickedElsewhere = true;
}

TEST_F(TablePartsTest, TheProgressHookRunsOnlyOnTheThreadThatInstalledIt) {
  auto t = Table::open(makeTable(500), OpenMode::Shared);
  g_hookThread = std::this_thread::get_id();
  setProgressHook(&countTick);
  std::thread other([] { progressTick(); });
  other.join();
  EXPECT_EQ(g_ticks, 0);
  t->scanInParts(50, 4, [](std::size_t, const char*, std::size_t) { progressTick(); });
  setProgressHook(nullptr);
  EXPECT_FALSE(g_tickedElsewhere);
  EXPECT_GT(g_ticks, 0);
  progressTick();  // removed: nothing more
  const int after = g_ticks;
  progressTick();
  EXPECT_EQ(g_ticks, after);
}

TEST(ScanParts, BigTablesAreSplitSmallOnesAreNot) {
  EXPECT_EQ(scanRuns(0, 58), 1u);
  EXPECT_EQ(scanRuns(100, 58), 1u);
  EXPECT_GT(scanRuns(1000000, 58), 16u);
  EXPECT_EQ(scanThreads(1), 1u);
  EXPECT_GE(scanThreads(64), 1u);
  EXPECT_LE(scanThreads(64), 4u);
  setScanPartsForTesting(3, 2);
  EXPECT_EQ(scanRuns(10, 58), 4u);
  EXPECT_EQ(scanThreads(64), 2u);
  setScanPartsForTesting(0, 0);
  EXPECT_EQ(scanRuns(100, 58), 1u);
}

}  // namespace
