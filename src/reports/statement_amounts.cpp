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

void StatementKeys::add(const StatementRecord& r) {
  if (std::find(articles.begin(), articles.end(), r.kod) == articles.end()) articles.push_back(r.kod);
  if (std::find(subArticles.begin(), subArticles.end(), r.podkod) == subArticles.end()) subArticles.push_back(r.podkod);
  if (std::find(expenses.begin(), expenses.end(), r.statn) == expenses.end()) expenses.push_back(r.statn);
}

void StatementKeys::finish() {
  const Text blank(3, ' ');
  if (std::find(subArticles.begin(), subArticles.end(), blank) == subArticles.end()) subArticles.push_back(blank);
  if (std::find(expenses.begin(), expenses.end(), 0) == expenses.end()) expenses.push_back(0);
  std::sort(articles.begin(), articles.end());
  std::sort(subArticles.begin(), subArticles.end());
  std::sort(expenses.begin(), expenses.end());
}

int StatementKeys::subArticleIndex(const Text& podkod) const {
  auto it = std::find(subArticles.begin(), subArticles.end(), podkod);
  return it == subArticles.end() ? -1 : static_cast<int>(it - subArticles.begin());
}

int StatementKeys::expenseIndex(std::int64_t statn) const {
  auto it = std::find(expenses.begin(), expenses.end(), statn);
  return it == expenses.end() ? -1 : static_cast<int>(it - expenses.begin());
}

void ArticleMatrix::clear() { std::fill(cells_.begin(), cells_.end(), Amounts{}); }

void ArticleMatrix::add(std::size_t j, std::size_t k, Kind kind, Money m) {
  cells_[j * cols_ + k][kind] += m;
  cells_[j * cols_ + cols_ - 1][kind] += m;
  cells_[(rows_ - 1) * cols_ + cols_ - 1][kind] += m;
}

void fillArticle(ArticleMatrix& m, const StatementKeys& keys, const Text& article,
                 const std::vector<StatementRecord>& fact, const std::vector<StatementRecord>& limit,
                 const Period& period, int variant) {
  m.clear();
  auto place = [&](const StatementRecord& r, Kind year, Kind periodKind, Money amount) {
    int j = keys.subArticleIndex(r.podkod);
    int k = keys.expenseIndex(r.statn);
    if (j < 0 || k < 0) return;
    auto uj = static_cast<std::size_t>(j), uk = static_cast<std::size_t>(k);
    m.add(uj, uk, year, amount);
    if (period.inPeriod(r.month)) m.add(uj, uk, periodKind, amount);
  };
  for (const auto& r : fact)
    if (r.kod == article) place(r, ActualY, ActualP, r.summa);
  for (const auto& r : limit) {
    if (r.kod != article) continue;
    place(r, ApprY, ApprP, r.summa);
    if (variant != 1) {
      place(r, CashY, CashP, r.summa1);
      place(r, EstY, EstP, r.summa2);
    }
  }
}

}  // namespace zatrax::reports
