#pragma once
// Checks the records of one expense or plan table against the reference books.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "check/code_books.h"
#include "check/problem.h"
#include "platform/dbf_table.h"
#include "platform/fixed_key_map.h"
#include "reports/fact_record.h"

namespace zatrax::check {

class RecordChecker {
 public:
  /// Finds the fields of `table` (FACT.DB, LIMIT.DB or a table of their layout: SUMMA,
  /// and SUMMA2 and SUMMA1 when it has them), checked as `which`. Throws DbfError when
  /// a classification field or SUMMA is missing.
  RecordChecker(const CodeBooks& books, const platform::Table& table, CheckedTable which);

  /// Every problem of the record; an amount is zero when every amount field is 0.
  ProblemSet check(const platform::RecordView& r);
  /// The record's codes.
  RecordCodes codes(const platform::RecordView& r) const;
  std::int64_t year(const platform::RecordView& r) const { return r.num(f_.year); }
  std::int64_t month(const platform::RecordView& r) const { return r.num(f_.month); }

 private:
  ProblemSet codeProblems(const platform::RecordView& r);

  const CodeBooks& books_;
  CheckedTable which_;
  reports::RecordFields f_;
  // Millions of records share a few thousand combinations of codes: the verdict on
  // each combination is kept, keyed by the codes' bytes as stored.
  std::vector<std::pair<std::size_t, std::size_t>> keySpans_;  // (offset in the record, length)
  std::size_t keyLength_ = 0;
  std::string key_;
  platform::FixedKeyMap<ProblemSet> verdicts_{0};
  platform::NumberReader yearReader_, monthReader_;
};

}  // namespace zatrax::check
