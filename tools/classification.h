#pragma once
// The classification the sample folder is filled with: a small education department
// of a district (five institutions) under the Russian budget classification. Texts are
// CP866, as the tables store them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace zatrax::sample {

struct Article {  // KOD.DB
  platform::Text kod;
  platform::Text name;
};

struct SubArticle {  // PODKOD.DB
  platform::Text podkod;
  platform::Text name;
  platform::Text kod;
};

struct Source {  // SCET.DB
  int number;
  platform::Text name;
  int kodvid;
};

struct Institution {  // UCH.DB
  int nom;
  platform::Text name;
  int kind;  ///< index into the kinds of institution (КБК section and target article)
};

struct ExpenseGroup {  // GRUP.DB
  int number;
  platform::Text name;
};

struct ExpenseItem {  // STAT.DB
  int statn;
  platform::Text name;
  platform::Text podkod;
  int grup;
};

struct BudgetCode {  // RAZDEL.DB
  platform::Text kod;  ///< 17 digits
  platform::Text name;
};

/// What an institution spends on regularly: one line of its monthly expenses.
struct SpendingLine {
  platform::Text podkod;
  int statn;                 ///< 0: the sub-article has no expense items
  int journal;               ///< 1..8, the journal of operations it goes through
  std::vector<int> sources;  ///< the sources it may be paid from
  std::int64_t roubles;      ///< a typical monthly amount for a middle-sized institution
  int chance;                ///< percent of months in which it occurs
};

struct Classification {
  std::vector<Article> articles;         ///< sorted by code
  std::vector<SubArticle> subArticles;   ///< sorted by code
  std::vector<Source> sources;           ///< numbers 1, 2, 3
  std::vector<Institution> institutions; ///< numbers 1..5 in record order
  std::vector<platform::Text> journals;  ///< "ЖО 1" .. "ЖО 8"
  std::vector<ExpenseGroup> groups;
  std::vector<ExpenseItem> items;        ///< sorted by number
  std::vector<BudgetCode> budgetCodes;   ///< sorted by code
  std::vector<SpendingLine> lines;

  /// The article a sub-article belongs to.
  const platform::Text& articleOf(const platform::Text& podkod) const;
  /// The КБК of an institution's spending under an article.
  const platform::Text& budgetCodeFor(const Institution& inst, const platform::Text& kod) const;
};

/// The one classification of every generated folder.
const Classification& classification();

/// The journal code of the closing entry.
platform::Text closingJournal();

}  // namespace zatrax::sample
