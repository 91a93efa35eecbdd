#include "check/data_check.h"

#include "check/code_books.h"
#include "check/record_checker.h"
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

class TableCheck {
 public:
  TableCheck(const CodeBooks& books, const Table& t, CheckedTable which, CheckResult& result)
      : checker_(books, t, which), which_(which), result_(result) {}

  void record(std::uint32_t recno, const RecordView& r) {
    ProblemSet p = checker_.check(r);
    if (p.empty()) return;
    RecordCodes c = checker_.codes(r);
    result_.found.push_back({which_, recno, checker_.year(r), checker_.month(r), c.bill, c.org, Text(c.mo),
                             Text(c.razdel), Text(c.kod), Text(c.podkod), c.statn, p});
    for (std::size_t k = 0; k < kProblemKinds; ++k)
      if (p.has(allProblems()[k])) ++result_.perKind[k];
  }

 private:
  RecordChecker checker_;
  CheckedTable which_;
  CheckResult& result_;
};

bool checkTable(ui::Context& ctx, const CodeBooks& books, CheckedTable which, std::uint32_t& records,
                CheckResult& result) {
  if (!ui::USESHARED(ctx, ctx.pathDb() / tableName(which))) return false;
  Table& t = ctx.db.current();
  const std::size_t foundBefore = result.found.size();
  const auto perKindBefore = result.perKind;
  TableCheck check(books, t, which, result);
  // The fast read skips deleted records; the count of the live ones is their number
  // as long as the table holds none.
  records = 0;
  t.forEach([&](const RecordView& r) { check.record(++records, r); });
  if (records != t.recCount()) {
    // Deleted records, left by an interrupted entry run, still have numbers, and the
    // entry run's browse counts them: read the table again record by record.
    result.found.resize(foundBefore);
    result.perKind = perKindBefore;
    TableCheck again(books, t, which, result);
    records = 0;
    for (t.goTop(); !t.eof(); t.skip())
      if (!t.deleted()) {
        ++records;
        again.record(t.recNo(), t.record());
      }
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
