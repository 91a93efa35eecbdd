// The reports end to end on FACT.DB of 100,000 and 1,000,000 records: scripted
// answers (the whole year 2024, every source, institution, journal and КБК code
// chosen, as bench/compare.sh asks zatrax-script, so the two figures compare), the
// report written and shown to the scripted viewer, the work files deleted. Each is set
// beside a plain read of the same FACT.DB in the same run (PRINT_ISPOLN, which also
// reads LIMIT.DB, beside a read of both).
// BM_PRINT_FACTR_XLSX also saves the report's spreadsheet from the viewer.
#include "reports/reports.h"
#include "scripted_program.h"

namespace fs = std::filesystem;
using namespace zatrax;
using namespace zatrax::bench;

namespace {

using Report = void (*)(ui::Context&);

struct Run : ScriptedProgram {
  explicit Run(std::int64_t records)
      : ScriptedProgram("reports", records, ui::DateTime{std::chrono::year(2024) / 12 / 20, 10, 0, 0}) {}
  // One report with every menu answered "all"; false (with the reason) when it did
  // not end in the viewer.
  // With `xlsx`, the viewer also saves the report's spreadsheet there.
  bool once(Report report, const char* viewer, std::string& why, const fs::path& xlsx = {}) {
    lib.clearTranscript();
    lib.add(nlohmann::ordered_json::array({{{"XGET", {"2024", "1", "12"}}}}));
    for (int i = 0; i < 4; ++i) lib.add({{"XMENU", "all"}});
    if (!xlsx.empty()) lib.add({{"XLSX", xlsx.string()}});
    report(*ctx);
    while (lib.hasSteps()) lib.take();  // a book of one entry asks no menu
    if (lib.calls(viewer).size() != 1) {
      why = "no report: " + lib.transcript().dump().substr(0, 400);
      return false;
    }
    if (!xlsx.empty() && (!lib.calls(viewer)[0].contains("xlsx") || !fs::exists(xlsx))) {
      why = "no spreadsheet: " + lib.transcript().dump().substr(0, 400);
      return false;
    }
    return true;
  }
};

void measure(benchmark::State& state, Report report, const char* viewer, bool xlsx = false, bool bothTables = false) {
  Run run(state.range(0));
  const fs::path db = largeFolder(state.range(0)) / "DB";
  const fs::path sheet = xlsx ? run.dir / "report.xlsx" : fs::path();
  std::string why;
  if (!run.once(report, viewer, why, sheet)) {  // also warms the cache
    state.SkipWithError(why.c_str());
    return;
  }
  Seconds read = bothTables ? plainReadBoth(db) : plainReadSeconds(db / "FACT.DB");
  IterationClock clock;
  for (auto _ : state) {
    clock.start();
    bool ok = run.once(report, viewer, why, sheet);
    clock.stop(state);
    if (!ok) {
      state.SkipWithError(why.c_str());
      return;
    }
  }
  reportAgainstRead(state, clock, read);
}

void BM_PRINT_FACTR(benchmark::State& state) { measure(state, reports::PRINT_FACTR, "TXTVIEW"); }
// The same report with its spreadsheet saved from the viewer.
void BM_PRINT_FACTR_XLSX(benchmark::State& state) { measure(state, reports::PRINT_FACTR, "TXTVIEW", true); }
void BM_PRINT_FACTRER(benchmark::State& state) { measure(state, reports::PRINT_FACTRER, "EDITOR"); }
void BM_PRINT_FACTG(benchmark::State& state) { measure(state, reports::PRINT_FACTG, "TXTVIEW"); }
void BM_PRINT_FACTRI(benchmark::State& state) { measure(state, reports::PRINT_FACTRI, "TEXTEDIT"); }
void BM_PRINT_FACTRMO(benchmark::State& state) { measure(state, reports::PRINT_FACTRMO, "TXTVIEW"); }
// Its chart window is shown first, then the text report.
void BM_PRINT_ISPOLN(benchmark::State& state) {
  measure(state, reports::PRINT_ISPOLN, "TXTVIEW", false, true);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK(BM_PRINT_FACTR)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_PRINT_FACTR_XLSX)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_PRINT_FACTRER)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_PRINT_FACTG)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_PRINT_FACTRI)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_PRINT_FACTRMO)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_PRINT_ISPOLN)->Apply(sizes)->UseManualTime();

BENCHMARK_MAIN();
