// The data check (PROVERKA) end to end on FACT.DB and LIMIT.DB of 100,000 and
// 1,000,000 records each: the books read, both tables read once, the outcome shown to
// the scripted library (the report and the list, left at once). Set beside a plain read
// of both files in the same run; the target is 12 times that read.
//
// The tables are copies of the sample's with a few problems planted far apart; the
// check must find exactly those records, each with its planted problem.
#include <set>
#include <tuple>

#include "check/check.h"
#include "check/data_check.h"
#include "platform/dbf_table.h"
#include "scripted_program.h"

namespace fs = std::filesystem;
using namespace zatrax;
using namespace zatrax::bench;

namespace {

struct Plant {
  check::CheckedTable table;
  double at;  // where in the table, as a share of its records
  const char* field;
  const char* value;
  check::Problem problem;
};

const Plant kPlants[] = {
    {check::CheckedTable::Fact, 0.0, "KOD", "999", check::Problem::Article},
    {check::CheckedTable::Fact, 0.25, "ORG", "999", check::Problem::Institution},
    {check::CheckedTable::Fact, 0.5, "MONTH", "13", check::Problem::Period},
    {check::CheckedTable::Fact, 0.999, "SUMMA", "0.00", check::Problem::ZeroAmount},
    {check::CheckedTable::Limit, 0.1, "STATN", "9999", check::Problem::Expense},
    {check::CheckedTable::Limit, 0.6, "BILL", "99", check::Problem::Source},
    {check::CheckedTable::Limit, 0.9, "PODKOD", "999", check::Problem::SubArticle},
};

struct Run : ScriptedProgram {
  explicit Run(std::int64_t records)
      : ScriptedProgram("check", records, ui::DateTime{std::chrono::year(2024) / 12 / 20, 9, 0, 0}) {
    // A data folder of its own: the sample's tables, with the problems planted in the copies.
    const fs::path from = largeFolder(records) / "DB";
    fs::create_directories(db);
    for (const auto& e : fs::directory_iterator(from))
      if (e.is_regular_file()) fs::copy_file(e.path(), db / e.path().filename());
    for (const Plant& p : kPlants) {
      auto t = platform::Table::open(db / check::tableName(p.table), platform::OpenMode::Exclusive);
      const auto recno = 1 + static_cast<std::uint32_t>(p.at * (t->recCount() - 1));
      t->goTo(recno);
      t->setStr(p.field, p.value);
      planted.insert({p.table, recno, p.problem});
    }
    ctx->settings.set("PATHDB", ui::Value::of(db.string() + "/"));
  }

  // Empty when the check found exactly the planted records, each with its problem.
  std::string foundPlanted() {
    auto result = check::runDataCheck(*ctx);
    if (!result) return "the check did not run: " + lib.transcript().dump().substr(0, 400);
    if (result->found.size() != planted.size())
      return "found " + std::to_string(result->found.size()) + " records, planted " + std::to_string(planted.size());
    for (const auto& [table, recno, problem] : planted) {
      bool hit = false;
      for (const auto& f : result->found) hit = hit || (f.table == table && f.recno == recno && f.problems.has(problem));
      if (!hit) return std::string("a planted problem was not found in ") + check::tableName(table) + " record " +
                       std::to_string(recno);
    }
    return {};
  }

  // False (with the reason) when the check did not end in its report and the list of
  // the planted records.
  bool once(std::string& why) {
    lib.clearTranscript();
    lib.add({{"SMENU", 0}});
    check::PROVERKA(*ctx);
    while (lib.hasSteps()) lib.take();
    const auto lists = lib.calls("SMENU");
    if (lists.size() != 1 || !lib.calls("ERRORBOX").empty() || lists[0].at("list").size() != planted.size()) {
      why = "not the list of the planted records: " + lib.transcript().dump().substr(0, 400);
      return false;
    }
    return true;
  }

  fs::path db = dir / "DATA";
  std::set<std::tuple<check::CheckedTable, std::uint32_t, check::Problem>> planted;
};

void BM_PROVERKA(benchmark::State& state) {
  Run run(state.range(0));
  std::string why = run.foundPlanted();
  if (!why.empty() || !run.once(why)) {  // also warms the cache
    state.SkipWithError(why.c_str());
    return;
  }
  Seconds both = plainReadBoth(run.db);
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
  state.counters["found"] = static_cast<double>(run.planted.size());
}

}  // namespace

BENCHMARK(BM_PROVERKA)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
