// The table engine on FACT.DB of 100,000 and 1,000,000 records: a full scan with the
// exact sum of SUMMA grouped by KOD, PODKOD and STATN (the core of every report), the
// sort on the eight keys of the entry run into a new file, and delete-matching plus
// pack (moving a month to the archive). Each is set beside a plain read of the file.
#include <cstring>
#include <map>
#include <tuple>

#include "bench_common.h"
#include "table_checks.h"
#include "platform/dbf_table.h"
#include "platform/money.h"
#include "platform/number_reader.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;
using namespace zatrax::bench;

namespace {

const std::vector<std::string> kEntryKeys = {"YEAR", "MONTH", "BILL", "ORG", "MO", "KOD", "PODKOD", "STATN"};

fs::path factOf(std::int64_t records) { return largeFolder(records) / "DB" / "FACT.DB"; }

// Article and sub-article bytes and the expense number packed into one key. Each code
// is taken by one 8-byte load of the record (STATN and SUMMA follow them, so the bytes
// are there): copying 3 bytes into the word's middle and reading the word back would
// wait on the store for every record.
std::uint64_t codeBytes(std::string_view code) {
  std::uint64_t v;
  std::memcpy(&v, code.data(), sizeof v);
  return v & 0xFFFFFFu;
}
std::uint64_t groupKey(std::string_view kod, std::string_view podkod, std::int64_t statn) {
  return static_cast<std::uint16_t>(statn + 1000) | codeBytes(kod) << 16 | codeBytes(podkod) << 40;
}

// Exact sums by group key: open addressing in a power-of-two table that grows at a
// quarter full, so that a key is nearly always found in its first slot. A report meets
// a few dozen groups, so the table stays in the first cache level.
class GroupSums {
 public:
  Money& operator[](std::uint64_t key) {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.used && s.key == key) return s.sum;
      if (!s.used) {
        if (4 * (used_ + 1) > slots_.size()) {
          grow();
          return (*this)[key];
        }
        s.used = true;
        s.key = key;
        ++used_;
        return s.sum;
      }
    }
  }
  std::size_t size() const { return used_; }
  Money total() const {
    Money t;
    for (const Slot& s : slots_) t += s.sum;
    return t;
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    Money sum;
    bool used = false;
  };
  static std::size_t hash(std::uint64_t k) { return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ULL) >> 40); }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    used_ = 0;
    for (const Slot& s : old)
      if (s.used) (*this)[s.key] = s.sum;
  }
  std::vector<Slot> slots_ = std::vector<Slot>(256);
  std::size_t used_ = 0;
};

GroupSums scanGroupedSum(const fs::path& fact) {
  auto t = Table::open(fact, OpenMode::Shared);
  int kod = t->fieldOrThrow("KOD"), podkod = t->fieldOrThrow("PODKOD"), statn = t->fieldOrThrow("STATN"),
      summa = t->fieldOrThrow("SUMMA");
  GroupSums sums;
  // The numbers read the way the reports read them.
  NumberReader readStatn(t->layout(), statn, 0), readSumma(t->layout(), summa, 2);
  t->forEach([&](const RecordView& r) {
    sums[groupKey(r.raw(kod), r.raw(podkod), readStatn.read(r))] += Money(readSumma.read(r));
  });
  return sums;
}

// The group sums made a different way (record by record, the codes as texts, the
// amount parsed from the field's text), so that every group of the scan is checked
// before it is timed.
using ReferenceSums = std::map<std::tuple<std::string, std::string, std::int64_t>, Money>;
ReferenceSums groupSumsByRecords(const fs::path& fact) {
  auto t = Table::open(fact, OpenMode::Shared);
  int kod = t->fieldOrThrow("KOD"), podkod = t->fieldOrThrow("PODKOD"), statn = t->fieldOrThrow("STATN"),
      summa = t->fieldOrThrow("SUMMA");
  ReferenceSums sums;
  for (t->goTop(); !t->eof(); t->skip())
    if (!t->deleted())
      sums[{std::string(t->record().raw(kod)), std::string(t->record().raw(podkod)), t->record().num(statn)}] +=
          *parseMoney(t->record().raw(summa));
  return sums;
}

std::string groupFault(GroupSums& got, const ReferenceSums& expected) {
  if (got.size() != expected.size())
    return std::to_string(got.size()) + " groups instead of " + std::to_string(expected.size());
  for (const auto& [key, sum] : expected) {
    const auto& [kod, podkod, statn] = key;
    if (got[groupKey(kod, podkod, statn)] != sum) return "group " + kod + "/" + podkod + "/" + std::to_string(statn) + " sums wrong";
  }
  return {};
}

void BM_PlainRead(benchmark::State& state) {
  fs::path fact = factOf(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) bytes = plainRead(fact);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_ScanGroupedSum(benchmark::State& state) {
  fs::path fact = factOf(state.range(0));
  GroupSums checked = scanGroupedSum(fact);
  if (std::string fault = groupFault(checked, groupSumsByRecords(fact)); !fault.empty()) {
    state.SkipWithError(fault.c_str());
    return;
  }
  Seconds read = plainReadSeconds(fact);
  IterationClock clock;
  std::size_t groups = 0;
  for (auto _ : state) {
    clock.start();
    GroupSums sums = scanGroupedSum(fact);
    clock.stop(state);
    groups = sums.size();
  }
  state.counters["groups"] = static_cast<double>(groups);
  reportAgainstRead(state, clock, read);
}

void BM_SortTo(benchmark::State& state) {
  fs::path fact = factOf(state.range(0));
  fs::path scratch = scratchFolder("sort");
  Seconds read = plainReadSeconds(fact);
  const RecordSet records = recordSet(fact);
  IterationClock clock;
  bool checked = false;
  for (auto _ : state) {
    settleDisk();
    clock.start();
    {
      auto t = Table::open(fact, OpenMode::Exclusive);
      t->sortTo(scratch / "FACT.DBK", kEntryKeys);
    }
    clock.stop(state);
    if (!checked) {
      std::string fault = keyOrderFault(scratch / "FACT.DBK", kEntryKeys);
      if (fault.empty() && recordSet(scratch / "FACT.DBK") != records) fault = "the sorted records are not the table's";
      if (!fault.empty()) {
        state.SkipWithError(fault.c_str());
        break;
      }
      checked = true;
    }
    fs::remove(scratch / "FACT.DBK");
  }
  reportAgainstRead(state, clock, read);
  fs::remove_all(scratch);
}

// What any rewrite into a new file costs at least: the plain copy of the file into a
// new one, flushed to disk. Beside the sort it shows how much of the sort is writing.
void BM_PlainCopyToNewFile(benchmark::State& state) {
  fs::path fact = factOf(state.range(0));
  fs::path scratch = scratchFolder("copy");
  Seconds read = plainReadSeconds(fact);
  IterationClock clock;
  std::vector<char> buf(1 << 20);
  for (auto _ : state) {
    clock.start();
    int in = ::open(fact.c_str(), O_RDONLY | O_CLOEXEC);
    int out = ::open((scratch / "COPY.DB").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    for (ssize_t n; ok && (n = ::read(in, buf.data(), buf.size())) > 0;) ok = ::write(out, buf.data(), static_cast<std::size_t>(n)) == n;
    ok = ok && ::fsync(out) == 0;
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    clock.stop(state);
    fs::remove(scratch / "COPY.DB");
    if (!ok) {
      state.SkipWithError("copy failed");
      break;
    }
  }
  reportAgainstRead(state, clock, read);
  fs::remove_all(scratch);
}

void BM_DeleteMatchingAndPack(benchmark::State& state) {
  fs::path fact = factOf(state.range(0));
  fs::path scratch = scratchFolder("pack");
  fs::path work = scratch / "FACT.DB";
  Seconds read = plainReadSeconds(fact);
  const Layout layout = Table::readLayout(fact);
  int yearAt = 0, monthAt = 0;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (layout[i].name == "YEAR") yearAt = static_cast<int>(i);
    if (layout[i].name == "MONTH") monthAt = static_cast<int>(i);
  }
  const RecordSet kept =
      recordSet(fact, [&](const RecordView& r) { return !(r.num(yearAt) == 2023 && r.num(monthAt) == 1); });
  IterationClock clock;
  std::size_t deleted = 0;
  bool checked = false;
  for (auto _ : state) {
    fs::copy_file(fact, work, fs::copy_options::overwrite_existing);
    plainRead(work);  // the copy starts warm, like the original
    settleDisk();
    clock.start();
    {
      auto t = Table::open(work, OpenMode::Exclusive);
      int year = t->fieldOrThrow("YEAR"), month = t->fieldOrThrow("MONTH");
      deleted = t->deleteWhere([&](const RecordView& r) { return r.num(year) == 2023 && r.num(month) == 1; });
      t->pack();
    }
    clock.stop(state);
    if (!checked) {
      // The packed table holds exactly the records not deleted, and no deleted one.
      std::string fault;
      if (deleted == 0) fault = "nothing deleted";
      else if (recordSet(work) != kept) fault = "the packed records are not the ones kept";
      else if (Table::open(work, OpenMode::Shared)->recCount() != kept.count) fault = "deleted records remain";
      if (!fault.empty()) {
        state.SkipWithError(fault.c_str());
        break;
      }
      checked = true;
    }
  }
  state.counters["deleted"] = static_cast<double>(deleted);
  reportAgainstRead(state, clock, read);
  fs::remove_all(scratch);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK(BM_PlainRead)->Apply(sizes);
BENCHMARK(BM_ScanGroupedSum)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_SortTo)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_PlainCopyToNewFile)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_DeleteMatchingAndPack)->Apply(sizes)->UseManualTime();

BENCHMARK_MAIN();
