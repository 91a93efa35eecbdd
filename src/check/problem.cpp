/*
 * Holds the fixed order of the problem kinds and the text shown for each; a new kind needs an
 * entry in both.
 */
#include "check/problem.h"

using zatrax::platform::ru;

namespace zatrax::check {

// Per-kind counters are indexed by position in this array, so its order must not differ between
// filling and printing them. Raising the array's size without adding an entry would leave a zero
// element, which reads as Period and would count that kind twice.
const std::array<Problem, kProblemKinds>& allProblems() {
  static const std::array<Problem, kProblemKinds> all = {
      Problem::Period,     Problem::Source,   Problem::Institution,
      Problem::Journal,    Problem::KbkBlank, Problem::KbkUnknown,
      Problem::Article,    Problem::SubArticle, Problem::SubArticleOfOtherArticle,
      Problem::Expense,    Problem::ExpenseOfOtherSubArticle, Problem::ExpenseWithoutGroup,
      Problem::ZeroAmount};
  return all;
}

platform::Text problemText(Problem p) {
  // Without a default label, compilers can warn about a kind that has no text.
  switch (p) {
    case Problem::Period: return ru("Неверный год или месяц");
    case Problem::Source: return ru("Нет источника финансирования в справочнике");
    case Problem::Institution: return ru("Нет учреждения в справочнике");
    case Problem::Journal: return ru("Нет журнала операций в справочнике");
    case Problem::KbkBlank: return ru("Не указан КБК");
    case Problem::KbkUnknown: return ru("Нет КБК в справочнике");
    case Problem::Article: return ru("Нет статьи в справочнике");
    case Problem::SubArticle: return ru("Нет подстатьи в справочнике");
    case Problem::SubArticleOfOtherArticle: return ru("Подстатья относится к другой статье");
    case Problem::Expense: return ru("Нет расхода учреждения в справочнике");
    case Problem::ExpenseOfOtherSubArticle: return ru("Расход относится к другой подстатье");
    case Problem::ExpenseWithoutGroup: return ru("Расход без группы");
    case Problem::ZeroAmount: return ru("Нулевая сумма");
  }
  // Reached only by a value outside the listed kinds.
  return {};
}

}  // namespace zatrax::check
