#pragma once
// The local time of a moment, in the machine's time zone. The C library's own call for
// it (localtime) shares one result between threads; each system has its own safe one.
#include <ctime>

namespace zatrax::platform {

/// The calendar date and time of day of `moment` in the machine's time zone (as
/// std::tm counts them: years since 1900, months from 0).
std::tm localTime(std::time_t moment);

}  // namespace zatrax::platform
