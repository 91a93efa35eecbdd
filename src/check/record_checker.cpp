/*
 * Checks single records: the verdict on the codes comes from a cache or the books, then the period
 * and amounts are tested afresh for each record.
 */
#include "check/record_checker.h"

#include <algorithm>

using namespace zatrax::platform;

namespace zatrax::check {
namespace {

// Past this many combinations (hardly real data) verdicts are no longer kept.
constexpr std::size_t kMaxVerdicts = 1 << 16;

}  // namespace

RecordChecker::RecordChecker(const CodeBooks& books, const Table& t, CheckedTable which)
    : books_(books), which_(which), f_(t) {
  // The optional amount fields have a negative index when the table lacks them.
  amounts_.push_back(f_.summa);
  for (int f : {f_.summa2, f_.summa1})
    if (f >= 0) amounts_.push_back(f);
  // The code fields' byte ranges, neighbours joined (in the usual layout they are one).
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (int f : {f_.bill, f_.org, f_.mo, f_.razdel, f_.kod, f_.podkod, f_.statn}) {
    const FieldDef& d = t.layout()[static_cast<std::size_t>(f)];
    // The added 1 steps over the deletion flag that starts each DBF record.
    spans.emplace_back(static_cast<std::size_t>(d.offset) + 1, static_cast<std::size_t>(d.length));
  }
  // Joining looks only at the previous span, so they must be in offset order: (11,4) and (15,3)
  // become (11,7).
  std::sort(spans.begin(), spans.end());
  for (const auto& s : spans) {
    if (!keySpans_.empty() && keySpans_.back().first + keySpans_.back().second == s.first)
      keySpans_.back().second += s.second;
    else
      keySpans_.push_back(s);
  }
}

RecordCodes RecordChecker::codes(const RecordView& r) const {
  return {r.num(f_.bill), r.num(f_.org), r.raw(f_.mo), r.raw(f_.razdel), r.raw(f_.kod), r.raw(f_.podkod), r.num(f_.statn)};
}

// The key covers only the code fields; anything else a verdict came to depend on would have to
// join it.
ProblemSet RecordChecker::codeProblems(const RecordView& r) {
  key_.clear();
  for (const auto& [offset, length] : keySpans_) key_.append(r.data() + offset, length);
  if (auto it = verdicts_.find(key_); it != verdicts_.end()) return it->second;
  ProblemSet p = books_.problems(codes(r), which_);
  // Past the limit verdicts are still computed, just not stored.
  if (verdicts_.size() < kMaxVerdicts) verdicts_.emplace(key_, p);
  return p;
}

ProblemSet RecordChecker::check(const RecordView& r) {
  ProblemSet p = codeProblems(r);
  std::int64_t y = r.num(f_.year), m = r.num(f_.month);
  if (y <= 0 || m < 1 || m > 12) p.add(Problem::Period);
  bool zero = true;
  // One nonzero amount clears the record.
  for (int f : amounts_)
    if (!r.money(f).isZero()) zero = false;
  if (zero) p.add(Problem::ZeroAmount);
  return p;
}

}  // namespace zatrax::check
