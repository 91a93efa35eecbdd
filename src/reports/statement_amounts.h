#pragma once
// The statement's amounts: the eight amount kinds, the key lists of the extracts and
// the per-article matrices.
#include <array>
#include <string_view>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/money.h"
#include "reports/code_totals.h"
#include "reports/report_frame.h"

namespace zatrax::reports {

/// The eight amount kinds of the statement.
enum Kind { ActualP, ActualY, ApprP, ApprY, CashP, CashY, EstP, EstY, KindCount };

/// One value per kind.
struct Amounts {
  std::array<Money, KindCount> v{};
  Money& operator[](Kind k) { return v[k]; }
  Money operator[](Kind k) const { return v[k]; }
  Amounts& operator+=(const Amounts& o) {
    for (int k = 0; k < KindCount; ++k) v[static_cast<std::size_t>(k)] += o.v[static_cast<std::size_t>(k)];
    return *this;
  }
  /// Some kind of the variant is not zero (variant 1: actual and appropriations only).
  bool present(int variant) const;
  /// Every kind of the variant equals the other's.
  bool sameAs(const Amounts& o, int variant) const;
  /// The values of the numbered columns 2.. of the variant, remainders reckoned here.
  std::vector<Money> columns(int variant) const;
};

/// A three-character code packed into a number whose order is the text's byte order.
using Code3 = std::uint32_t;
Code3 packCode(std::string_view code);
Text unpackCode(Code3 code);

/// The sorted key lists: articles and sub-articles as text (the blank sub-article
/// first), expenses as numbers (0 included).
struct StatementKeys {
  std::vector<Code3> articles;
  std::vector<Code3> subArticles;
  std::vector<std::int64_t> expenses;
  /// Gathers the record's keys; true for each of article, sub-article and expense that
  /// is met for the first time.
  struct Fresh {
    bool article, subArticle, expense;
  };
  Fresh add(Code3 kod, Code3 podkod, std::int64_t statn);
  /// Adds the blank sub-article and expense 0 and sorts the lists.
  void finish();
  /// Positions in the sorted lists (after finish()), -1 when absent.
  int articleIndex(Code3 kod) const;
  int subArticleIndex(Code3 podkod) const;
  int expenseIndex(std::int64_t statn) const;
};

/// One article's matrix: (sub-articles + 1) rows by (expenses + 1) columns of Amounts;
/// the last column holds a sub-article's totals, cell [last][last] the article's.
class ArticleMatrix {
 public:
  ArticleMatrix(std::size_t subArticles, std::size_t expenses)
      : rows_(subArticles + 1), cols_(expenses + 1), cells_(rows_ * cols_) {}
  void clear();
  /// Adds to cell [j][k], its row total [j][last] and the article total [last][last].
  void add(std::size_t j, std::size_t k, Kind kind, Money m);
  const Amounts& cell(std::size_t j, std::size_t k) const { return cells_[j * cols_ + k]; }
  const Amounts& rowTotal(std::size_t j) const { return cell(j, cols_ - 1); }
  const Amounts& total() const { return cell(rows_ - 1, cols_ - 1); }
  std::size_t rows() const { return rows_; }
  std::size_t cols() const { return cols_; }

 private:
  std::size_t rows_, cols_;
  std::vector<Amounts> cells_;
};

/// An extract's amounts summed per article, sub-article and expense as it is cut, keys
/// in the order first met: the body and the checks need no more than that, so the
/// extract's records are neither kept nor read back.
using StatementTotals = CodeTotals<KindCount>;

/// The totals of both extracts by article position: each with its sub-article (j) and
/// expense (k) positions in the sorted key lists.
struct PlacedAmounts {
  std::size_t j, k;
  const StatementTotals::Amounts* amounts;
};
std::vector<std::vector<PlacedAmounts>> placeByArticle(const StatementTotals& fact, const StatementTotals& limit,
                                                       const StatementKeys& keys);

/// Fills the matrix for one article from its placed totals.
void fillArticle(ArticleMatrix& m, const std::vector<PlacedAmounts>& placed);

}  // namespace zatrax::reports
