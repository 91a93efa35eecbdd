#include "reports/statement_cut.h"

#include <algorithm>
#include <memory>
#include <cstdint>
#include <cstring>
#include <vector>

#include "reports/actual_report.h"
#include "platform/number_reader.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

// Where some neighbouring fields lie in a record: the bytes from the first to the end
// of the last, at most `Words` * 8, read as one key of words (bytes past them nought).
template <std::size_t Words>
struct FieldSpan {
  static constexpr std::size_t kBytes = Words * 8;
  std::size_t from = 0, length = 0;
  bool usable = false;
  bool wholeLoad = false;  // kBytes from `from` lie in the record: one load, then a mask
  std::uint64_t mask[Words];

  FieldSpan(const Layout& layout, std::size_t recordLength, std::initializer_list<int> fields) {
    std::size_t lo = SIZE_MAX, hi = 0;
    for (int i : fields) {
      const FieldDef& d = layout[static_cast<std::size_t>(i)];
      lo = std::min(lo, 1 + static_cast<std::size_t>(d.offset));
      hi = std::max(hi, 1 + static_cast<std::size_t>(d.offset + d.length));
    }
    from = lo;
    length = hi - lo;
    usable = length <= kBytes;
    wholeLoad = from + kBytes <= recordLength;
    unsigned char bytes[kBytes];
    for (std::size_t i = 0; i < kBytes; ++i) bytes[i] = i < length ? 0xFF : 0;
    std::memcpy(mask, bytes, kBytes);
  }
  void read(const char* record, std::uint64_t (&key)[Words]) const {
    if (wholeLoad) {
      std::memcpy(key, record + from, kBytes);
      for (std::size_t i = 0; i < Words; ++i) key[i] &= mask[i];
    } else {
      std::memset(key, 0, kBytes);
      std::memcpy(key, record + from, length);
    }
  }
};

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
  Decisions(const Layout& layout, std::size_t recordLength, const RecordFields& f)
      : span_(layout, recordLength, {f.razdel, f.kod, f.podkod, f.statn}) {}

  /// The record's decision; `decide()` works it out for the first record of its kind
  /// (for every record where the four fields lie far apart). The reference holds until
  /// the next call.
  template <class Decide>
  Decided& of(const char* record, Decide&& decide) {
    if (!span_.usable) return scratch_ = decide();
    Key k;
    span_.read(record, k.w);
    for (;;) {
      const std::size_t mask = slots_.size() - 1;
      for (std::size_t i = hash(k) & mask;; i = (i + 1) & mask) {
        const std::uint32_t s = slots_[i];
        if (s != kEmpty) {
          if (entries_[s].key == k) return entries_[s].decided;
          continue;
        }
        // A new kind; the slots are kept at most half full.
        if (2 * (entries_.size() + 1) > slots_.size()) break;
        slots_[i] = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(Entry{k, decide()});
        return entries_.back().decided;
      }
      grow();
    }
  }

 private:
  struct Key {
    std::uint64_t w[4];
    bool operator==(const Key& o) const {
      return ((w[0] ^ o.w[0]) | (w[1] ^ o.w[1]) | (w[2] ^ o.w[2]) | (w[3] ^ o.w[3])) == 0;
    }
  };
  struct Entry {
    Key key;
    Decided decided;
  };
  static constexpr std::uint32_t kEmpty = UINT32_MAX;

  static std::size_t hash(const Key& k) {
    const std::uint64_t* w = k.w;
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

  FieldSpan<4> span_;
  std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(256, kEmpty);
  std::vector<Entry> entries_;
  Decided scratch_;
};

// YEAR and MONTH of the last record by their bytes: the tables are kept sorted by year
// and month, so a record mostly has the previous one's and needs neither read.
class YearMonth {
 public:
  YearMonth(const Layout& layout, std::size_t recordLength, const RecordFields& f)
      : span_(layout, recordLength, {f.year, f.month}) {}
  void read(const FactRecord& r, std::int64_t& year, std::int64_t& month) {
    if (!span_.usable) {
      year = r.year();
      month = r.month();
      return;
    }
    std::uint64_t key[1];
    span_.read(r.view().data(), key);
    const std::uint64_t k = key[0];
    if (!known_ || k != key_) {
      key_ = k;
      known_ = true;
      year_ = r.year();
      month_ = r.month();
    }
    year = year_;
    month = month_;
  }

 private:
  FieldSpan<1> span_;
  bool known_ = false;
  std::uint64_t key_ = 0;
  std::int64_t year_ = 0, month_ = 0;
};

// Whether a character field begins with a text of at most eight bytes (the closing
// entry's journal in MO), by one masked word where the record allows.
class Opening {
 public:
  Opening(const Layout& layout, std::size_t recordLength, int field, std::string_view text)
      : field_(field), text_(text) {
    const FieldDef& d = layout[static_cast<std::size_t>(field)];
    from_ = 1 + static_cast<std::size_t>(d.offset);
    quick_ = from_ + 8 <= recordLength && text.size() <= 8 && text.size() <= static_cast<std::size_t>(d.length);
    unsigned char bytes[8] = {}, mask[8] = {};
    for (std::size_t i = 0; i < text.size() && i < 8; ++i) {
      bytes[i] = static_cast<unsigned char>(text[i]);
      mask[i] = 0xFF;
    }
    std::memcpy(&word_, bytes, 8);
    std::memcpy(&mask_, mask, 8);
  }
  bool in(const FactRecord& r) const {
    if (!quick_) return r.view().raw(field_).starts_with(text_);
    std::uint64_t w;
    std::memcpy(&w, r.view().data() + from_, 8);
    return (w & mask_) == word_;
  }

 private:
  std::size_t from_ = 0;
  int field_;
  std::string_view text_;
  bool quick_ = false;
  std::uint64_t word_ = 0, mask_ = 0;
};

// One pass: Selection::common, then MONTH up to the last month and the journal, as
// the statement's extracts are cut; an amount is read only where it is summed.
class StatementPass {
 public:
  StatementPass(const Table& t, const RecordFields& f, const ReportFrame& frame, bool limit, int variant,
                StatementTotals& totals, Amounts& allJournals)
      : p_(frame.period),
        sel_(frame.sel),
        limit_(limit),
        someJournals_(sel_.someJournals()),
        allSources_(sel_.allSources()),
        allInstitutions_(sel_.allInstitutions()),
        cash_(limit && variant != 1),  // variant 1 shows no cash or estimate amounts
        totals_(totals),
        allJournals_(allJournals),
        yearMonth_(t.layout(), t.recordLength(), f),
        decisions_(t.layout(), t.recordLength(), f),
        summa_(t.layout(), f.summa, 2),
        summa1_(t.layout(), f.summa1 < 0 ? f.summa : f.summa1, 2),
        summa2_(t.layout(), f.summa2 < 0 ? f.summa : f.summa2, 2),
        withSumma1_(f.summa1 >= 0),
        withSumma2_(f.summa2 >= 0),
        closing_(t.layout(), t.recordLength(), f.mo, closingJournal()) {}

  bool operator()(const FactRecord& r) {
    std::int64_t year, month;
    yearMonth_.read(r, year, month);
    if (year != p_.GDR) return false;
    if (!allSources_ && !sel_.sourcePasses(r.bill())) return false;
    if (!allInstitutions_ && !sel_.institutionPasses(r.org())) return false;
    Decided& d = decisions_.of(r.view().data(), [&] { return Decided{sel_.kbkPasses(r.razdel()), -1}; });
    if (!d.kbk) return false;
    if (!p_.toDate(month)) return false;
    const bool inPeriod = p_.inPeriod(month);
    if (limit_) {
      if (someJournals_) {
        Money s = summa(r), s1 = summa1(r), s2 = summa2(r);
        allJournals_[ApprY] += s;
        allJournals_[CashY] += s1;
        allJournals_[EstY] += s2;
        if (inPeriod) {
          allJournals_[ApprP] += s;
          allJournals_[CashP] += s1;
          allJournals_[EstP] += s2;
        }
        if (!sel_.journalChosen(r.mo())) return false;
      }
    } else {
      const bool closing = closing_.in(r);
      if (someJournals_) {
        if (!closing) {
          Money s = summa(r);
          allJournals_[ActualY] += s;
          if (inPeriod) allJournals_[ActualP] += s;
        }
        if (!sel_.journalChosen(r.mo())) return false;
      } else if (closing) {
        return false;
      }
    }
    if (d.entry < 0) d.entry = static_cast<std::int64_t>(totals_.place(keyOf(r)));
    auto& a = totals_.amountsAt(static_cast<std::size_t>(d.entry));
    Money s = summa(r);
    if (!limit_) {
      a[ActualY] += s;
      if (inPeriod) a[ActualP] += s;
      return true;
    }
    a[ApprY] += s;
    if (inPeriod) a[ApprP] += s;
    if (!cash_) return true;
    Money s1 = summa1(r), s2 = summa2(r);
    a[CashY] += s1;
    a[EstY] += s2;
    if (inPeriod) {
      a[CashP] += s1;
      a[EstP] += s2;
    }
    return true;
  }

 private:
  Money summa(const FactRecord& r) const { return Money(summa_.read(r.view())); }
  Money summa1(const FactRecord& r) const { return withSumma1_ ? Money(summa1_.read(r.view())) : Money(); }
  Money summa2(const FactRecord& r) const { return withSumma2_ ? Money(summa2_.read(r.view())) : Money(); }

  const Period& p_;
  const Selection& sel_;
  const bool limit_, someJournals_, allSources_, allInstitutions_, cash_;
  StatementTotals& totals_;
  Amounts& allJournals_;
  YearMonth yearMonth_;
  Decisions decisions_;
  NumberReader summa_, summa1_, summa2_;
  const bool withSumma1_, withSumma2_;
  const Opening closing_;
};

}  // namespace

std::optional<std::size_t> cutStatementExtract(ReportFrame& f, StatementSource source, int variant,
                                               StatementTotals& totals, Amounts& allJournals) {
  const bool limit = source == StatementSource::Limit;
  // A run's sums, held where the pass's references to them stay good when the part moves.
  struct Sums {
    StatementTotals totals;
    Amounts allJournals{};
    std::unique_ptr<StatementPass> pass;
  };
  struct Part {
    std::unique_ptr<Sums> sums;
    bool take(const FactRecord& r) { return (*sums->pass)(r); }
  };
  std::vector<Part> parts;
  auto taken = f.readInParts(limit ? "LIMIT.DB" : "FACT.DB", parts, [&](const Table& t) {
    Part part{std::make_unique<Sums>()};
    part.sums->pass = std::make_unique<StatementPass>(t, RecordFields(t), f, limit, variant, part.sums->totals,
                                                      part.sums->allJournals);
    return part;
  });
  if (!taken) return std::nullopt;
  for (const Part& part : parts) {
    totals.add(part.sums->totals);
    allJournals += part.sums->allJournals;
  }
  return taken;
}

}  // namespace zatrax::reports
