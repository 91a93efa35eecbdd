/*
 * Turns the machine's local time into a DateTime and converts dates and times to and from text.
 * The formatters write the day first, while parseDateTime reads the year first, so formatDate's
 * output is not input for it.
 */
#include "ui/clock.h"

#include <cstdio>
#include <ctime>

#include "platform/local_time.h"

namespace zatrax::ui {

DateTime SystemClock::now() const {
  const std::tm tm = platform::localTime(std::time(nullptr));
  DateTime d;
  // std::tm counts years from 1900 and months from 0: tm_year 125 with tm_mon 0 is January 2025.
  d.date = std::chrono::year_month_day{std::chrono::year(tm.tm_year + 1900),
                                       std::chrono::month(static_cast<unsigned>(tm.tm_mon + 1)),
                                       std::chrono::day(static_cast<unsigned>(tm.tm_mday))};
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  return d;
}

std::string formatDate(std::chrono::year_month_day d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u.%02u.%04d", static_cast<unsigned>(d.day()),
                static_cast<unsigned>(d.month()), static_cast<int>(d.year()));
  return buf;
}

std::string formatTime(const DateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

bool parseDateTime(const std::string& text, DateTime& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // A date alone yields 3 fields and leaves the time at midnight; "2025-01-05 10:30" yields 5 and
  // is refused.
  int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s);
  if (n != 3 && n != 6) return false;
  std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                                  std::chrono::day(static_cast<unsigned>(d))};
  // ok() refuses days the month lacks, such as 30 February; `out` is written only after every
  // check.
  if (!ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
  out = DateTime{ymd, h, mi, s};
  return true;
}

}  // namespace zatrax::ui
