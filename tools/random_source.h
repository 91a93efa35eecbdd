#pragma once
// A small deterministic random source (splitmix64). The generator uses its own
// instead of <random> so that one seed gives the same folder with any standard library.
#include <cstdint>

namespace zatrax::sample {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  /// Uniform in [lo, hi] (hi >= lo).
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    auto span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<std::int64_t>(next() % span);
  }
  /// True with the given chance in percent.
  bool percent(int chance) { return between(0, 99) < chance; }

 private:
  std::uint64_t state_;
};

}  // namespace zatrax::sample
