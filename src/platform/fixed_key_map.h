#pragma once
// Values kept by keys of bytes all of one length (code fields as stored): an
// open-addressing table with a word-at-a-time hash, for a look-up per record of a big
// table (the data check's verdicts, the reports' КБК condition).
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace zatrax::platform {

template <class Value>
class FixedKeyMap {
 public:
  explicit FixedKeyMap(std::size_t keyLength) : keyLength_(keyLength) { resize(1024); }

  std::size_t keyLength() const { return keyLength_; }
  /// The value kept for `key` (of the map's key length); nullptr when none is.
  const Value* find(const char* key) const {
    for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
      if (!used_[i]) return nullptr;
      if (std::memcmp(&keys_[i * keyLength_], key, keyLength_) == 0) return &verdicts_[i].value;
    }
  }
  /// Keeps the value of a key not yet kept.
  void add(const char* key, Value verdict) {
    if ((count_ + 1) * 2 > used_.size()) resize(used_.size() * 2);
    place(key, verdict);
    ++count_;
  }
  std::size_t size() const { return count_; }

 private:
  std::uint64_t hash(const char* key) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ keyLength_;
    std::size_t i = 0;
    for (; i + 8 <= keyLength_; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, key + i, 8);
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    }
    for (; i < keyLength_; ++i) h = (h ^ static_cast<unsigned char>(key[i])) * 0x100000001B3ull;
    return h ^ (h >> 32);
  }
  void place(const char* key, Value verdict) {
    std::size_t i = hash(key) & mask_;
    while (used_[i]) i = (i + 1) & mask_;
    used_[i] = 1;
    std::memcpy(&keys_[i * keyLength_], key, keyLength_);
    verdicts_[i].value = verdict;
  }
  void resize(std::size_t slots) {
    std::vector<char> keys(std::move(keys_));
    std::vector<Held> verdicts(std::move(verdicts_));
    std::vector<std::uint8_t> used(std::move(used_));
    keys_.assign(slots * keyLength_, 0);
    verdicts_.assign(slots, Held());
    used_.assign(slots, 0);
    mask_ = slots - 1;
    for (std::size_t i = 0; i < used.size(); ++i)
      if (used[i]) place(&keys[i * keyLength_], verdicts[i].value);
  }

  std::size_t keyLength_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
  std::vector<char> keys_;
  struct Held {
    Value value{};
  };  // not a std::vector<bool>
  std::vector<Held> verdicts_;
  std::vector<std::uint8_t> used_;
};

}  // namespace zatrax::platform
