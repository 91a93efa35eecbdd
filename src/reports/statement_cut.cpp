#include "reports/statement_cut.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "reports/actual_report.h"

namespace fs = std::filesystem;

namespace zatrax::reports {
namespace {

// What a record's classification decides, worked out on the first record that has
// it: whether its КБК is among the chosen, and its position among the totals once a
// record of it is extracted.
struct Decided {
  bool kbk = false;
  std::int64_t entry = -1;
};

// Decisions by the bytes of RAZDEL, KOD, PODKOD and STATN as stored. A table holds a
// few thousand such classifications while a million records ask, and comparing the
// 17-character КБК with every chosen code and hashing the parsed key for each record
// cost more than reading it. The bytes decide everything the decision holds, so a
// record finds what the first one of its kind worked out.
class Decisions {
 public:
  /// Where the four fields lie, from any record of the table.
  void locate(const FactRecord& r) {
    const char* base = r.view().data();
    const RecordFields& f = r.fields();
    std::ptrdiff_t lo = PTRDIFF_MAX, hi = 0;
    for (int field : {f.razdel, f.kod, f.podkod, f.statn}) {
      std::string_view raw = r.view().raw(field);
      lo = std::min(lo, raw.data() - base);
      hi = std::max(hi, raw.data() + raw.size() - base);
    }
    from_ = static_cast<std::size_t>(lo);
    length_ = static_cast<std::size_t>(hi - lo);
    // In the program's tables the fields lie side by side; where a foreign layout puts
    // them far apart, every record is decided afresh.
    memo_ = length_ <= sizeof(Key);
    located_ = true;
  }
  bool located() const { return located_; }

  /// The record's decision; `decide()` works it out for the first record of its kind.
  /// The reference holds until the next call.
  template <class Decide>
  Decided& of(const char* record, Decide&& decide) {
    if (!memo_) return scratch_ = decide();
    Key k{};
    std::memcpy(k.bytes, record + from_, length_);
    // Records of one kind often follow one another.
    if (last_ < entries_.size() && entries_[last_].key == k) return entries_[last_].decided;
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(k) & mask;; i = (i + 1) & mask) {
      std::uint32_t s = slots_[i];
      if (s == kEmpty) {
        slots_[i] = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(Entry{k, decide()});
        last_ = entries_.size() - 1;
        return entries_.back().decided;
      }
      if (entries_[s].key == k) {
        last_ = s;
        return entries_[s].decided;
      }
    }
  }

 private:
  struct Key {
    alignas(8) char bytes[32];
    bool operator==(const Key& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
  };
  struct Entry {
    Key key;
    Decided decided;
  };
  static constexpr std::uint32_t kEmpty = UINT32_MAX;

  static std::size_t hash(const Key& k) {
    std::uint64_t w[4];
    std::memcpy(w, k.bytes, sizeof w);
    std::uint64_t h = w[0] * 0x9E3779B97F4A7C15ULL ^ w[1] * 0xC2B2AE3D27D4EB4FULL ^ w[2] * 0x165667B19E3779F9ULL ^
                      w[3] * 0x27D4EB2F165667C5ULL;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
  void grow() {
    slots_.assign(slots_.size() * 2, kEmpty);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
      std::size_t i = hash(entries_[e].key) & mask;
      while (slots_[i] != kEmpty) i = (i + 1) & mask;
      slots_[i] = static_cast<std::uint32_t>(e);
    }
  }

  bool located_ = false;
  bool memo_ = false;
  std::size_t from_ = 0, length_ = 0;
  std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(256, kEmpty);
  std::vector<Entry> entries_;
  std::size_t last_ = static_cast<std::size_t>(-1);
  Decided scratch_;
};

}  // namespace

std::optional<std::size_t> cutStatementExtract(ReportFrame& f, StatementSource source, const fs::path& target,
                                               int variant, StatementTotals& totals, Amounts& allJournals) {
  const Period& p = f.period;
  const Selection& sel = f.sel;
  const bool limit = source == StatementSource::Limit;
  const bool someJournals = sel.someJournals();
  const bool cash = limit && variant != 1;  // variant 1 shows no cash or estimate amounts
  Decisions decisions;
  // The conditions are Selection::common, then MONTH up to the last month and the
  // journal; an amount is read only when it is summed.
  auto take = [&](const FactRecord& r) {
    if (r.year() != p.GDR) return false;
    if (!sel.allSources() && !sel.sourcePasses(r.bill())) return false;
    if (!sel.allInstitutions() && !sel.institutionPasses(r.org())) return false;
    if (!decisions.located()) decisions.locate(r);
    Decided& d = decisions.of(r.view().data(), [&] { return Decided{sel.kbkPasses(r.razdel()), -1}; });
    if (!d.kbk) return false;
    const std::int64_t month = r.month();
    if (!p.toDate(month)) return false;
    const bool inPeriod = p.inPeriod(month);
    if (limit) {
      if (someJournals) {
        Money s = r.summa(), s1 = r.summa1(), s2 = r.summa2();
        allJournals[ApprY] += s;
        allJournals[CashY] += s1;
        allJournals[EstY] += s2;
        if (inPeriod) {
          allJournals[ApprP] += s;
          allJournals[CashP] += s1;
          allJournals[EstP] += s2;
        }
        if (!sel.journalChosen(r.mo())) return false;
      }
    } else {
      const bool closing = r.closingEntry();
      if (someJournals) {
        if (!closing) {
          Money s = r.summa();
          allJournals[ActualY] += s;
          if (inPeriod) allJournals[ActualP] += s;
        }
        if (!sel.journalChosen(r.mo())) return false;
      } else if (closing) {
        return false;
      }
    }
    if (d.entry < 0) d.entry = static_cast<std::int64_t>(totals.place(keyOf(r)));
    auto& a = totals.amountsAt(static_cast<std::size_t>(d.entry));
    Money s = r.summa();
    if (!limit) {
      a[ActualY] += s;
      if (inPeriod) a[ActualP] += s;
      return true;
    }
    a[ApprY] += s;
    if (inPeriod) a[ApprP] += s;
    if (!cash) return true;
    Money s1 = r.summa1(), s2 = r.summa2();
    a[CashY] += s1;
    a[EstY] += s2;
    if (inPeriod) {
      a[CashP] += s1;
      a[EstP] += s2;
    }
    return true;
  };
  return f.cutExtractWith(limit ? "LIMIT.DB" : "FACT.DB", target, take);
}

}  // namespace zatrax::reports
