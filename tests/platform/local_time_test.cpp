// The local time of a moment follows the machine's time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/local_time.h"

using zatrax::platform::localTime;

namespace {

// The zone of the process for one test, given back afterwards.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) before_ = tz;
  }
  void TearDown() override {
    if (before_) ::setenv("TZ", before_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  static void zone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  }

 private:
  std::optional<std::string> before_;
};

TEST_F(ZoneTest, TheSameMomentReadsAsTheClockOfEachZone) {
  const std::time_t moment = 1735689599;  // 31.12.2024 23:59:59 UTC
  zone("UTC0");
  std::tm utc = localTime(moment);
  EXPECT_EQ(utc.tm_year + 1900, 2024);
  EXPECT_EQ(utc.tm_mon + 1, 12);
  EXPECT_EQ(utc.tm_mday, 31);
  EXPECT_EQ(utc.tm_hour, 23);
  EXPECT_EQ(utc.tm_min, 59);
  EXPECT_EQ(utc.tm_sec, 59);
  zone("MSK-3");  // three hours ahead: already the next year
  std::tm moscow = localTime(moment);
  EXPECT_EQ(moscow.tm_year + 1900, 2025);
  EXPECT_EQ(moscow.tm_mon + 1, 1);
  EXPECT_EQ(moscow.tm_mday, 1);
  EXPECT_EQ(moscow.tm_hour, 2);
  EXPECT_EQ(moscow.tm_min, 59);
}

}  // namespace
