/*
 * Checks the version record the program shows against the version and moment it was built from.
 * One test feeds fixed version triples to the record formatter. The other splits the project's
 * version and release moment into numbers and builds the expected lines from them, relying on the
 * formatter the first test covers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/cp866.h"
#include "release/release.h"

using namespace zatrax;

namespace {

struct RecordCase {
  const char* name;
  int major, minor, patch;
  const char* record;
};

class RecordNumberTest : public ::testing::TestWithParam<RecordCase> {};

// The widths are minimums: 4.0.405 becomes 4.00405, while 4.123.4567 keeps its digits and becomes
// 4.1234567.
TEST_P(RecordNumberTest, MinorInTwoDigitsPatchInThree) {
  const auto& c = GetParam();
  EXPECT_EQ(release::recordNumber(c.major, c.minor, c.patch), c.record);
}

INSTANTIATE_TEST_SUITE_P(Versions, RecordNumberTest,
                         ::testing::Values(RecordCase{"Earlier", 4, 0, 405, "4.00405"},
                                           RecordCase{"ShortPatch", 4, 1, 7, "4.01007"},
                                           RecordCase{"TwoDigitMinor", 5, 12, 0, "5.12000"},
                                           RecordCase{"TooWideIsWrittenWhole", 4, 123, 4567, "4.1234567"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The build's project version and moment, given to this test by CMake as they are
// written there, against what the program shows.
TEST(ReleaseTest, TheVersionRecordIsTheProjectsVersionAndMoment) {
  EXPECT_EQ(release::version(), ZATRAX_PROJECT_VERSION);
  int major = 0, minor = 0, patch = 0;
  // Fewer than three conversions would leave zeros in the variables, so the test stops here.
  ASSERT_EQ(std::sscanf(ZATRAX_PROJECT_VERSION, "%d.%d.%d", &major, &minor, &patch), 3);
  EXPECT_EQ(platform::fromCp866(release::versionLine()), "Версия    " + release::recordNumber(major, minor, patch));

  int y = 0, m = 0, d = 0;
  // Eight characters of time and the terminating zero; %8s below keeps to that bound.
  char time[9] = {};
  ASSERT_EQ(std::sscanf(ZATRAX_PROJECT_RELEASED, "%d-%d-%d %8s", &y, &m, &d, time), 4);
  char date[16];
  // The moment is written year first, the screen shows the day first.
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", d, m, y);
  EXPECT_EQ(platform::fromCp866(release::dateLine()), std::string("Дата   ") + date);
  EXPECT_EQ(platform::fromCp866(release::timeLine()), std::string("Время    ") + time);
  EXPECT_EQ(release::date(), std::chrono::year(y) / m / d);
}

}  // namespace
