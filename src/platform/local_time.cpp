/*
 * Converts a moment with localtime_r into a tm local to the call.
 */
#include "platform/local_time.h"

namespace zatrax::platform {

std::tm localTime(std::time_t moment) {
  std::tm tm{};
  ::localtime_r(&moment, &tm);
  return tm;
}

}  // namespace zatrax::platform
