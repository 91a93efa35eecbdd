/*
 * Marks the records of a block that contain a needle, treating the block as one run of bytes. The
 * constructor works out which bytes fold to the needle's ends and at which offsets in a record it
 * may start. mark() filters places by the two end bytes, sixteen at a time with SSE2 or else one
 * by one, and checks the offset and the inner bytes only for the places left. A match running
 * across a field or record border is rejected by fits_.
 */
#include "ui/text_scan.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ui/case_fold.h"

namespace zatrax::ui {

namespace {

// The fold table read backwards. The list's length later picks the PairMask in mark(); an empty
// list makes the constructor clear anyField_.
std::vector<unsigned char> bytesFoldingTo(unsigned char c) {
  std::vector<unsigned char> out;
  const auto& fold = foldTable();
  for (int b = 0; b < 256; ++b)
    if (fold[static_cast<std::size_t>(b)] == c) out.push_back(static_cast<unsigned char>(b));
  return out;
}

#if defined(__SSE2__)
// Places i .. i+15 where the block holds one of the `N` bytes of `v` (the first of the
// needle) and, n-1 bytes further, one of `M` bytes of `w` (its last).
template <int N, int M>
struct PairMask {
  __m128i v[N], w[M];
  PairMask(const std::vector<unsigned char>& first, const std::vector<unsigned char>& last) {
    for (int k = 0; k < N; ++k) v[k] = _mm_set1_epi8(static_cast<char>(first[static_cast<std::size_t>(k)]));
    for (int k = 0; k < M; ++k) w[k] = _mm_set1_epi8(static_cast<char>(last[static_cast<std::size_t>(k)]));
  }
  // Bit k of the result stands for place p + k. The loads lie n - 1 bytes apart, so lane k tests
  // both ends of the same possible match; with a one-byte needle they coincide.
  std::uint32_t operator()(const char* p, std::size_t n) const {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
    __m128i x = _mm_cmpeq_epi8(a, v[0]);
    for (int k = 1; k < N; ++k) x = _mm_or_si128(x, _mm_cmpeq_epi8(a, v[k]));
    __m128i y = _mm_cmpeq_epi8(b, w[0]);
    for (int k = 1; k < M; ++k) y = _mm_or_si128(y, _mm_cmpeq_epi8(b, w[k]));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(x, y)));
  }
};
#endif

}  // namespace

TextScan::TextScan(std::size_t recordLength, const platform::Text& needle, const std::vector<ScannedField>& fields)
    : recordLength_(recordLength),
      perRecord_(1.0 / static_cast<double>(recordLength)),
      needle_(needle),
      first_(bytesFoldingTo(static_cast<unsigned char>(needle.front()))),
      last_(bytesFoldingTo(static_cast<unsigned char>(needle.back()))),
      fits_(recordLength, 0) {
  const auto n = static_cast<int>(needle.size());
  // A field at 5 of length 4 and a 3-byte needle allow starts 5 and 6. A field shorter than the
  // needle allows none.
  for (const auto& f : fields)
    for (int at = f.at; at + n <= f.at + f.length; ++at) {
      fits_[static_cast<std::size_t>(at)] = 1;
      anyField_ = true;
    }
  // A needle folded by foldCase always has its own byte among them.
  if (first_.empty() || last_.empty()) anyField_ = false;
}

bool TextScan::matchesAt(const char* p) const {
  const auto& fold = foldTable();
  // The caller has already matched both ends, so only the inner bytes are compared; needles of one
  // or two bytes pass at once.
  for (std::size_t j = 1; j + 1 < needle_.size(); ++j)
    if (fold[static_cast<unsigned char>(p[j])] != static_cast<unsigned char>(needle_[j])) return false;
  return true;
}

// Each place of `mask` (places from + 0 .. 15) that starts the needle inside a field
// marks its record.
void TextScan::candidates(const char* block, std::size_t from, std::uint32_t mask, std::uint8_t* hits) const {
  while (mask != 0) {
    const std::size_t place = from + static_cast<std::size_t>(std::countr_zero(mask));
    // Clears the lowest set bit: a mask of binary 1010 gives places 1 and then 3.
    mask &= mask - 1;
    // The record of the place without a division: the estimate is off by one at most.
    auto record = static_cast<std::size_t>(static_cast<double>(place) * perRecord_);
    // For 49-byte records, 49 times the rounded 1/49 falls just below 1 and truncates to 0; the
    // second branch then corrects the record to 1.
    if (record * recordLength_ > place)
      --record;
    else if ((record + 1) * recordLength_ <= place)
      ++record;
    if (hits[record] || !fits_[place - record * recordLength_]) continue;
    if (matchesAt(block + place)) hits[record] = 1;
  }
}

void TextScan::mark(const char* block, std::size_t count, std::uint8_t* hits) const {
  const std::size_t n = needle_.size();
  const std::size_t total = count * recordLength_;
  // Also keeps total - n from wrapping round, including when count is 0.
  if (!anyField_ || n > total) return;
  const std::size_t lastStart = total - n;
#if defined(__SSE2__)
  auto run = [&](const auto& pairMask) {
    for (std::size_t i = 0; i <= lastStart; i += 16) {
      std::uint32_t mask = pairMask(block + i, n);
      // Drops places past lastStart, where the needle would run out of the block. With 4 places
      // left after i, (2u << 4) - 1 is 31 and keeps bits 0 to 4.
      if (lastStart - i < 15) mask &= (2u << (lastStart - i)) - 1;
      if (mask != 0) candidates(block, i, mask, hits);
    }
  };
  // Packs both list sizes into one number, distinct for sizes below 8: 2 first bytes and 4 last
  // ones give 20.
  const std::size_t variants = first_.size() * 8 + last_.size();
  switch (variants) {
    case 1 * 8 + 1: return run(PairMask<1, 1>(first_, last_));
    case 1 * 8 + 2: return run(PairMask<1, 2>(first_, last_));
    case 2 * 8 + 1: return run(PairMask<2, 1>(first_, last_));
    case 2 * 8 + 2: return run(PairMask<2, 2>(first_, last_));
    case 2 * 8 + 4: return run(PairMask<2, 4>(first_, last_));
    case 4 * 8 + 2: return run(PairMask<4, 2>(first_, last_));
    case 4 * 8 + 4: return run(PairMask<4, 4>(first_, last_));
    case 1 * 8 + 4: return run(PairMask<1, 4>(first_, last_));
    case 4 * 8 + 1: return run(PairMask<4, 1>(first_, last_));
    default: break;
  }
#endif
  // Any other set of letters, or no vector steps: place by place.
  const auto& fold = foldTable();
  const auto first = static_cast<unsigned char>(needle_.front());
  const auto last = static_cast<unsigned char>(needle_.back());
  // Sets the same marks as the vector path; the division is reached only by places where both ends
  // match.
  for (std::size_t i = 0; i <= lastStart; ++i) {
    if (fold[static_cast<unsigned char>(block[i])] != first || fold[static_cast<unsigned char>(block[i + n - 1])] != last)
      continue;
    const std::size_t record = i / recordLength_;
    if (!hits[record] && fits_[i - record * recordLength_] && matchesAt(block + i)) hits[record] = 1;
  }
}

}  // namespace zatrax::ui
