/*
 * Collects the codes of a statement into sorted lists and spreads its totals over a matrix, one
 * article at a time. StatementKeys::add gathers the codes and finish completes the lists; from
 * then on a code's position in its list is its matrix index. placeByArticle groups the entries of
 * both totals by article using those positions, and fillArticle loads one group into a matrix that
 * can be reused. Amounts picks the figures that count for a variant.
 */
#include "reports/statement_amounts.h"

#include <algorithm>

namespace zatrax::reports {
namespace {

constexpr std::array<Kind, 4> kVariant1 = {ActualP, ActualY, ApprP, ApprY};

bool inVariant(Kind k, int variant) {
  return variant != 1 || std::find(kVariant1.begin(), kVariant1.end(), k) != kVariant1.end();
}

}  // namespace

bool Amounts::present(int variant) const {
  for (int k = 0; k < KindCount; ++k)
    if (inVariant(static_cast<Kind>(k), variant) && !v[static_cast<std::size_t>(k)].isZero()) return true;
  return false;
}

// In variant 1 a difference only in the Est or Cash kinds still counts as equal.
bool Amounts::sameAs(const Amounts& o, int variant) const {
  for (int k = 0; k < KindCount; ++k)
    if (inVariant(static_cast<Kind>(k), variant) && v[static_cast<std::size_t>(k)] != o.v[static_cast<std::size_t>(k)])
      return false;
  return true;
}

std::vector<Money> Amounts::columns(int variant) const {
  const Amounts& a = *this;
  if (variant == 1)
    return {a[ApprP], a[ApprY], a[ActualP], a[ActualY], a[ApprP] - a[ActualP], a[ApprY] - a[ActualY]};
  return {a[EstP],  a[EstY],  a[ApprP],  a[ApprY], a[CashP], a[CashY], a[ApprP] - a[CashP], a[ApprY] - a[CashY],
          a[ActualP], a[ActualY]};
}

namespace {

// Inserts into a sorted list; true when the value was not there yet.
template <typename T>
bool insertSorted(std::vector<T>& list, T value) {
  auto it = std::lower_bound(list.begin(), list.end(), value);
  if (it != list.end() && *it == value) return false;
  list.insert(it, value);
  return true;
}

template <typename T>
int indexIn(const std::vector<T>& list, T value) {
  auto it = std::lower_bound(list.begin(), list.end(), value);
  return it == list.end() || *it != value ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace

// The first character takes the highest bits, so numeric order is byte order. Short codes are
// padded with blanks and characters past the third are dropped: "7" gives 0x372020.
Code3 packCode(std::string_view code) {
  Code3 v = 0;
  for (std::size_t i = 0; i < 3; ++i)
    v = (v << 8) | (i < code.size() ? static_cast<unsigned char>(code[i]) : static_cast<unsigned char>(' '));
  return v;
}

Text unpackCode(Code3 code) {
  return Text{static_cast<char>((code >> 16) & 0xFF), static_cast<char>((code >> 8) & 0xFF),
              static_cast<char>(code & 0xFF)};
}

// The lists stay sorted while they grow: text codes in byte order (the packing keeps
// it), expense numbers by value.
StatementKeys::Fresh StatementKeys::add(Code3 kod, Code3 podkod, std::int64_t statn) {
  return {insertSorted(articles, kod), insertSorted(subArticles, podkod), insertSorted(expenses, statn)};
}

// Gives the blank sub-article and expense 0 a position even when no record had them. An insertion
// shifts later entries, so take indexes only afterwards.
void StatementKeys::finish() {
  insertSorted(subArticles, packCode("   "));
  insertSorted(expenses, std::int64_t{0});
}

int StatementKeys::articleIndex(Code3 kod) const { return indexIn(articles, kod); }
int StatementKeys::subArticleIndex(Code3 podkod) const { return indexIn(subArticles, podkod); }
int StatementKeys::expenseIndex(std::int64_t statn) const { return indexIn(expenses, statn); }

void ArticleMatrix::clear() { std::fill(cells_.begin(), cells_.end(), Amounts{}); }

// The row's last cell and the bottom right corner take the amount too, so j and k must stay below
// the last row and column. With 3 rows and 4 columns, j=1, k=2 changes cells 6, 7 and 11.
void ArticleMatrix::add(std::size_t j, std::size_t k, Kind kind, Money m) {
  cells_[j * cols_ + k][kind] += m;
  cells_[j * cols_ + cols_ - 1][kind] += m;
  cells_[(rows_ - 1) * cols_ + cols_ - 1][kind] += m;
}

std::vector<std::vector<PlacedAmounts>> placeByArticle(const StatementTotals& fact, const StatementTotals& limit,
                                                       const StatementKeys& keys) {
  std::vector<std::vector<PlacedAmounts>> out(keys.articles.size());
  for (const StatementTotals* t : {&fact, &limit})
    for (const auto& e : t->entries()) {
      int a = keys.articleIndex(packCode(e.key.kodText()));
      int j = keys.subArticleIndex(packCode(e.key.podkodText()));
      int k = keys.expenseIndex(e.key.statn);
      if (a < 0 || j < 0 || k < 0) continue;
      // Only the address of the amounts is kept, so both totals must outlive the result unchanged.
      out[static_cast<std::size_t>(a)].push_back({static_cast<std::size_t>(j), static_cast<std::size_t>(k), &e.amounts});
    }
  return out;
}

void fillArticle(ArticleMatrix& m, const std::vector<PlacedAmounts>& placed) {
  m.clear();
  for (const PlacedAmounts& p : placed)
    for (int kind = 0; kind < KindCount; ++kind) {
      Money v = (*p.amounts)[static_cast<std::size_t>(kind)];
      if (!v.isZero()) m.add(p.j, p.k, static_cast<Kind>(kind), v);
    }
}

}  // namespace zatrax::reports
