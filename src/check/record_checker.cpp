#include "check/record_checker.h"

#include <algorithm>

using namespace zatrax::platform;

namespace zatrax::check {
namespace {

// Past this many combinations (hardly real data) verdicts are no longer kept.
constexpr std::size_t kMaxVerdicts = 1 << 16;

}  // namespace

RecordChecker::RecordChecker(const CodeBooks& books, const Table& t)
    : books_(books),
      year_(t.fieldOrThrow("YEAR")),
      month_(t.fieldOrThrow("MONTH")),
      bill_(t.fieldOrThrow("BILL")),
      org_(t.fieldOrThrow("ORG")),
      mo_(t.fieldOrThrow("MO")),
      razdel_(t.fieldOrThrow("RAZDEL")),
      kod_(t.fieldOrThrow("KOD")),
      podkod_(t.fieldOrThrow("PODKOD")),
      statn_(t.fieldOrThrow("STATN")) {
  amounts_.push_back(t.fieldOrThrow("SUMMA"));
  for (const char* name : {"SUMMA2", "SUMMA1"})
    if (int f = t.field(name); f >= 0) amounts_.push_back(f);
  // The code fields' byte ranges, neighbours joined (in the usual layout they are one).
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (int f : {bill_, org_, mo_, razdel_, kod_, podkod_, statn_}) {
    const FieldDef& d = t.layout()[static_cast<std::size_t>(f)];
    spans.emplace_back(static_cast<std::size_t>(d.offset) + 1, static_cast<std::size_t>(d.length));
  }
  std::sort(spans.begin(), spans.end());
  for (const auto& s : spans) {
    if (!keySpans_.empty() && keySpans_.back().first + keySpans_.back().second == s.first)
      keySpans_.back().second += s.second;
    else
      keySpans_.push_back(s);
  }
}

RecordCodes RecordChecker::codes(const RecordView& r) const {
  return {r.num(bill_), r.num(org_), r.raw(mo_), r.raw(razdel_), r.raw(kod_), r.raw(podkod_), r.num(statn_)};
}

ProblemSet RecordChecker::codeProblems(const RecordView& r) {
  key_.clear();
  for (const auto& [offset, length] : keySpans_) key_.append(r.data() + offset, length);
  if (auto it = verdicts_.find(key_); it != verdicts_.end()) return it->second;
  ProblemSet p = books_.problems(codes(r));
  if (verdicts_.size() < kMaxVerdicts) verdicts_.emplace(key_, p);
  return p;
}

ProblemSet RecordChecker::check(const RecordView& r) {
  ProblemSet p = codeProblems(r);
  std::int64_t y = r.num(year_), m = r.num(month_);
  if (y <= 0 || m < 1 || m > 12) p.add(Problem::Period);
  bool zero = true;
  for (int f : amounts_)
    if (!r.money(f).isZero()) zero = false;
  if (zero) p.add(Problem::ZeroAmount);
  return p;
}

}  // namespace zatrax::check
