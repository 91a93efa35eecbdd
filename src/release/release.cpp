/*
 * Turns the build's release constants into the texts of the version record and a calendar date.
 * Nothing is stored: each call builds its result anew.
 */
#include "release/release.h"

#include <cstdio>

#include "platform/cp866.h"
#include "release_values.h"

namespace zatrax::release {

std::string version() {
  return std::to_string(ZATRAX_RELEASE_MAJOR) + "." + std::to_string(ZATRAX_RELEASE_MINOR) + "." +
         std::to_string(ZATRAX_RELEASE_PATCH);
}

std::string recordNumber(int major, int minor, int patch) {
  char buf[48];
  // The widths are minimums: 4, 12, 7 gives "4.12007", but a minor number of 100 takes three
  // digits. Three ints of any size fit the buffer.
  std::snprintf(buf, sizeof buf, "%d.%02d%03d", major, minor, patch);
  return buf;
}

std::string versionLine() {
  return platform::ru("Версия    ") + recordNumber(ZATRAX_RELEASE_MAJOR, ZATRAX_RELEASE_MINOR, ZATRAX_RELEASE_PATCH);
}

std::string dateLine() {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", ZATRAX_RELEASE_DAY, ZATRAX_RELEASE_MONTH, ZATRAX_RELEASE_YEAR);
  return platform::ru("Дата   ") + buf;
}

std::string timeLine() { return platform::ru("Время    ") + ZATRAX_RELEASE_TIME; }

std::chrono::year_month_day date() {
  using namespace std::chrono;
  // The operators only combine the three numbers; they do not check that such a day exists.
  return year(ZATRAX_RELEASE_YEAR) / month(ZATRAX_RELEASE_MONTH) / day(ZATRAX_RELEASE_DAY);
}

}  // namespace zatrax::release
