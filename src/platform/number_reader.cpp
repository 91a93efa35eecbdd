#include "platform/number_reader.h"

namespace zatrax::platform {

NumberReader::NumberReader(const platform::Layout& layout, int field, int scale) : field_(field), scale_(scale) {
  if (field < 0) return;
  const platform::FieldDef& f = layout[static_cast<std::size_t>(field)];
  const int end = 1 + f.offset + f.length;  // past the field, from the record's first byte
  if constexpr (std::endian::native == std::endian::little) {
    if (scale == 0 && f.decimals == 0 && f.length <= 7 && end >= 8) {
      known_ = std::make_unique<Known[]>(256);
      knownAt_ = end - 8;
      knownMask_ = ~std::uint64_t{0} << (8 * (8 - f.length));
    }
    // An amount field of 11 to 19 places with 19 bytes of the record up to its end.
    if (scale == 2 && f.decimals == 2 && f.length >= 11 && f.length <= 19 && end >= 19) {
      amount_ = true;
      amountEnd_ = end;
      const int extra = f.length - 11;
      blanksBefore_ = extra == 0 ? 0 : ~std::uint64_t{0} << (8 * (8 - extra));
    }
  }
#if defined(__SSE2__)
  // The vector steps know the forms without decimals and with two; the field and the
  // 15 bytes before its last one must lie in the record.
  fast_ = f.decimals == scale && (scale == 0 || scale == 2) && f.length >= scale + 1 && f.length <= 16 && end >= 16;
  if (!fast_) return;
  window_ = end - 16;
  const unsigned fieldStart = 16u - static_cast<unsigned>(f.length);
  outside_ = (1u << fieldStart) - 1;
  wholeEnd_ = scale == 0 ? 16u : 13u;
  point_ = 13;
  decimals_ = scale == 0 ? 0u : 0xC000u;
  wholePart_ = (1u << wholeEnd_) - 1;
  alignas(16) char mask[16];
  for (unsigned i = 0; i < 16; ++i) mask[i] = i >= fieldStart ? static_cast<char>(0xFF) : 0;
  inField_ = _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
#endif
}

}  // namespace zatrax::platform
