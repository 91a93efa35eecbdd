// Locks and crash safety seen from two real processes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "peer_process.h"
#include "platform/dbf_table.h"
#include "platform/disk_tools.h"
#include "platform/rewrite_temp.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;
using zatrax::test::PeerProcess;
using zatrax::test::runPeer;
using zatrax::test::TempFolderTest;

namespace {

constexpr int kOpened = 0;
constexpr int kRefused = 2;

struct LockCase {
  const char* name;
  const char* holderMode;  // how the first process holds the table
  const char* heldRecord;  // "" or the record it locks
  std::vector<std::string> attempt;  // what the second process tries (after the table path)
  int expected;
};

const LockCase kLockCases[] = {
    {"ExclusiveRefusesExclusive", "exclusive", "", {"try", "exclusive"}, kRefused},
    {"ExclusiveRefusesShared", "exclusive", "", {"try", "shared"}, kRefused},
    {"SharedRefusesExclusive", "shared", "", {"try", "exclusive"}, kRefused},
    {"SharedAllowsShared", "shared", "", {"try", "shared"}, kOpened},
    {"LockedRecordRefusesItsLock", "shared", "2", {"lockrec", "2"}, kRefused},
    {"LockedRecordLeavesOthersFree", "shared", "2", {"lockrec", "3"}, kOpened},
    {"LockedRecordStillAllowsShared", "shared", "2", {"try", "shared"}, kOpened},
};

class CrossProcessLockTest : public TempFolderTest, public ::testing::WithParamInterface<LockCase> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    Table::create(file("FACT.DB"), {numField("ID", 4)});
    auto t = Table::open(file("FACT.DB"), OpenMode::Exclusive);
    for (int i = 1; i <= 3; ++i) {
      t->appendBlank();
      t->setNum("ID", i);
    }
  }
  std::vector<std::string> args(const std::vector<std::string>& a) {
    std::vector<std::string> out{a[0], file("FACT.DB").string()};
    out.insert(out.end(), a.begin() + 1, a.end());
    return out;
  }
};

TEST_P(CrossProcessLockTest, SecondProcessSeesTheFirstProcesssLock) {
  const LockCase& c = GetParam();
  std::vector<std::string> hold{"hold", c.holderMode};
  if (*c.heldRecord) hold.push_back(c.heldRecord);
  PeerProcess holder(args(hold));
  ASSERT_EQ(holder.readLine(), "ready");
  EXPECT_EQ(runPeer(args(c.attempt)), c.expected);
  // And this process sees it too.
  if (c.attempt[0] == "try") {
    OpenMode mode = c.attempt[1] == "exclusive" ? OpenMode::Exclusive : OpenMode::Shared;
    if (c.expected == kOpened) {
      EXPECT_NO_THROW(Table::open(file("FACT.DB"), mode));
    } else {
      EXPECT_THROW(Table::open(file("FACT.DB"), mode), DbfError);
    }
  }
  EXPECT_EQ(holder.wait(), 0);
  // Once the holder is gone, everything is free.
  EXPECT_EQ(runPeer(args({"try", "exclusive"})), kOpened);
  EXPECT_EQ(runPeer(args(c.attempt)), kOpened);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrossProcessLockTest, ::testing::ValuesIn(kLockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrossProcessLockTest, AKilledHolderLeavesNoLock) {
  PeerProcess holder(args({"hold", "exclusive"}));
  ASSERT_EQ(holder.readLine(), "ready");
  EXPECT_THROW(Table::open(file("FACT.DB"), OpenMode::Shared), DbfError);
  holder.kill();
  EXPECT_NO_THROW(Table::open(file("FACT.DB"), OpenMode::Exclusive));
}

TEST_F(CrossProcessLockTest, ThisProcesssExclusiveTableRefusesThePeer) {
  auto t = Table::open(file("FACT.DB"), OpenMode::Exclusive);
  EXPECT_EQ(runPeer(args({"try", "shared"})), kRefused);
  t->pack();  // the new file is as locked as the old
  EXPECT_EQ(runPeer(args({"try", "shared"})), kRefused);
  t.reset();
  EXPECT_EQ(runPeer(args({"try", "exclusive"})), kOpened);
}

// ---------------------------------------------------------------- crash during pack

constexpr std::uint32_t kRecords = 200000;
bool isDeleted(std::uint32_t id) { return id % 3 != 0; }  // two records in three go

// Where in the pack the peer is killed, judged by the new file beside the table.
enum class KillPoint { Started, NewFileAppeared, NewFileQuarter, NewFileThreeQuarters, NewFileWhole, Finished };

struct KillCase {
  const char* name;
  KillPoint point;
};

const KillCase kKillCases[] = {
    {"RightAfterStart", KillPoint::Started},
    {"WhenTheNewFileAppears", KillPoint::NewFileAppeared},
    {"AQuarterWritten", KillPoint::NewFileQuarter},
    {"ThreeQuartersWritten", KillPoint::NewFileThreeQuarters},
    {"AllWrittenBeforeTheRename", KillPoint::NewFileWhole},
    {"AfterThePack", KillPoint::Finished},
};

class CrashDuringPackTest : public TempFolderTest, public ::testing::WithParamInterface<KillCase> {
 protected:
  // The table before the pack and the file a finished pack makes of it, built once.
  static void SetUpTestSuite() {
    fs::path p = fs::temp_directory_path() / ("zatrax-pack-" + std::to_string(::getpid()) + ".DB");
    {
      DbfWriter w(p, {numField("ID", 8), charField("NAME", 40), numField("SUMMA", 12, 2)});
      const std::string prefix = ru("Запись номер ");
      std::string rec(w.recordLength(), ' ');
      std::string packed;
      for (std::uint32_t id = 1; id <= kRecords; ++id) {
        rec[0] = isDeleted(id) ? '*' : ' ';
        rec.replace(1, 8, padLeft(std::to_string(id), 8));
        rec.replace(9, 40, padRight(prefix + std::to_string(id), 40));
        rec.replace(49, 12, padLeft(formatDecimal(static_cast<std::int64_t>(id) * 7, 2), 12));
        w.add(rec.data());
        if (!isDeleted(id)) packed += rec;
      }
      w.commit();
      oldBytes = new std::string(bytes(p));
      std::size_t headerLen = 32 + 3 * 32 + 1;
      newBytes = new std::string(oldBytes->substr(0, headerLen) + packed + "\x1A");
      std::uint32_t kept = kRecords / 3;
      for (int i = 0; i < 4; ++i) (*newBytes)[4 + static_cast<std::size_t>(i)] = static_cast<char>(kept >> (8 * i));
    }
    fs::remove(p);
  }
  static void TearDownTestSuite() {
    delete oldBytes;
    delete newBytes;
  }

  void SetUp() override {
    TempFolderTest::SetUp();
    writeBytes(file("FACT.DB"), *oldBytes);
  }

  // The size of the new file beside the table, or -1 while there is none.
  long long newFileSize() const {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (!isRewriteLeftover(it->path().filename().string())) continue;
      auto size = fs::file_size(it->path(), ec);
      return ec ? 0 : static_cast<long long>(size);
    }
    return -1;
  }

  static inline std::string* oldBytes = nullptr;
  static inline std::string* newBytes = nullptr;
};

TEST_P(CrashDuringPackTest, TheTableHoldsAllTheOldRecordsOrAllTheNew) {
  const auto whole = static_cast<long long>(newBytes->size());
  const long long wanted[] = {0, 1, whole / 4, whole * 3 / 4, whole};

  PeerProcess packer({"pack", file("FACT.DB").string()});
  ASSERT_EQ(packer.readLine(), "packing");
  KillPoint point = GetParam().point;
  if (point == KillPoint::Finished) {
    EXPECT_EQ(packer.readLine(), "packed");
  } else if (point != KillPoint::Started) {
    // Watch the new file grow; if the pack ends first, the kill comes after it.
    long long goal = wanted[static_cast<int>(point)];
    while (packer.running() && newFileSize() < goal) ::usleep(100);
  }
  packer.kill();

  std::string now = bytes(file("FACT.DB"));
  ASSERT_GE(now.size(), 4u);
  now.replace(1, 3, oldBytes->substr(1, 3));  // the date of the last change may differ
  bool old = now == *oldBytes;
  EXPECT_TRUE(old || now == *newBytes) << "the table is neither the old one nor the packed one";
  if (point == KillPoint::Finished) {
    EXPECT_FALSE(old);
  }
  // What the killed pack left beside the table passes for no data and goes at the next start.
  for (const auto& name : listFolder(dir)) {
    if (name == "FACT.DB") continue;
    EXPECT_TRUE(isRewriteLeftover(name)) << name;
    for (const char* mask : {"*.DB*", "*.LOG*"}) EXPECT_FALSE(matchesMask(name, mask)) << name;
  }
  removeRewriteLeftovers(dir);
  EXPECT_EQ(listFolder(dir), std::vector<std::string>{"FACT.DB"});

  auto t = Table::open(file("FACT.DB"), OpenMode::Exclusive);
  EXPECT_EQ(t->recCount(), old ? kRecords : kRecords / 3);
  t->goBottom();
  EXPECT_EQ(t->num("ID"), old ? 200000 : 199998);
  // The table still packs after the crash, whatever was left beside it.
  t->pack();
  EXPECT_EQ(t->recCount(), kRecords / 3);
  t.reset();
  now = bytes(file("FACT.DB"));
  now.replace(1, 3, oldBytes->substr(1, 3));
  EXPECT_TRUE(now == *newBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashDuringPackTest, ::testing::ValuesIn(kKillCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
