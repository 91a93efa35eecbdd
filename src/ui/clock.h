#pragma once
// Today's date and the time of day come from one clock in the program context, so
// that reports, backup folder names and reminders can be reproduced in tests.
#include <chrono>
#include <string>

namespace zatrax::ui {

struct DateTime {
  std::chrono::year_month_day date{};
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;
  std::chrono::year_month_day today() const { return now().date; }
};

/// The machine's local time.
class SystemClock : public Clock {
 public:
  DateTime now() const override;
};

/// A clock that always answers the same moment (tests, the scripted runner).
class FixedClock : public Clock {
 public:
  explicit FixedClock(DateTime at) : at_(at) {}
  DateTime now() const override { return at_; }
  void set(DateTime at) { at_ = at; }

 private:
  DateTime at_;
};

/// "DD.MM.YYYY": the program's date format.
std::string formatDate(std::chrono::year_month_day d);
/// "HH:MM:SS".
std::string formatTime(const DateTime& t);
/// Parses "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD"; false when malformed.
bool parseDateTime(const std::string& text, DateTime& out);

}  // namespace zatrax::ui
