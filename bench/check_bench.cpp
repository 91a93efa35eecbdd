// The data check (PROVERKA) end to end on FACT.DB and LIMIT.DB of 100,000 and
// 1,000,000 records each: the books read, both tables read once, the outcome shown to
// the scripted library (the message, or the report and the list, left at once). Set
// beside a plain read of both files in the same run; the target is 12 times that read.
#include "check/check.h"
#include "scripted_program.h"

namespace fs = std::filesystem;
using namespace zatrax;
using namespace zatrax::bench;

namespace {

struct Run : ScriptedProgram {
  explicit Run(std::int64_t records)
      : ScriptedProgram("check", records, ui::DateTime{std::chrono::year(2024) / 12 / 20, 9, 0, 0}) {}
  // False (with the reason) when the check did not end in its message or its list.
  bool once(std::string& why) {
    lib.clearTranscript();
    lib.add({{"SMENU", 0}});
    check::PROVERKA(*ctx);
    while (lib.hasSteps()) lib.take();  // nothing found: the list is never shown
    if (lib.calls("WIND_").size() + lib.calls("SMENU").size() != 1 || !lib.calls("ERRORBOX").empty()) {
      why = "no outcome: " + lib.transcript().dump().substr(0, 400);
      return false;
    }
    return true;
  }
};

void BM_PROVERKA(benchmark::State& state) {
  Run run(state.range(0));
  fs::path db = largeFolder(state.range(0)) / "DB";
  std::string why;
  if (!run.once(why)) {  // also warms the cache
    state.SkipWithError(why.c_str());
    return;
  }
  Seconds both = plainReadBoth(db);
  IterationClock clock;
  for (auto _ : state) {
    clock.start();
    bool ok = run.once(why);
    clock.stop(state);
    if (!ok) {
      state.SkipWithError(why.c_str());
      return;
    }
  }
  reportAgainstRead(state, clock, both);
  state.counters["found"] = static_cast<double>(run.lib.calls("SMENU").empty()
                                                    ? 0
                                                    : run.lib.calls("SMENU")[0].at("list").size());
}

}  // namespace

BENCHMARK(BM_PROVERKA)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
