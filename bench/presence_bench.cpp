// What announcing the running copy costs: opening and closing a table with and without
// the announcement listening (the difference must stay far under a millisecond), and 20
// copies starting and ending at once on one folder, which must leave no entry shown and
// no file behind.
#include <sys/wait.h>
#include <unistd.h>

#include "bench_common.h"
#include "platform/dbf_table.h"
#include "presence/announcer.h"
#include "presence/roster.h"

namespace fs = std::filesystem;
using namespace zatrax;

namespace {

fs::path benchFolder() {
  fs::path dir = bench::scratchFolder("presence");
  if (!fs::exists(dir / "UCH.DB")) platform::Table::create(dir / "UCH.DB", {platform::charField("NAME", 10)});
  return dir;
}

std::function<std::string()> clockText() {
  return [] { return std::string("17.12.2026 10:00:00"); };
}

// One open and close of a shared table, as every report pass does.
void BM_OpenClose(benchmark::State& state) {
  const fs::path dir = benchFolder();
  std::unique_ptr<presence::Announcer> me;
  if (state.range(0)) me = std::make_unique<presence::Announcer>(dir, platform::Who{"bench", "host"}, clockText());
  for (auto _ : state) {
    auto t = platform::Table::open(dir / "UCH.DB", platform::OpenMode::Shared);
    benchmark::DoNotOptimize(t.get());
    // Announced, the opening names this copy as a holder; the check is not timed.
    state.PauseTiming();
    const std::size_t holders = presence::holdersOf(dir, dir / "UCH.DB").size();
    if (holders != (me ? 1u : 0u)) state.SkipWithError("the opening is not announced as it should be");
    state.ResumeTiming();
    if (holders != (me ? 1u : 0u)) break;
  }
  state.SetLabel(state.range(0) ? "announced" : "alone");
}
BENCHMARK(BM_OpenClose)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 20 copies announce themselves, hold a table, and end together.
void BM_TwentyCopies(benchmark::State& state) {
  const fs::path dir = benchFolder();
  for (auto _ : state) {
    std::vector<pid_t> children;
    for (int i = 0; i < 20; ++i) {
      pid_t p = ::fork();
      if (p == 0) {
        {
          presence::Announcer a(dir, {"copy", "host"}, clockText());
          auto t = platform::Table::open(dir / "UCH.DB", platform::OpenMode::Shared);
        }
        ::_exit(0);
      }
      children.push_back(p);
    }
    for (pid_t p : children) ::waitpid(p, nullptr, 0);
    state.PauseTiming();
    if (!presence::runningCopies(dir).empty()) state.SkipWithError("a copy that ended is still shown");
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string()[0] == '.') state.SkipWithError("an announcement file stayed behind");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TwentyCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
