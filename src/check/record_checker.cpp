#include "check/record_checker.h"

#include <algorithm>

using namespace zatrax::platform;

namespace zatrax::check {
namespace {

// Past this many combinations (hardly real data) verdicts are no longer kept.
constexpr std::size_t kMaxVerdicts = 1 << 16;

}  // namespace

RecordChecker::RecordChecker(const CodeBooks& books, const Table& t, CheckedTable which)
    : books_(books), which_(which), f_(t), yearReader_(t.layout(), f_.year, 0), monthReader_(t.layout(), f_.month, 0) {
  // The code fields' byte ranges, neighbours joined (in the usual layout they are one).
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (int f : {f_.bill, f_.org, f_.mo, f_.razdel, f_.kod, f_.podkod, f_.statn}) {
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
  for (const auto& s : keySpans_) keyLength_ += s.second;
  verdicts_ = FixedKeyMap<ProblemSet>(keyLength_);
}

RecordCodes RecordChecker::codes(const RecordView& r) const {
  return {r.num(f_.bill), r.num(f_.org), r.raw(f_.mo), r.raw(f_.razdel), r.raw(f_.kod), r.raw(f_.podkod), r.num(f_.statn)};
}

ProblemSet RecordChecker::codeProblems(const RecordView& r) {
  // In the usual layout the code fields lie side by side: the key is read in place.
  const char* key = r.data() + keySpans_.front().first;
  if (keySpans_.size() > 1) {
    key_.clear();
    for (const auto& [offset, length] : keySpans_) key_.append(r.data() + offset, length);
    key = key_.data();
  }
  if (const ProblemSet* kept = verdicts_.find(key)) return *kept;
  ProblemSet p = books_.problems(codes(r), which_);
  if (verdicts_.size() < kMaxVerdicts) verdicts_.add(key, p);
  return p;
}

ProblemSet RecordChecker::check(const RecordView& r) {
  ProblemSet p = codeProblems(r);
  std::int64_t y = yearReader_.read(r), m = monthReader_.read(r);
  if (y <= 0 || m < 1 || m > 12) p.add(Problem::Period);
  const bool zero = f_.summaReader.read(r) == 0 && (f_.summa2 < 0 || f_.summa2Reader.read(r) == 0) &&
                    (f_.summa1 < 0 || f_.summa1Reader.read(r) == 0);
  if (zero) p.add(Problem::ZeroAmount);
  return p;
}

}  // namespace zatrax::check
