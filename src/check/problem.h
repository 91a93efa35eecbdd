#pragma once
// The kinds of problem the data check finds in a record of FACT.DB or LIMIT.DB,
// each with its own text, and a record's set of them.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/cp866.h"

namespace zatrax::check {

/// In the order the report lists them.
enum class Problem : std::uint8_t {
  Period,                    ///< year 0 or a month outside 1-12
  Source,                    ///< BILL not in SCET.DB
  Institution,               ///< ORG not in UCH.DB
  Journal,                   ///< MO not in MO.DB (the closing entry is fine)
  KbkBlank,                  ///< blank RAZDEL while RAZDEL.DB has codes
  KbkUnknown,                ///< RAZDEL not in RAZDEL.DB
  Article,                   ///< KOD not in KOD.DB
  SubArticle,                ///< PODKOD not in PODKOD.DB
  SubArticleOfOtherArticle,  ///< PODKOD belongs to another article
  Expense,                   ///< STATN not in STAT.DB
  ExpenseOfOtherSubArticle,  ///< STATN belongs to another sub-article
  ExpenseWithoutGroup,       ///< FACT.DB: STATN has no group of GRUP.DB under PODKOD
  ZeroAmount,                ///< the amount (every amount of a plan record) is 0
};

constexpr std::size_t kProblemKinds = 13;

/// Every kind, in order.
const std::array<Problem, kProblemKinds>& allProblems();

/// The kind's text as the report and the list show it (CP866).
platform::Text problemText(Problem p);

/// The problems of one record, one bit per kind.
class ProblemSet {
 public:
  void add(Problem p) { bits_ = static_cast<std::uint16_t>(bits_ | bit(p)); }
  bool has(Problem p) const { return (bits_ & bit(p)) != 0; }
  bool empty() const { return bits_ == 0; }
  ProblemSet& operator|=(ProblemSet o) {
    bits_ = static_cast<std::uint16_t>(bits_ | o.bits_);
    return *this;
  }
  friend bool operator==(ProblemSet, ProblemSet) = default;

 private:
  static std::uint16_t bit(Problem p) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(p)); }
  std::uint16_t bits_ = 0;
};

}  // namespace zatrax::check
