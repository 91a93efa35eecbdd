// Find and filter of the browse on FACT.DB of 100,000 and 1,000,000 records, each set
// beside a plain read of the same file measured in the same run: the next match when it
// is nowhere (the whole table read, the worst case of "anywhere in the table"), for a
// text of letters, an amount, a negative number and a long one; and a filter with its
// totals, one that keeps a few rows and one that keeps them all.
#include <string>
#include <vector>

#include "bench_common.h"
#include "platform/dbf_table.h"
#include "ui/browse_rows.h"

namespace fs = std::filesystem;
using namespace zatrax;
using namespace zatrax::bench;
using platform::ru;

namespace {

fs::path factOf(std::int64_t records) { return largeFolder(records) / "DB" / "FACT.DB"; }

// The columns of the entry run on FACT.DB.
ui::BrowseSpec entrySpec() {
  ui::BrowseSpec spec;
  for (const char* f : {"YEAR", "MONTH", "BILL", "ORG", "MO", "RAZDEL", "KOD", "PODKOD", "STATN"})
    spec.columns.push_back({ru(f), f, {}, false, 10});
  spec.columns.push_back({ru("Сумма"), "SUMMA", {}, true, 12});
  return spec;
}

// Texts found nowhere in the sample: letters (only the text columns look), an amount
// with kopecks (the amount and the long text columns), "-9" and "55555555", which every
// column that can hold them looks at: years and months as numbers, codes as text,
// amounts by their first digits.
void findNowhere(benchmark::State& state, const char* text) {
  fs::path fact = factOf(state.range(0));
  auto table = platform::Table::open(fact, platform::OpenMode::Shared);
  const ui::BrowseSpec spec = entrySpec();
  ui::BrowseRows rows(*table, spec);
  Seconds read = plainReadSeconds(fact);
  IterationClock clock;
  for (auto _ : state) {
    clock.start();
    ui::FindResult found = rows.find(ru(text), 1, false, ui::FindDirection::Forward);
    clock.stop(state);
    if (found.outcome != ui::FindResult::Outcome::NotFound) {
      state.SkipWithError("the text was found");
      break;
    }
  }
  reportAgainstRead(state, clock, read);
}

void BM_FindLetters(benchmark::State& state) { findNowhere(state, "ЯЯЯ"); }
void BM_FindAmount(benchmark::State& state) { findNowhere(state, "98765,43"); }
void BM_FindDigits(benchmark::State& state) { findNowhere(state, "-9"); }
void BM_FindNumber(benchmark::State& state) { findNowhere(state, "55555555"); }

ui::ConditionInput line(const char* field, const char* value, const char* from = "", const char* to = "") {
  ui::ConditionInput c;
  c.field = field;
  if (*value) c.value = ru(value);
  c.from = ru(from);
  c.to = ru(to);
  return c;
}

void filterWithTotals(benchmark::State& state, const std::vector<ui::ConditionInput>& lines) {
  fs::path fact = factOf(state.range(0));
  auto table = platform::Table::open(fact, platform::OpenMode::Shared);
  const ui::BrowseSpec spec = entrySpec();
  ui::BrowseRows rows(*table, spec);
  auto made = ui::RowFilter::make(*table, spec, lines);
  if (!std::holds_alternative<ui::RowFilter>(made)) {
    state.SkipWithError("bad filter");
    return;
  }
  const ui::RowFilter& filter = std::get<ui::RowFilter>(made);
  Seconds read = plainReadSeconds(fact);
  IterationClock clock;
  std::size_t kept = 0;
  for (auto _ : state) {
    clock.start();
    auto selection = rows.select(filter);
    clock.stop(state);
    kept = selection->records.size();
    benchmark::DoNotOptimize(selection->totals.data());
  }
  state.counters["kept"] = static_cast<double>(kept);
  reportAgainstRead(state, clock, read);
}

// One institution's sub-article 226 in March: a few rows kept.
void BM_FilterFew(benchmark::State& state) {
  filterWithTotals(state, {line("ORG", "3"), line("PODKOD", "226"), line("MONTH", "", "3", "3")});
}
// Every row kept and totalled.
void BM_FilterAll(benchmark::State& state) { filterWithTotals(state, {line("YEAR", "", "2000", "")}); }

void BM_PlainRead(benchmark::State& state) {
  fs::path fact = factOf(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) bytes = plainRead(fact);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond); }

void timed(benchmark::internal::Benchmark* b) { sizes(b); b->UseManualTime(); }

}  // namespace

BENCHMARK(BM_PlainRead)->Apply(sizes);
BENCHMARK(BM_FindLetters)->Apply(timed);
BENCHMARK(BM_FindAmount)->Apply(timed);
BENCHMARK(BM_FindDigits)->Apply(timed);
BENCHMARK(BM_FindNumber)->Apply(timed);
BENCHMARK(BM_FilterFew)->Apply(timed);
BENCHMARK(BM_FilterAll)->Apply(timed);

BENCHMARK_MAIN();
