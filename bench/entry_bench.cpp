// The entry run on FACT.DB of 100,000 and 1,000,000 records: its opening (exclusive
// open, 50 blank rows appended) and its closing (rows without year, month or
// institution left out, the rest sorted on the eight keys into FACT.DBK and the table
// replaced by the same sorted file), each
// set beside a plain read of the same file measured in the same run.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "table_checks.h"
#include "entry/entry.h"
#include "platform/dbf_table.h"
#include "platform/work_areas.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;
using namespace zatrax::bench;

namespace {

constexpr int kBlankRows = 50;

fs::path factOf(std::int64_t records) { return largeFolder(records) / "DB" / "FACT.DB"; }

// A working copy of the table with the entry run's blank rows at its end, read once so
// that it starts warm like the original.
void prepareCopy(const fs::path& fact, const fs::path& work) {
  fs::copy_file(fact, work, fs::copy_options::overwrite_existing);
  {
    auto t = Table::open(work, OpenMode::Exclusive);
    for (int i = 0; i < kBlankRows; ++i) t->appendBlank();
  }
  plainRead(work);
}

// The sorted copy must be the table itself: byte for byte, a megabyte at a time (the
// peak memory figure covers this check too).
bool sameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> p(1 << 20), q(1 << 20);
  while (x && y) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount() || std::memcmp(p.data(), q.data(), static_cast<std::size_t>(x.gcount())) != 0)
      return false;
  }
  return !x && !y;
}

// The original records, each exactly once, in key order.
std::string checkClosed(const fs::path& work, const RecordSet& original) {
  std::string fault = keyOrderFault(work, {"YEAR", "MONTH", "BILL", "ORG", "MO", "KOD", "PODKOD", "STATN"});
  if (fault.empty() && recordSet(work) != original) fault = "the closed table does not hold the original records";
  return fault;
}

void BM_PlainRead(benchmark::State& state) {
  fs::path fact = factOf(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) bytes = plainRead(fact);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_EntryOpening(benchmark::State& state) {
  fs::path fact = factOf(state.range(0));
  fs::path scratch = scratchFolder("entry-open");
  fs::path work = scratch / "FACT.DB";
  Seconds read = plainReadSeconds(fact);
  IterationClock clock;
  for (auto _ : state) {
    fs::copy_file(fact, work, fs::copy_options::overwrite_existing);
    plainRead(work);
    settleDisk();
    clock.start();
    {
      WorkAreas db;
      Table& t = db.use(work, OpenMode::Exclusive);
      t.goBottom();
      std::uint32_t last = t.recCount() == 0 ? 1 : t.recCount();
      for (int i = 0; i < kBlankRows; ++i) t.appendBlank();
      t.goTo(last);
      db.closeAll();
    }
    clock.stop(state);
  }
  reportAgainstRead(state, clock, read);
  fs::remove_all(scratch);
}

void BM_EntryClosing(benchmark::State& state) {
  fs::path fact = factOf(state.range(0));
  fs::path scratch = scratchFolder("entry-close");
  fs::path work = scratch / "FACT.DB";
  const RecordSet original = recordSet(fact);
  Seconds read = plainReadSeconds(fact);
  IterationClock clock;
  bool checked = false;
  for (auto _ : state) {
    prepareCopy(fact, work);
    settleDisk();
    clock.start();
    {
      WorkAreas db;
      db.use(work, OpenMode::Exclusive, "FACT");
      zatrax::entry::closeEntryTable(db, "FACT", scratch / "FACT.DBK");
    }
    clock.stop(state);
    if (!checked) {
      std::string bad = checkClosed(work, original);
      if (bad.empty() && !sameBytes(work, scratch / "FACT.DBK")) bad = "the sorted copy differs from the table";
      if (!bad.empty()) {
        state.SkipWithError(bad.c_str());
        break;
      }
      checked = true;
    }
  }
  state.counters["records"] = static_cast<double>(original.count);
  reportAgainstRead(state, clock, read);
  fs::remove_all(scratch);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK(BM_PlainRead)->Apply(sizes);
BENCHMARK(BM_EntryOpening)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_EntryClosing)->Apply(sizes)->UseManualTime();

BENCHMARK_MAIN();
