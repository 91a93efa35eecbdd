/*
 * Makes up expense records and the plan records beside them from the classification, and writes
 * them to tables. There are two ways through: sampleLedger builds both lists in memory and sorts
 * them for writeFact and writeLimit, while writeLargeTables sends each row straight to the table.
 * Both use classified for the codes, monthAmount and planFor for the amounts and put for the row.
 * All draws of a run come from one seeded RandomSource in turn, so adding, dropping or moving a
 * draw changes every record after it. Amounts are whole kopecks.
 */
#include "expense_records.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "classification.h"
#include "random_source.h"
#include "store/catalogue.h"
#include "table_builder.h"

using namespace zatrax::platform;

namespace zatrax::sample {
namespace {

// How large each institution is against a middle-sized one, in percent.
constexpr int kSizePercent[] = {40, 150, 120, 80, 50};

// The institution's number picks its size, so it must be 1 to 5. A line of 1000 roubles at 40
// percent gives 40000 kopecks, then 32000 to 48000 after the random 80 to 120 percent, plus up to
// 99 kopecks.
Money monthAmount(RandomSource& rnd, const SpendingLine& line, const Institution& inst) {
  std::int64_t kop = line.roubles * 100 * kSizePercent[inst.nom - 1] / 100;
  return Money(kop * rnd.between(80, 120) / 100 + rnd.between(0, 99));
}

ExpenseRecord classified(const SpendingLine& line, const Institution& inst, int bill, int year, int month) {
  const Classification& c = classification();
  ExpenseRecord r;
  r.year = year;
  r.month = month;
  r.bill = bill;
  r.org = inst.nom;
  r.mo = c.journals[static_cast<std::size_t>(line.journal - 1)];
  r.kod = c.articleOf(line.podkod);
  // Needs r.kod, so the article is set first.
  r.razdel = c.budgetCodeFor(inst, r.kod);
  r.podkod = line.podkod;
  r.statn = line.statn;
  return r;
}

// The plan beside a month's actual amount: an estimate rounded up to hundreds of
// roubles, appropriations between the two, and the cash expenditures themselves.
void planFor(RandomSource& rnd, ExpenseRecord& plan, Money actual) {
  // For an actual 123456 and draws of 110 and 50: the estimate 135801 goes up to 140000, and the
  // appropriation 123456 + 8272 = 131728 goes up to 131800. For amounts not below zero this keeps
  // summa1 <= summa <= summa2.
  std::int64_t estimate = actual.kop * rnd.between(100, 115) / 100;
  estimate = (estimate + 9999) / 10000 * 10000;
  plan.summa2 = Money(estimate);
  std::int64_t appropriated = actual.kop + (estimate - actual.kop) * rnd.between(50, 100) / 100;
  plan.summa = Money(std::min(estimate, (appropriated + 99) / 100 * 100));
  plan.summa1 = actual;
}

// Both ends of between() can be drawn, hence the - 1; the list must not be empty.
int pick(RandomSource& rnd, const std::vector<int>& from) {
  return from[static_cast<std::size_t>(rnd.between(0, static_cast<std::int64_t>(from.size()) - 1))];
}

Text padded(const Text& t, int width) { return padRight(t, static_cast<std::size_t>(width)); }

// Looks the columns up by name once per table instead of once per row. The two plan columns stay
// -1 until the caller sets them, which it must do before put() is called with plan true.
struct Fields {
  int year, month, bill, org, mo, razdel, kod, podkod, statn, summa, summa2 = -1, summa1 = -1;
  explicit Fields(const TableBuilder& b)
      : year(b.field("YEAR")), month(b.field("MONTH")), bill(b.field("BILL")), org(b.field("ORG")),
        mo(b.field("MO")), razdel(b.field("RAZDEL")), kod(b.field("KOD")), podkod(b.field("PODKOD")),
        statn(b.field("STATN")), summa(b.field("SUMMA")) {}
};

void put(TableBuilder& b, const Fields& f, const ExpenseRecord& r, bool plan) {
  b.row()
      .number(f.year, r.year)
      .number(f.month, r.month)
      .number(f.bill, r.bill)
      .number(f.org, r.org)
      .text(f.mo, r.mo)
      .text(f.razdel, r.razdel)
      .text(f.kod, r.kod)
      .text(f.podkod, r.podkod)
      .number(f.statn, r.statn)
      .number(f.summa, r.summa.kop);
  if (plan) b.number(f.summa2, r.summa2.kop).number(f.summa1, r.summa1.kop);
  b.add();
}

void write(const std::filesystem::path& table, const std::vector<ExpenseRecord>& records, bool plan) {
  TableBuilder b(table);
  Fields f(b);
  if (plan) {
    f.summa2 = b.field("SUMMA2");
    f.summa1 = b.field("SUMMA1");
  }
  for (const auto& r : records) put(b, f, r, plan);
  b.commit();
}

// Picks spending lines in proportion to how often they occur.
class LinePicker {
 public:
  LinePicker() {
    int sum = 0;
    // Running sums: chances 90, 50 and 10 give 90, 140 and 150.
    for (const auto& l : classification().lines) cumulative_.push_back(sum += l.chance);
  }
  const SpendingLine& operator()(RandomSource& rnd) const {
    auto x = static_cast<int>(rnd.between(0, cumulative_.back() - 1));
    // Takes the first sum above x: 89 gives the first line and 90 the second. A line with chance 0
    // is never picked.
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), x);
    return classification().lines[static_cast<std::size_t>(it - cumulative_.begin())];
  }

 private:
  std::vector<int> cumulative_;
};

}  // namespace

Ledger sampleLedger(std::uint64_t seed, std::chrono::year_month_day today) {
  const Classification& c = classification();
  RandomSource rnd(seed);
  Ledger out;
  int current = static_cast<int>(today.year());
  int lastMonth = static_cast<int>(static_cast<unsigned>(today.month()));
  for (int year = current - 1; year <= current; ++year) {
    for (int month = 1; month <= (year == current ? lastMonth : 12); ++month) {
      for (const auto& inst : c.institutions) {
        for (const auto& line : c.lines) {
          if (!rnd.percent(line.chance)) continue;
          ExpenseRecord r = classified(line, inst, pick(rnd, line.sources), year, month);
          Money amount = monthAmount(rnd, line, inst);
          // Large amounts go out in two payments (an advance and the rest).
          if (line.roubles >= 100000) {
            // The threshold looks at the line's typical amount, not the drawn one. The second
            // payment is the remainder, so the two add up to the amount exactly.
            ExpenseRecord first = r;
            first.summa = Money(amount.kop * rnd.between(35, 50) / 100);
            r.summa = amount - first.summa;
            out.fact.push_back(first);
          } else {
            r.summa = amount;
          }
          out.fact.push_back(r);
          // One plan record covers the whole amount even when it was paid in two parts; planFor
          // replaces the copied sum.
          ExpenseRecord plan = r;
          planFor(rnd, plan, amount);
          out.limit.push_back(plan);
        }
      }
    }
  }
  // The closing entry of the first year: balances carried as records of December.
  auto closings = rnd.between(3, 6);
  for (std::int64_t k = 0; k < closings; ++k) {
    const auto& inst = c.institutions[static_cast<std::size_t>(rnd.between(0, 4))];
    const auto& line = c.lines[static_cast<std::size_t>(rnd.between(0, static_cast<std::int64_t>(c.lines.size()) - 1))];
    // Closing entries go into December under the line's first source and get no plan record.
    ExpenseRecord r = classified(line, inst, line.sources.front(), current - 1, 12);
    r.mo = closingJournal();
    r.summa = monthAmount(rnd, line, inst);
    out.fact.push_back(r);
  }
  sortOnEntryKeys(out.fact);
  sortOnEntryKeys(out.limit);
  return out;
}

// Orders by year, month, bill and org, then the three texts, then statn. Padding gives both joined
// texts one length, which memcmp relies on, so a text must fit its width.
void sortOnEntryKeys(std::vector<ExpenseRecord>& records) {
  auto text = [](const Text& t, int width) { return padded(t, width); };
  auto less = [&](const ExpenseRecord& a, const ExpenseRecord& b) {
    auto ka = std::tie(a.year, a.month, a.bill, a.org);
    auto kb = std::tie(b.year, b.month, b.bill, b.org);
    if (ka != kb) return ka < kb;
    // Byte order of CP866 text is unsigned; std::string compares through memcmp.
    auto ta = text(a.mo, store::kMoWidth) + text(a.kod, 3) + text(a.podkod, 3);
    auto tb = text(b.mo, store::kMoWidth) + text(b.kod, 3) + text(b.podkod, 3);
    int cmp = std::memcmp(ta.data(), tb.data(), ta.size());
    if (cmp != 0) return cmp < 0;
    return a.statn < b.statn;
  };
  // Stable, so the two payments of one amount, equal in all keys, keep the advance first.
  std::stable_sort(records.begin(), records.end(), less);
}

void writeFact(const std::filesystem::path& table, const std::vector<ExpenseRecord>& records) {
  write(table, records, false);
}

void writeLimit(const std::filesystem::path& table, const std::vector<ExpenseRecord>& records) {
  write(table, records, true);
}

void writeLargeTables(const std::filesystem::path& pathDb, std::uint32_t count, std::uint64_t seed, int firstYear) {
  const Classification& c = classification();
  RandomSource rnd(seed);
  LinePicker pickLine;
  // Both tables draw from the same source one after the other, so rows of LIMIT.DB do not match
  // those of FACT.DB.
  for (bool plan : {false, true}) {
    TableBuilder b(pathDb / (plan ? "LIMIT.DB" : "FACT.DB"));
    Fields f(b);
    if (plan) {
      f.summa2 = b.field("SUMMA2");
      f.summa1 = b.field("SUMMA1");
    }
    for (std::uint64_t i = 0; i < count; ++i) {
      // Spreads the rows evenly over 24 months in date order: with 240 rows, row 120 gives m = 12,
      // January of the second year. The 64-bit i keeps i * 24 from overflowing.
      auto m = static_cast<int>(i * 24 / count);
      const auto& inst = c.institutions[static_cast<std::size_t>(rnd.between(0, 4))];
      const auto& line = pickLine(rnd);
      ExpenseRecord r = classified(line, inst, pick(rnd, line.sources), firstYear + m / 12, m % 12 + 1);
      Money amount = monthAmount(rnd, line, inst);
      if (plan) {
        planFor(rnd, r, amount);
      } else {
        r.summa = amount;
        // m == 11 is December of the first year, the month sampleLedger closes too.
        if (m == 11 && rnd.percent(1)) r.mo = closingJournal();
      }
      put(b, f, r, plan);
    }
    b.commit();
  }
}

}  // namespace zatrax::sample
