#pragma once
// A numeric field read exactly as RecordView::scaled reads it, faster for the form the
// engine writes: blanks, an optional minus, digits and, with decimals, a point and the
// decimals, right-aligned. That form is checked and read in a few vector steps over
// the 16 bytes that end with the field, where a loop over its characters would take a
// wrong branch or two per field. Any other text goes the usual way.
//
// A short whole-number field (a code, a year, a month) takes few values: its value is
// kept by the field's bytes, so most records meet one table lookup instead of the
// reading. The kept values make a reader's reads change it: one reader serves one
// thread.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dbf_table.h"

namespace zatrax::platform {

class NumberReader {
 public:
  /// Field `field` of a table with this layout, read scaled by 10^scale; a field of -1
  /// (one the table lacks) must not be read.
  NumberReader(const platform::Layout& layout, int field, int scale);

  std::int64_t read(const platform::RecordView& r) const {
    if (known_) return readKnown(r);
    std::int64_t v;
    if (amount_ && readAmount(r.data() + amountEnd_, v)) return v;
    return readField(r);
  }
#if defined(__SSE2__)
  /// The field can be read the quick way (when in the engine's form).
  bool quick() const { return fast_; }
#endif

 private:
  std::int64_t readField(const platform::RecordView& r) const {
#if defined(__SSE2__)
    std::int64_t v;
    if (fast_ && readStoredForm(r.data() + window_, v)) return v;
#endif
    return r.scaled(field_, scale_);
  }

  // An amount of up to eight whole digits, the usual one, in a few word steps: `end` is
  // past the field, whose bytes before the last eleven are blanks. The eight places
  // before the point hold blanks, then perhaps a minus, then at least one digit; the
  // point and two digits end it. Anything else: false, and it is read the other ways.
  bool readAmount(const char* end, std::int64_t& out) const {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    std::uint64_t whole, tail, before;
    std::memcpy(&whole, end - 11, 8);
    std::memcpy(&tail, end - 8, 8);  // its last three bytes: the point and the decimals
    std::memcpy(&before, end - 19, 8);
    if (((before ^ (kOnes * ' ')) & blanksBefore_) != 0) return false;
    // The point and two digits: a 0 byte, then two of 0 to 9, once the bytes are
    // taken from ".00".
    const std::uint64_t last = (tail >> 40) ^ 0x30302E;
    if (((((last & 0x7F7F00) + 0x767600) | last) & 0x8080FF) != 0) return false;
    const std::uint64_t decimals = last >> 8;
    // High bit of each byte of `whole` that is no digit; those must come first.
    const std::uint64_t x = whole ^ (kOnes * '0');
    const std::uint64_t notDigit = ((((x & (kOnes * 0x7F)) + kOnes * 0x76) | x) & (kOnes * 0x80)) >> 7;
    const std::uint64_t lead = notDigit * 0xFF;  // 0xFF in each such byte
    if ((lead & (lead + 1)) != 0 || lead == ~std::uint64_t{0}) return false;
    bool negative = false;
    if (((whole ^ (kOnes * ' ')) & lead) != 0) {
      // Not all blanks: the last of them must be a minus, the rest blanks.
      const std::uint64_t rest = lead >> 8;
      const unsigned minusAt = static_cast<unsigned>(std::popcount(notDigit)) * 8 - 8;
      if (((whole >> minusAt) & 0xFF) != '-' || ((whole ^ (kOnes * ' ')) & rest) != 0) return false;
      negative = true;
    }
    std::uint64_t d = x & ~lead;  // the digits' values, 0 in the leading places
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFULL;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFULL;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFULL;
    const auto v = static_cast<std::int64_t>(d * 100 + (decimals & 0xFF) * 10 + (decimals >> 8));
    out = negative ? -v : v;
    return true;
  }

  // The 8 bytes ending with the field, those before it masked off, pick a slot; a slot
  // never filled holds a 1 in the masked-off lowest byte, which no field's bytes match.
  std::int64_t readKnown(const platform::RecordView& r) const {
    std::uint64_t bytes;
    std::memcpy(&bytes, r.data() + knownAt_, sizeof bytes);
    bytes &= knownMask_;
    Known& k = known_[(bytes * 0x9E3779B97F4A7C15ULL) >> 56];
    if (k.bytes == bytes) return k.value;
    k = {bytes, readField(r)};
    return k.value;
  }

  struct Known {
    std::uint64_t bytes = 1;
    std::int64_t value = 0;
  };
  std::unique_ptr<Known[]> known_;  // 256 slots, or none
  std::ptrdiff_t knownAt_ = 0;        // the 8 bytes ending with the field, from the record's first byte
  std::uint64_t knownMask_ = 0;
  bool amount_ = false;            // read by readAmount first
  std::ptrdiff_t amountEnd_ = 0;   // past the field, from the record's first byte
  std::uint64_t blanksBefore_ = 0; // the field's bytes before its last eleven, in the 8 before those

#if defined(__SSE2__)
  // `window`: the 16 bytes ending with the field. False when the field is not in the
  // engine's form (or is empty of it): the caller reads it the usual way.
  bool readStoredForm(const char* window, std::int64_t& out) const {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
    const __m128i isDigit =
        _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1))),
                      inField_);
    const unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
    if (scale_ > 0 && ((digits & decimals_) != decimals_ || window[point_] != '.')) return false;
    // The whole part: one run of digits up to its end, before it blanks (the bytes
    // before the field count as such), the last of them possibly a minus.
    const unsigned whole = digits & wholePart_;
    const unsigned first = whole != 0 ? static_cast<unsigned>(__builtin_ctz(whole)) : wholeEnd_;
    if (whole != (wholePart_ & ~((1u << first) - 1))) return false;
    const unsigned blanks =
        (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')))) | outside_) & 0xFFFFu;
    const unsigned before = (1u << first) - 1;
    bool negative = false;
    if ((blanks & before) != before) {
      const unsigned minus =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('-')), inField_)));
      if (first == 0 || ((minus >> (first - 1)) & 1u) == 0 || (blanks & (before >> 1)) != (before >> 1)) return false;
      negative = true;
    }
    const __m128i d = _mm_and_si128(_mm_sub_epi8(x, _mm_set1_epi8('0')), isDigit);
    std::int64_t v;
    if (scale_ == 0) {
      v = number(d);
    } else {
      // The whole part moved up to the window's end (the point and the decimals fall
      // off), the two decimals taken from the last two places.
      const auto decimals = static_cast<unsigned>(_mm_extract_epi16(d, 7));
      v = number(_mm_slli_si128(d, 3)) * 100 + static_cast<std::int64_t>((decimals & 0xFFu) * 10 + (decimals >> 8));
    }
    out = negative ? -v : v;
    return true;
  }

  // Sixteen digits (0 to 9 each, most significant first) as one number: pairs, then
  // fours, then eights.
  static std::int64_t number(__m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_set1_epi32(0x0001000A);
    const __m128i pairs =
        _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(d, zero), tens), _mm_madd_epi16(_mm_unpackhi_epi8(d, zero), tens));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
    const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
    const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
    return static_cast<std::int64_t>(high) * 100000000 + low;
  }

  bool fast_ = false;
  std::ptrdiff_t window_ = 0;  // from the record's first byte
  int point_ = 0;              // the point's place in the window
  unsigned wholeEnd_ = 16;     // the whole part ends before this place
  unsigned wholePart_ = 0;     // places of the whole part, the bytes before the field included
  unsigned decimals_ = 0;      // places of the decimals
  unsigned outside_ = 0;       // places before the field
  __m128i inField_{};
#endif
  int field_;
  int scale_;
};

}  // namespace zatrax::platform
