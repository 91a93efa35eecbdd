/*
 * Folds text with one look-up per byte in a table that is built from MUPPER on the first call and
 * shared by later ones.
 */
#include "ui/case_fold.h"

namespace zatrax::ui {

const std::array<unsigned char, 256>& foldTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
      platform::Text one = platform::MUPPER(std::string(1, static_cast<char>(c)));
      auto u = static_cast<unsigned char>(one[0]);
      // Tested after upper-casing, so a small letter raised to 0xF0 is caught too.
      if (u == 0xF0) u = 0x85;  // Ё is Е
      t[static_cast<std::size_t>(c)] = u;
    }
    return t;
  }();
  return table;
}

platform::Text foldCase(std::string_view text) {
  const auto& t = foldTable();
  platform::Text out(text);
  for (char& c : out) c = static_cast<char>(t[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace zatrax::ui
