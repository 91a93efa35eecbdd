#pragma once
// Numbers as the program's own windows and messages write them, one form for all: the
// filter's status line's "11 813 800,00", counts "1 000 000". The reports and the entry
// grid keep the forms of their own.
#include <cstdint>
#include <string>

#include "platform/cp866.h"
#include "platform/money.h"

namespace zatrax::ui {

/// "11 813 800,00", "-12,50".
platform::Text amountText(platform::Money m);
/// "1 000 000".
platform::Text countText(std::uint64_t n);

}  // namespace zatrax::ui
