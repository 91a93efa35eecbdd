#pragma once
// The amounts of an extract summed per classification key in one pass, instead of one
// pass over the extract per article: the printed text is the same, the time is not.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/money.h"

namespace zatrax::reports {

/// An article, sub-article and expense, plus a tag the report may use (a journal).
struct CodeKey {
  std::array<char, 3> kod{' ', ' ', ' '};
  std::array<char, 3> podkod{' ', ' ', ' '};
  std::int64_t statn = 0;
  int tag = 0;

  static std::array<char, 3> code(std::string_view s) {
    std::array<char, 3> a{' ', ' ', ' '};
    std::memcpy(a.data(), s.data(), std::min<std::size_t>(3, s.size()));
    return a;
  }
  std::string_view kodText() const { return {kod.data(), 3}; }
  std::string_view podkodText() const { return {podkod.data(), 3}; }
  friend bool operator==(const CodeKey& a, const CodeKey& b) {
    // The six code bytes as one word: a look-up is made for every record, and the
    // arrays' own comparison calls memcmp twice.
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, a.kod.data(), 3);
    std::memcpy(reinterpret_cast<char*>(&x) + 3, a.podkod.data(), 3);
    std::memcpy(&y, b.kod.data(), 3);
    std::memcpy(reinterpret_cast<char*>(&y) + 3, b.podkod.data(), 3);
    return x == y && a.statn == b.statn && a.tag == b.tag;
  }
};

struct CodeKeyHash {
  std::size_t operator()(const CodeKey& k) const {
    // The six code bytes in one word with the expense and the tag, then mixed so that
    // every input bit reaches the low bits the table uses.
    std::uint64_t h = 0;
    std::memcpy(&h, k.kod.data(), 3);
    std::memcpy(reinterpret_cast<char*>(&h) + 3, k.podkod.data(), 3);
    h += static_cast<std::uint64_t>(k.statn) * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(k.tag) * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
};

/// N amounts per key; keys are kept in the order they were first met, so that the
/// first key failing a check names the first record that fails it.
template <std::size_t N>
class CodeTotals {
 public:
  using Amounts = std::array<platform::Money, N>;
  struct Entry {
    CodeKey key;
    Amounts amounts{};
  };

  /// The key's amounts, the key added (with zeros) when new.
  Amounts& at(const CodeKey& key) { return entries_[place(key)].amounts; }

  /// The key's position among the entries, the key added (with zeros) when new. A
  /// position stays valid while keys are added.
  std::size_t place(const CodeKey& key) {
    // Records of one key often follow one another in a sorted table.
    if (last_ < entries_.size() && entries_[last_].key == key) return last_;
    // Open addressing over positions in entries_, at most half full: a report meets
    // a few hundred keys, and every record of the table asks for one.
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = CodeKeyHash{}(key) & mask;; i = (i + 1) & mask) {
      std::uint32_t s = slots_[i];
      if (s == kEmpty) {
        slots_[i] = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(Entry{key, {}});
        last_ = entries_.size() - 1;
        return last_;
      }
      if (entries_[s].key == key) {
        last_ = s;
        return last_;
      }
    }
  }
  /// The amounts at a position place() gave.
  Amounts& amountsAt(std::size_t position) { return entries_[position].amounts; }

  /// Adds another's amounts, its keys not yet here added in its order: the totals of
  /// the runs of one pass, added in the table's order, are that pass's totals.
  void add(const CodeTotals& other) {
    for (const Entry& e : other.entries_) {
      Amounts& a = at(e.key);
      for (std::size_t i = 0; i < N; ++i) a[i] += e.amounts[i];
    }
  }

  /// Keys in the order first met.
  const std::vector<Entry>& entries() const { return entries_; }

  /// The entries sorted by article and sub-article as text, expense as number, tag.
  std::vector<Entry> sorted() const {
    std::vector<Entry> s = entries_;
    std::sort(s.begin(), s.end(), [](const Entry& a, const Entry& b) {
      int c = std::memcmp(a.key.kod.data(), b.key.kod.data(), 3);
      if (c != 0) return c < 0;
      c = std::memcmp(a.key.podkod.data(), b.key.podkod.data(), 3);
      if (c != 0) return c < 0;
      if (a.key.statn != b.key.statn) return a.key.statn < b.key.statn;
      return a.key.tag < b.key.tag;
    });
    return s;
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  void grow() {
    slots_.assign(slots_.size() * 2, kEmpty);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
      std::size_t i = CodeKeyHash{}(entries_[e].key) & mask;
      while (slots_[i] != kEmpty) i = (i + 1) & mask;
      slots_[i] = static_cast<std::uint32_t>(e);
    }
  }
  std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(64, kEmpty);
  std::vector<Entry> entries_;
  std::size_t last_ = static_cast<std::size_t>(-1);
};

}  // namespace zatrax::reports
