// What the change journal costs and how its window reads it, on the folders of
// 100,000 and 1,000,000 records:
// - the entry run's closing with the table watched by the journal, and without, with ten
//   half-entered rows among the blank ones (each becomes an entry);
// - a month moved into the archive with the journal, and without (one entry);
// - the journal window opened on 200,000 entries (its first screen of rows), and a filter
//   by a text over them, set beside a plain read of the journal.
#include <fstream>
#include <memory>
#include <string>

#include "archive/month_move.h"
#include "bench_common.h"
#include "entry/entry.h"
#include "journal/journal_table.h"
#include "journal/recorder.h"
#include "journalview/journal_rows.h"
#include "platform/dbf_table.h"
#include "platform/work_areas.h"
#include "scripted_program.h"
#include "store/catalogue.h"

namespace fs = std::filesystem;
using namespace zatrax;
using namespace zatrax::platform;
using namespace zatrax::bench;

namespace {

// The last ten of these get an amount, so the other 40 stay untouched and leave nothing in the
// journal.
constexpr int kBlankRows = 50;
constexpr std::uint32_t kJournalEntries = 200'000;

// The user and the moment are fixed, so every entry carries the same stamp, whatever the day or
// machine of the run.
journal::Recorder recorder(const fs::path& db) {
  return journal::Recorder(db, Who{"Иванова Н. П.", "BUH-1"},
                           [] { return journal::Moment{std::chrono::year(2024) / 12 / 20, "10:00:00"}; });
}

// range(0) is the folder's record count and range(1) switches the watching on. Every iteration
// starts from a fresh copy of the table and a new journal file, and only closeEntryTable runs
// between clock.start and clock.stop.
void BM_EntryClosing(benchmark::State& state) {
  const fs::path fact = largeFolder(state.range(0)) / "DB" / "FACT.DB";
  const bool journaled = state.range(1) != 0;
  const fs::path scratch = scratchFolder("journal-close");
  const fs::path work = scratch / "FACT.DB";
  const Seconds read = plainReadSeconds(fact);
  const std::uint32_t records = Table::open(fact, OpenMode::Shared)->recCount();
  IterationClock clock;
  for (auto _ : state) {
    fs::copy_file(fact, work, fs::copy_options::overwrite_existing);
    // Entries of the previous iteration would add to the count checked below, so the journal
    // starts anew.
    fs::remove(scratch / journal::kJournalFile);
    journal::ensureJournal(scratch);
    // Declared outside the block below, so that the recorder outlives the table that was given its
    // address.
    auto rec = recorder(scratch);
    {
      // The table is held exclusively here, so the block has to end before the checks open the
      // same file shared.
      WorkAreas db;
      Table& t = db.use(work, OpenMode::Exclusive, "FACT");
      if (journaled) t.watch(&rec);
      // With 100,000 records the table grows to 100,050, and the loop below fills records 100,041
      // to 100,050.
      for (int i = 0; i < kBlankRows; ++i) t.appendBlank();
      // Ten rows with an amount and no institution: the closing deletes them.
      for (std::uint32_t r = t.recCount() - 9; r <= t.recCount(); ++r) {
        t.goTo(r);
        t.setStr("SUMMA", "1.00");
      }
      // The new copy is read through before the clock starts, which keeps that work out of the
      // figure.
      plainRead(work);
      settleDisk();
      clock.start();
      zatrax::entry::closeEntryTable(db, "FACT", scratch / "FACT.DBK");
      clock.stop(state);
    }
    // The ten rows typed and deleted, and the table as it was.
    const std::size_t entries = journal::readAll(scratch / journal::kJournalFile).size();
    // Ten amounts typed and ten rows deleted make 20. Without the watching the journal file still
    // exists, but must hold no entry.
    if (entries != (journaled ? 20u : 0u)) {
      // SkipWithError marks the run as failed but does not leave the loop; the break does.
      state.SkipWithError("the journal does not hold the 10 rows typed and deleted");
      break;
    }
    if (Table::open(work, OpenMode::Shared)->recCount() != records) {
      state.SkipWithError("the closing did not leave the table's own records");
      break;
    }
  }
  reportAgainstRead(state, clock, read);
  fs::remove_all(scratch);
}

void BM_ArchiveMove(benchmark::State& state) {
  const fs::path source = largeFolder(state.range(0)) / "DB";
  const bool journaled = state.range(1) != 0;
  ScriptedProgram program("journal-move", state.range(0), ui::DateTime{std::chrono::year(2024) / 12 / 20, 10, 0, 0});
  const fs::path db = program.dir / "MOVEDB";
  fs::create_directories(db);
  // Replaces the path set by ScriptedProgram, which leads to the shared large folder, so that the
  // move works on the copies in MOVEDB. The folder lies inside program.dir and goes with it.
  program.ctx->settings.set("PATHDB", ui::Value::of(db.string() + "/"));
  const Seconds read = plainReadSeconds(source / "FACT.DB");
  // The month's records, counted apart from the move.
  std::uint32_t total = 0, ofMonth = 0;
  {
    auto t = Table::open(source / "FACT.DB", OpenMode::Shared);
    const int fy = t->fieldOrThrow("YEAR"), fm = t->fieldOrThrow("MONTH");
    t->forEach([&](const RecordView& r) {
      ++total;
      if (r.num(fy) == 2023 && r.num(fm) == 1) ++ofMonth;
    });
  }
  IterationClock clock;
  for (auto _ : state) {
    fs::copy_file(source / "FACT.DB", db / "FACT.DB", fs::copy_options::overwrite_existing);
    // The archive begins each iteration empty, so its record count afterwards is the moved month
    // alone.
    Table::create(db / "AFACT.DB", store::factLayout());
    fs::remove(db / journal::kJournalFile);
    journal::ensureJournal(db);
    // The context owns the recorder; a null pointer is the run without the journal.
    program.ctx->journal = journaled ? std::make_unique<journal::Recorder>(recorder(db)) : nullptr;
    plainRead(db / "FACT.DB");
    settleDisk();
    clock.start();
    auto moved = archive::moveMonth(*program.ctx, "FACT.DB", "AFACT.DB", 2023, 1);
    clock.stop(state);
    const std::size_t left = Table::open(db / "FACT.DB", OpenMode::Shared)->recCount();
    const std::size_t archived = Table::open(db / "AFACT.DB", OpenMode::Shared)->recCount();
    const std::size_t entries = journal::readAll(db / journal::kJournalFile).size();
    // An empty month would satisfy every equality with zeros, so ofMonth == 0 counts as a failure.
    // The whole move makes one entry, however many records it takes.
    if (!moved || ofMonth == 0 || moved->records != ofMonth || archived != ofMonth || left != total - ofMonth ||
        entries != (journaled ? 1u : 0u)) {
      state.SkipWithError("the move did not move exactly the month's records");
      break;
    }
  }
  reportAgainstRead(state, clock, read);
}

// A journal of 200,000 changes of FACT.DB records, made once and kept with the folders.
fs::path bigJournal() {
  // The number in the name is written by hand: a new kJournalEntries needs a new name, since a
  // journal found here is reused as it is.
  const fs::path folder = cacheRoot() / "journal-200000";
  if (fs::exists(folder / journal::kJournalFile)) return folder;
  fs::create_directories(folder);
  fs::copy_file(largeFolder(kSmall) / "DB" / "FACT.DB", folder / "FACT.DB", fs::copy_options::overwrite_existing);
  auto t = Table::open(folder / "FACT.DB", OpenMode::Shared);
  journal::ensureJournal(folder);
  auto rec = recorder(folder);
  std::vector<journal::Entry> batch;
  t->goTop();
  for (std::uint32_t i = 0; i < kJournalEntries; ++i) {
    // A table shorter than the journal is gone through again: after 100,000 records, entry 100,001
    // takes the first record once more.
    if (t->eof()) t->goTop();
    journal::Entry e = rec.stamped({});
    // Entries 0, 7, 14 and so on get '-' and only a before image; the rest get both images, equal
    // to each other.
    e.action = i % 7 == 0 ? '-' : '=';
    e.table = "FACT.DB";
    // The first byte of a record is its deletion mark, not field data, so the image starts after
    // it.
    e.before = std::string(t->record().data() + 1, t->recordLength() - 1);
    if (e.action == '=') e.after = e.before;
    batch.push_back(std::move(e));
    t->skip();
    if (batch.size() == 10'000) {
      journal::appendEntries(folder, batch);
      batch.clear();
    }
  }
  // Writes what is left of an incomplete batch; 200,000 entries make exactly 20 batches, so here
  // it is empty.
  journal::appendEntries(folder, batch);
  return folder;
}

void BM_JournalWindowOpens(benchmark::State& state) {
  const fs::path folder = bigJournal();
  const Seconds read = plainReadSeconds(folder / journal::kJournalFile);
  IterationClock clock;
  for (auto _ : state) {
    clock.start();
    // Built inside the timed part, since opening the window is what is measured; the count is
    // checked after the clock stops.
    journalview::JournalRows rows(folder);
    for (std::size_t i = 0; i < 40; ++i) benchmark::DoNotOptimize(rows.row(i));
    clock.stop(state);
    if (rows.count() != kJournalEntries) state.SkipWithError("the window does not count every entry");
  }
  reportAgainstRead(state, clock, read);
}

void BM_JournalFilter(benchmark::State& state) {
  const fs::path folder = bigJournal();
  const Seconds read = plainReadSeconds(folder / journal::kJournalFile);
  journalview::JournalRows rows(folder);
  // The entries whose record holds the amount, counted from the images themselves.
  std::size_t holding = 0;
  // The space between the images keeps "999." at the end of one and "99" at the start of the other
  // from passing as a match.
  for (const auto& e : journal::readAll(folder / journal::kJournalFile))
    if ((e.before + " " + e.after).find("999.99") != std::string::npos) ++holding;
  IterationClock clock;
  for (auto _ : state) {
    journalview::JournalFilter f;
    f.text = "999.99";
    clock.start();
    rows.setFilter(f);
    clock.stop(state);
    // count() follows the filter, while total() must still give the whole journal.
    if (rows.count() != holding || rows.total() != kJournalEntries) {
      state.SkipWithError("the filter does not show exactly the entries holding the amount");
      break;
    }
  }
  state.counters["shown"] = static_cast<double>(rows.count());
  reportAgainstRead(state, clock, read);
}

void withAndWithout(benchmark::internal::Benchmark* b) {
  // Gives four runs: each size with 0 and with 1 as the second argument, read as range(1).
  for (auto n : {kSmall, kLarge})
    for (int j : {0, 1}) b->Args({n, j});
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

// With manual time the library reports the time handed to it by the benchmark, so copying and
// checking between iterations do not count.
BENCHMARK(BM_EntryClosing)->Apply(withAndWithout)->UseManualTime();
BENCHMARK(BM_ArchiveMove)->Apply(withAndWithout)->UseManualTime();
// No arguments here: both journal window benchmarks read the one journal made by bigJournal.
BENCHMARK(BM_JournalWindowOpens)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_JournalFilter)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
