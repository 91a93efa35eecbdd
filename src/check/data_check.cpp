#include "check/data_check.h"

#include <array>
#include <utility>
#include <vector>

#include "check/code_books.h"
#include "check/record_checker.h"
#include "platform/scan_parts.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::check {
namespace {

// The wait window and the work areas, put right on every way out.
class WaitGuard {
 public:
  explicit WaitGuard(ui::Context& ctx) : ctx_(ctx) { ctx_.ui.PROCESS(ru("Подождите, пожалуйста...")); }
  ~WaitGuard() {
    ctx_.db.closeAll();
    try {
      ctx_.ui.PROCESS_OFF();
    } catch (...) {
      // the library failing while the check unwinds must not end the program
    }
  }
  WaitGuard(const WaitGuard&) = delete;
  WaitGuard& operator=(const WaitGuard&) = delete;

 private:
  ui::Context& ctx_;
};

// One run of a table's records (platform::scanRuns), read on whichever thread takes
// it: a checker of its own (its field readers and kept verdicts serve one thread) and
// what it found, numbered within the run until every run is read.
struct alignas(64) RunCheck {
  RunCheck(const CodeBooks& books, const Table& t, CheckedTable which) : checker(books, t, which), which(which) {}

  void record(const RecordView& r) {
    ++read;
    if (r.deleted()) return;
    ++live;
    ProblemSet p = checker.check(r);
    if (p.empty()) return;
    RecordCodes c = checker.codes(r);
    found.push_back({which, read, checker.year(r), checker.month(r), c.bill, c.org, Text(c.mo),
                     Text(c.razdel), Text(c.kod), Text(c.podkod), c.statn, p});
    for (std::size_t k = 0; k < kProblemKinds; ++k)
      if (p.has(allProblems()[k])) ++perKind[k];
  }

  RecordChecker checker;
  CheckedTable which;
  std::vector<FoundRecord> found;
  std::array<std::size_t, kProblemKinds> perKind{};
  std::uint32_t read = 0;  // the run's records, deleted ones among them
  std::uint32_t live = 0;
};

bool checkTable(ui::Context& ctx, const CodeBooks& books, CheckedTable which, std::uint32_t& records,
                CheckResult& result) {
  if (!ui::USESHARED(ctx, ctx.pathDb() / tableName(which))) return false;
  Table& t = ctx.db.current();
  const std::size_t n = scanRuns(t.recCount(), t.recordLength());
  std::vector<RunCheck> runs;
  runs.reserve(n);
  for (std::size_t k = 0; k < n; ++k) runs.emplace_back(books, t, which);
  const std::size_t len = t.recordLength();
  const Layout& layout = t.layout();
  t.scanInParts(n, scanThreads(n), [&](std::size_t k, const char* p, std::size_t m) {
    RunCheck& run = runs[k];
    for (; m-- > 0; p += len) run.record(RecordView(layout, p));
  });
  // The runs follow one another: a record's number is the records of the runs before
  // its own (deleted ones too, as the entry run's browse counts them) and its place.
  records = 0;
  std::uint32_t before = 0;
  for (RunCheck& run : runs) {
    for (FoundRecord& f : run.found) {
      f.recno += before;
      result.found.push_back(std::move(f));
    }
    for (std::size_t k = 0; k < kProblemKinds; ++k) result.perKind[k] += run.perKind[k];
    before += run.read;
    records += run.live;
  }
  ctx.db.closeAll();
  return true;
}

}  // namespace

const char* tableName(CheckedTable t) { return t == CheckedTable::Limit ? "LIMIT.DB" : "FACT.DB"; }
int entryMode(CheckedTable t) { return t == CheckedTable::Limit ? 2 : 1; }

std::optional<CheckResult> runDataCheck(ui::Context& ctx) {
  auto books = CodeBooks::read(ctx);
  if (!books) return std::nullopt;
  WaitGuard wait(ctx);
  CheckResult result;
  result.kbkChecked = books->kbkChecked();
  result.groupsChecked = books->groupsChecked();
  result.bookDuplicates = books->duplicateNumbers();
  if (!checkTable(ctx, *books, CheckedTable::Fact, result.factRecords, result) ||
      !checkTable(ctx, *books, CheckedTable::Limit, result.limitRecords, result))
    return std::nullopt;
  return result;
}

}  // namespace zatrax::check
