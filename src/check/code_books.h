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

#include "check/check_result.h"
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
  /// Reads SCET.DB, UCH.DB, MO.DB, RAZDEL.DB, KOD.DB, PODKOD.DB, GRUP.DB and STAT.DB of
  /// PATHDB, each opened shared once. nullopt when one cannot be opened: the user was told
  /// (USESHARED) and every table is closed.
  static std::optional<CodeBooks> read(ui::Context& ctx);

  /// The problems of the codes: a source, institution, journal, article, sub-article or
  /// expense item missing from its book, a sub-article of another article, an expense
  /// item of another sub-article, a blank or unknown КБК (only while RAZDEL.DB has
  /// codes). A blank sub-article, an expense item 0 and the closing entry's journal
  /// are allowed. Character codes are compared without their trailing blanks.
  /// In FACT.DB, while GRUP.DB has groups, an expense item that STAT.DB lists under the
  /// record's sub-article with no group of GRUP.DB is "without group": the report by
  /// groups leaves such records out. Item 0 is allowed here too, as the entry allows it.
  ProblemSet problems(const RecordCodes& r, CheckedTable table) const;

  /// The numbers of UCH.DB and SCET.DB that more than one record has, one line each
  /// naming the book, the number and the records' names.
  const std::vector<platform::Text>& duplicateNumbers() const { return duplicates_; }

  /// RAZDEL.DB holds codes, so КБК codes are checked.
  bool kbkChecked() const { return !kbk_.empty(); }
  /// GRUP.DB holds groups, so the groups of FACT.DB's expense items are checked.
  bool groupsChecked() const { return !groups_.empty(); }

 private:
  std::unordered_set<std::int64_t> sources_;
  std::unordered_set<std::int64_t> institutions_;
  std::unordered_set<std::string> journals_;
  std::unordered_set<std::string> kbk_;
  std::unordered_set<std::string> articles_;
  /// Sub-article -> the articles it belongs to (one, unless the book repeats a code).
  std::unordered_map<std::string, std::vector<std::string>> subArticles_;
  /// Where STAT.DB lists an expense item: its sub-article and group number.
  struct ExpensePlace {
    std::string podkod;
    std::int64_t group = 0;
  };
  bool inGroup(std::int64_t statn, std::string_view podkod) const;

  std::unordered_set<std::int64_t> groups_;
  std::vector<platform::Text> duplicates_;
  /// Expense item -> every place STAT.DB lists it (one, unless the book repeats a number).
  std::unordered_map<std::int64_t, std::vector<ExpensePlace>> expenses_;
};

}  // namespace zatrax::check
