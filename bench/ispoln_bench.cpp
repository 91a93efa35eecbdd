// Budget execution (PRINT_ISPOLN) over a year of FACT.DB and LIMIT.DB of 100,000 and
// 1,000,000 records each, everything chosen: one pass over each table, the text and
// the chart's figures; set beside a plain read of both files measured in the same run.
#include <string>

#include "app/startup.h"
#include "bench_common.h"
#include "reports/reports.h"
#include "ui/context.h"
#include "ui/scripted_library.h"

namespace fs = std::filesystem;
using namespace zatrax;
using namespace zatrax::bench;

namespace {

void BM_PRINT_ISPOLN(benchmark::State& state) {
  fs::path folder = largeFolder(state.range(0));
  Seconds read = plainReadBoth(folder / "DB");
  ui::ScriptedLibrary lib;
  ui::FixedClock clock(ui::DateTime{sample::kBenchToday, 10, 0, 0});
  ui::Context ctx(lib, clock, folder);
  app::prepare(ctx);
  IterationClock timer;
  for (auto _ : state) {
    lib.clearTranscript();
    lib.add(nlohmann::ordered_json::parse(
        R"([{"XGET": ["2024", "1", "6"]}, {"XMENU": "all"}, {"XMENU": "all"}, {"XMENU": "all"}])"));
    timer.start();
    reports::PRINT_ISPOLN(ctx);
    timer.stop(state);
    while (lib.hasSteps()) lib.take();  // a book of one entry asks no menu
    if (lib.calls("CHARTVIEW").size() != 1 || lib.calls("TXTVIEW").size() != 1) {
      state.SkipWithError("the report was not shown");
      break;
    }
  }
  reportAgainstRead(state, timer, read);
}

}  // namespace

BENCHMARK(BM_PRINT_ISPOLN)->Arg(kSmall)->Arg(kLarge)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
