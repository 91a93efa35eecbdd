#include "platform/date_text.h"

#include <cstdio>
#include <string>

namespace zatrax::platform {

std::optional<std::chrono::year_month_day> readDayMonthYear(std::string_view text) {
  const std::string t(text);
  unsigned d = 0, m = 0;
  int y = 0;
  char tail = 0;
  // The fourth conversion catches anything after the year.
  if (std::sscanf(t.c_str(), "%2u.%2u.%4d%c", &d, &m, &y, &tail) != 3) return std::nullopt;
  return std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

}  // namespace zatrax::platform
