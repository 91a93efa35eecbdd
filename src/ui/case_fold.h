#pragma once
// How the browse compares texts when letter case does not count: CP866 upper case,
// with "ё" read as "е".
#include <array>
#include <string_view>

#include "platform/cp866.h"

namespace zatrax::ui {

/// Each CP866 byte folded: its upper case, "Ё" as "Е".
const std::array<unsigned char, 256>& foldTable();

/// The text with every byte folded.
platform::Text foldCase(std::string_view text);

}  // namespace zatrax::ui
