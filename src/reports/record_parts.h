#pragma once
// A pass over an expense or plan table read in runs side by side (platform::scanRuns).
// Each run has a part of its own, made before the pass: its own field readers (they
// keep what they have read) and its own sums, so that no two threads write one thing.
// The parts come back in the table's order, for the caller to add up: sums of exact
// amounts do not depend on the order, and keys merged part after part are in the order
// one pass would have met them first.
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/scan_parts.h"
#include "reports/fact_record.h"

namespace zatrax::reports {

/// Offers every live record of `t` to the part of its run; `makePart()` (or
/// `makePart(t)`, when it takes the table) makes each part,
/// whose `take(const FactRecord&)` sees the run's records in order and, when it returns
/// bool, true for those taken. `parts` is filled in the table's order; the number taken
/// is returned (0 when take returns nothing).
template <class Part, class MakePart>
std::size_t passInParts(platform::Table& t, std::vector<Part>& parts, MakePart&& makePart) {
  // A run's hot state on a cache line of its own.
  struct alignas(64) Run {
    Run(const platform::Table& table, Part p) : fields(table), part(std::move(p)) {}
    RecordFields fields;
    Part part;
    std::size_t taken = 0;
  };
  const std::size_t n = platform::scanRuns(t.recCount(), t.recordLength());
  std::vector<Run> runs;
  runs.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    if constexpr (std::is_invocable_v<MakePart&, const platform::Table&>) runs.emplace_back(t, makePart(t));
    else runs.emplace_back(t, makePart());
  }
  const std::size_t len = t.recordLength();
  const platform::Layout& layout = t.layout();
  t.scanInParts(n, platform::scanThreads(n), [&](std::size_t k, const char* p, std::size_t m) {
    Run& run = runs[k];
    std::size_t taken = 0;
    for (; m-- > 0; p += len) {
      if (*p == '*') continue;
      const platform::RecordView v(layout, p);
      if constexpr (std::is_same_v<decltype(run.part.take(FactRecord(v, run.fields))), bool>) {
        if (run.part.take(FactRecord(v, run.fields))) ++taken;
      } else {
        run.part.take(FactRecord(v, run.fields));
      }
    }
    run.taken += taken;
  });
  parts.clear();
  parts.reserve(runs.size());
  std::size_t taken = 0;
  for (auto& run : runs) {
    taken += run.taken;
    parts.push_back(std::move(run.part));
  }
  return taken;
}

}  // namespace zatrax::reports
