// The second file of the entry closing is written on a thread from the same batches:
// every batch must land in order in every side writer, and an error the thread meets
// must reach the caller instead of being lost with the thread.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbf_error.h"
#include "platform/dbf_table.h"
#include "platform/side_writer.h"
#include "temp_folder.h"

using namespace zatrax::platform;
using zatrax::test::TempFolderTest;

namespace {

class SideWriterTest : public TempFolderTest {};

const Layout kLayout = normalizeLayout({numField("NOM", 6), charField("NAME", 20)});

// Batch `b` of `perBatch` records, numbered on from the batches before it.
void fillBatch(std::string& buffer, std::size_t recLen, std::size_t perBatch, std::size_t b) {
  buffer.assign(perBatch * recLen, ' ');
  for (std::size_t i = 0; i < perBatch; ++i) {
    std::string nom = std::to_string(b * perBatch + i);
    buffer.replace(i * recLen + 1 + 6 - nom.size(), nom.size(), nom);
    buffer.replace(i * recLen + 7, 5, "batch");
  }
}

TEST_F(SideWriterTest, EveryBatchLandsInOrderInEveryWriter) {
  DbfWriter direct(file("DIRECT.DB"), kLayout), first(file("FIRST.DB"), kLayout), second(file("SECOND.DB"), kLayout);
  const std::size_t recLen = direct.recordLength(), perBatch = 700;
  {
    SideWriter side({&first, &second});
    // Two buffers taken in turn, as the sort does: one is written while the other fills.
    std::string halves[2];
    for (std::size_t b = 0; b < 40; ++b) {
      std::string& buffer = halves[b % 2];
      fillBatch(buffer, recLen, perBatch, b);
      side.hand(buffer.data(), perBatch);
      direct.add(buffer.data(), perBatch);
    }
    side.finish();
  }
  direct.commit();
  first.commit();
  second.commit();
  const std::string expected = bytes(file("DIRECT.DB"));
  EXPECT_EQ(Table::open(file("DIRECT.DB"), OpenMode::Shared)->recCount(), 40u * perBatch);
  EXPECT_EQ(bytes(file("FIRST.DB")), expected);
  EXPECT_EQ(bytes(file("SECOND.DB")), expected);
}

TEST_F(SideWriterTest, AnErrorOnTheThreadReachesTheCaller) {
  // Files may not grow past 256 KiB here: the side writer's writes fail (EFBIG).
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 256 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  bool thrown = false;
  {
    DbfWriter target(file("T.DB"), kLayout);
    const std::size_t recLen = target.recordLength(), perBatch = 1000;
    std::string halves[2];
    try {
      SideWriter side({&target});
      for (std::size_t b = 0; b < 40; ++b) {
        fillBatch(halves[b % 2], recLen, perBatch, b);
        side.hand(halves[b % 2].data(), perBatch);
      }
      side.finish();
    } catch (const DbfError&) {
      thrown = true;
    }
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, previous);
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "the unfinished writer leaves nothing";
}

}  // namespace
