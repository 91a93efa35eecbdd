#pragma once
// The amounts of an extract summed per classification key in one pass, instead of one
// pass over the extract per article: the printed text is the same, the time is not.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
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
  friend bool operator==(const CodeKey&, const CodeKey&) = default;
};

struct CodeKeyHash {
  std::size_t operator()(const CodeKey& k) const {
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ULL; };
    for (char c : k.kod) mix(static_cast<unsigned char>(c));
    for (char c : k.podkod) mix(static_cast<unsigned char>(c));
    mix(static_cast<std::uint64_t>(k.statn));
    mix(static_cast<std::uint64_t>(k.tag));
    return static_cast<std::size_t>(h ^ (h >> 29));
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
  Amounts& at(const CodeKey& key) {
    // Records of one key often follow one another in a sorted table.
    if (last_ < entries_.size() && entries_[last_].key == key) return entries_[last_].amounts;
    auto [it, added] = index_.try_emplace(key, entries_.size());
    if (added) entries_.push_back(Entry{key, {}});
    last_ = it->second;
    return entries_[last_].amounts;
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
  std::unordered_map<CodeKey, std::size_t, CodeKeyHash> index_;
  std::vector<Entry> entries_;
  std::size_t last_ = static_cast<std::size_t>(-1);
};

}  // namespace zatrax::reports
