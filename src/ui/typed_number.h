#pragma once
// A number as the user types it into the browse's search line or its filter form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zatrax::ui {

struct TypedNumber {
  std::int64_t scaled = 0;  ///< the value scaled by 10^decimals
  bool negative = false;
  bool mark = false;        ///< a decimal mark was typed ("12345," counts)
  std::int64_t whole = 0;   ///< the digits before the mark, as a number
};

/// Reads "12345,67", "12 345,67", "12345.67", "-12345,670": blanks anywhere (between
/// thousands), '.' or ',' as the mark, a minus in front. Decimals beyond `decimals`
/// are allowed only as zeros. nullopt for anything else, for an empty text and for more
/// than 18 digits.
std::optional<TypedNumber> parseTypedNumber(std::string_view typed, int decimals);

}  // namespace zatrax::ui
