/*
 * Builds and reads the folder names that carry a copy's date, and measures how old such a date is.
 * Both name builders end in DD-MM-YYYY and dateAtEnd reads just those last ten characters, so a
 * date written here can be read back. A missing date travels as an empty optional: shownDate gives
 * it blanks of the same width, and daysSince turns it into a very large age.
 */
#include "backup/day_folder.h"

#include <cstdio>

#include "ui/clock.h"

namespace zatrax::backup {
namespace {

// An empty view passes, so callers fix the length before asking.
bool digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

std::string dayFolderName(std::chrono::year_month_day day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%04d", static_cast<unsigned>(day.day()),
                static_cast<unsigned>(day.month()), static_cast<int>(day.year()));
  return buf;
}

std::string rollBackFolderName(std::chrono::year_month_day day, int hour, int minute, int second) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "OTKAT-%02d%02d%02d-", hour, minute, second);
  return buf + dayFolderName(day);
}

// The 23 characters are 6 of prefix, 6 of time, a dash and 10 of date. `time` is written only on
// success: "OTKAT-153000-01-02-2010" gives "15:30:00".
bool isRollBackFolder(std::string_view name, std::string* time) {
  // "OTKAT-HHMMSS-DD-MM-YYYY"
  if (name.size() != 23 || name.substr(0, 6) != "OTKAT-" || name[12] != '-' || !digits(name.substr(6, 6)) ||
      !dateAtEnd(name))
    return false;
  if (time) {
    std::string t(name.substr(6, 6));
    *time = t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2);
  }
  return true;
}

std::optional<std::chrono::year_month_day> dateAtEnd(std::string_view text) {
  if (text.size() < 10) return std::nullopt;
  std::string_view s = text.substr(text.size() - 10);
  std::string_view d = s.substr(0, 2), m = s.substr(3, 2), y = s.substr(6, 4);
  if (!digits(d) || !digits(m) || !digits(y) || digits(s.substr(2, 1)) || digits(s.substr(5, 1)))
    return std::nullopt;
  std::chrono::year_month_day ymd{std::chrono::year(number(y)), std::chrono::month(static_cast<unsigned>(number(m))),
                                  std::chrono::day(static_cast<unsigned>(number(d)))};
  // ok() refuses days such as 31-02-2010, but year 0 is valid to chrono and needs its own test.
  if (!ymd.ok() || number(y) == 0) return std::nullopt;
  return ymd;
}

platform::Text shownDate(const std::optional<std::chrono::year_month_day>& day) {
  return day ? ui::formatDate(*day) : platform::Text("  .  .    ");
}

long daysSince(std::chrono::year_month_day today, const std::optional<std::chrono::year_month_day>& day) {
  // The empty date reads as day zero of the calendar, so any real date is far after it.
  std::chrono::sys_days from = day ? std::chrono::sys_days(*day)
                                   : std::chrono::sys_days(std::chrono::year(-4713) / 11 / 24);
  return static_cast<long>((std::chrono::sys_days(today) - from).count());
}

}  // namespace zatrax::backup
