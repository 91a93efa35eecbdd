#include "ui/number_text.h"

#include "ui/browse_rules.h"

namespace zatrax::ui {

platform::Text amountText(platform::Money m) { return groupThousands(platform::formatMoney(m)); }
platform::Text countText(std::uint64_t n) { return groupThousands(std::to_string(n)); }

}  // namespace zatrax::ui
