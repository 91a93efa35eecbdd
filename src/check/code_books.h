#pragma once
// The codes of the reference books, read once for a data check, and the problems of
// one record's codes against them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "check/problem.h"
#include "ui/context.h"

namespace zatrax::check {

/// The classification codes of one record (character codes as stored).
struct RecordCodes {
  std::int64_t bill = 0;
  std::int64_t org = 0;
  std::string_view mo;
  std::string_view razdel;
  std::string_view kod;
  std::string_view podkod;
  std::int64_t statn = 0;
};

class CodeBooks {
 public:
  /// Reads SCET.DB, UCH.DB, MO.DB, RAZDEL.DB, KOD.DB, PODKOD.DB and STAT.DB of PATHDB,
  /// each opened shared once. nullopt when one cannot be opened: the user was told
  /// (USESHARED) and every table is closed.
  static std::optional<CodeBooks> read(ui::Context& ctx);

  /// The problems of the codes: a source, institution, journal, article, sub-article or
  /// expense item missing from its book, a sub-article of another article, an expense
  /// item of another sub-article, a blank or unknown КБК (only while RAZDEL.DB has
  /// codes). A blank sub-article, an expense item 0 and the closing entry's journal
  /// are allowed. Character codes are compared without their trailing blanks.
  ProblemSet problems(const RecordCodes& r) const;

  /// RAZDEL.DB holds codes, so КБК codes are checked.
  bool kbkChecked() const { return !kbk_.empty(); }

 private:
  std::unordered_set<std::int64_t> sources_;
  std::unordered_set<std::int64_t> institutions_;
  std::unordered_set<std::string> journals_;
  std::unordered_set<std::string> kbk_;
  std::unordered_set<std::string> articles_;
  /// Sub-article -> the articles it belongs to (one, unless the book repeats a code).
  std::unordered_map<std::string, std::vector<std::string>> subArticles_;
  /// Expense item -> the sub-articles it belongs to.
  std::unordered_map<std::int64_t, std::vector<std::string>> expenses_;
};

}  // namespace zatrax::check
