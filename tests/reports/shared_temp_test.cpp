// A report in a TEMP folder shared with other copies of the program that start (and
// empty TEMP) all the time.
#include <gtest/gtest.h>

#include "platform/peer_process.h"
#include "report_fixture.h"

namespace zatrax::test {
namespace {

class SharedTempTest : public ReportTest {};

TEST_F(SharedTempTest, AnotherCopyEmptyingTempNeverTakesAReportsFiles) {
  fillBooks();
  usualFacts(*this);
  answer({{{"XGET", {"2024", "2", "3"}}}, {{"XMENU", "all"}}, {{"XMENU", "all"}}, {{"XMENU", "all"}},
          {{"XMENU", "all"}}});
  // At every call the report makes of the library, another copy of the program starts.
  int starts = 0;
  lib.onRecord = [&](const nlohmann::ordered_json&) {
    EXPECT_EQ(runPeer({"empty", ctx->pathTmp().string()}), 0);
    ++starts;
  };
  run("PRINT_FACTR");
  lib.onRecord = nullptr;
  EXPECT_GT(starts, 3);
  expectReference("factr_full.txt", viewerText("TXTVIEW"));
  EXPECT_TRUE(tempFiles().empty());
}

}  // namespace
}  // namespace zatrax::test
