// Budget execution (PRINT_ISPOLN) over a year of FACT.DB and LIMIT.DB of 100,000 and
// 1,000,000 records each, everything chosen: one pass over each table, the text and
// the chart's figures; set beside a plain read of both files measured in the same run.
// The chart's monthly figures are checked against sums made here record by record.
#include <array>
#include <string>

#include "app/startup.h"
#include "bench_common.h"
#include "platform/dbf_table.h"
#include "platform/money.h"
#include "reports/reports.h"
#include "ui/context.h"
#include "ui/scripted_library.h"

namespace fs = std::filesystem;
using namespace zatrax;
using namespace zatrax::bench;

namespace {

using platform::Money;
constexpr std::int64_t kYear = 2024;

// Each month's estimate, appropriations, cash expenditures (LIMIT.DB) and actual
// expenditures (FACT.DB, the closing entry left out) of the year, as the chart's series
// hold them: the series first, then the months.
std::array<std::array<Money, 12>, 4> monthlySums(const fs::path& db) {
  std::array<std::array<Money, 12>, 4> sums{};
  auto add = [&](const char* table, const std::vector<std::pair<const char*, std::size_t>>& amounts, bool fact) {
    auto t = platform::Table::open(db / table, platform::OpenMode::Shared);
    const int year = t->fieldOrThrow("YEAR"), month = t->fieldOrThrow("MONTH"), mo = t->fieldOrThrow("MO");
    for (t->goTop(); !t->eof(); t->skip()) {
      const platform::RecordView r = t->record();
      if (t->deleted() || r.num(year) != kYear || r.num(month) < 1 || r.num(month) > 12) continue;
      if (fact && platform::trim(r.raw(mo)) == platform::ru("ЗАК/ЗП")) continue;
      for (const auto& [field, series] : amounts)
        sums[series][static_cast<std::size_t>(r.num(month) - 1)] += *platform::parseMoney(r.raw(t->fieldOrThrow(field)));
    }
  };
  add("LIMIT.DB", {{"SUMMA2", 0}, {"SUMMA", 1}, {"SUMMA1", 2}}, false);
  add("FACT.DB", {{"SUMMA", 3}}, true);
  return sums;
}

// Empty when the chart shows the sums made here.
std::string chartFault(const nlohmann::ordered_json& chart, const std::array<std::array<Money, 12>, 4>& sums) {
  const auto& series = chart.at("series");
  if (series.size() != sums.size()) return "the chart has " + std::to_string(series.size()) + " series";
  for (std::size_t k = 0; k < sums.size(); ++k)
    for (std::size_t m = 0; m < 12; ++m)
      if (series[k].at("values")[m] != platform::formatMoney(sums[k][m]))
        return "series " + std::to_string(k + 1) + ", month " + std::to_string(m + 1) + ": " +
               series[k].at("values")[m].dump() + " instead of " + platform::formatMoney(sums[k][m]);
  return {};
}

void BM_PRINT_ISPOLN(benchmark::State& state) {
  fs::path folder = largeFolder(state.range(0));
  Seconds read = plainReadBoth(folder / "DB");
  const auto sums = monthlySums(folder / "DB");
  ui::ScriptedLibrary lib;
  ui::FixedClock clock(ui::DateTime{sample::kBenchToday, 10, 0, 0});
  ui::Context ctx(lib, clock, folder);
  app::prepare(ctx);
  IterationClock timer;
  for (auto _ : state) {
    lib.clearTranscript();
    lib.add(nlohmann::ordered_json::parse(
        R"([{"XGET": ["2024", "1", "6"]}, {"XMENU": "all"}, {"XMENU": "all"}, {"XMENU": "all"}])"));
    timer.start();
    reports::PRINT_ISPOLN(ctx);
    timer.stop(state);
    while (lib.hasSteps()) lib.take();  // a book of one entry asks no menu
    if (lib.calls("CHARTVIEW").size() != 1 || lib.calls("TXTVIEW").size() != 1) {
      state.SkipWithError("the report was not shown");
      break;
    }
    if (std::string fault = chartFault(lib.calls("CHARTVIEW")[0], sums); !fault.empty()) {
      state.SkipWithError(fault.c_str());
      break;
    }
  }
  reportAgainstRead(state, timer, read);
}

}  // namespace

BENCHMARK(BM_PRINT_ISPOLN)->Arg(kSmall)->Arg(kLarge)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
