// Amounts as the windows and the journal show them: thousands apart, a comma before the
// kopecks; the same text as the grouping of the engine's number form.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/money.h"
#include "ui/browse_rules.h"
#include "ui/number_text.h"

namespace zatrax::ui {
namespace {

TEST(AmountText, GroupsThousandsAndPutsACommaBeforeTheKopecks) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0,00"},          {5, "0,05"},           {-5, "-0,05"},         {100, "1,00"},
      {99999, "999,99"},    {100000, "1 000,00"},  {-2550, "-25,50"},     {123456789, "1 234 567,89"},
      {100000000000, "1 000 000 000,00"},
      {std::numeric_limits<std::int64_t>::min(), "-92 233 720 368 547 758,08"}};
  for (const auto& [kop, shown] : cases) {
    const platform::Money m(kop);
    EXPECT_EQ(amountText(m), shown) << kop;
    EXPECT_EQ(amountText(m), groupThousands(platform::formatMoney(m))) << kop;
  }
}

}  // namespace
}  // namespace zatrax::ui
