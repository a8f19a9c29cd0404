/*
 * Checks that Now() gives a day count in local time, by comparing it with a count built from the
 * system clock and a known zone offset. Each test sets TZ first and allows two seconds, since the
 * clock is read more than once.
 */
#include "kelvane/toolkit/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using testsupport::ScopedTimeZone;

constexpr double kSecond = 1.0 / 86400.0;

TDateTime UtcNowDays() {
  // 25569 is the day number of 1 January 1970, so Unix seconds turned into days are added to it.
  return 25569.0 + static_cast<double>(std::time(nullptr)) * kSecond;
}

TEST(NowTest, CountsDaysSince1899InLocalTime) {
  struct Case {
    const char* zone;
    double offsetHours;  // local time minus UTC
  };
  // POSIX zone strings count hours west of UTC, hence the opposite sign: EST5 is five hours
  // behind.
  const Case cases[] = {{"UTC0", 0.0}, {"EST5", -5.0}, {"JST-9", 9.0}};
  for (const Case& c : cases) {
    ScopedTimeZone zone(c.zone);
    const TDateTime expected = UtcNowDays() + c.offsetHours / 24.0;
    EXPECT_NEAR(Now(), expected, 2 * kSecond) << c.zone;
  }
}

TEST(NowTest, CarriesTheTimeOfDayAsFraction) {
  ScopedTimeZone zone("UTC0");
  const std::time_t seconds = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  const double fraction = Now() - std::floor(Now());
  const double expected = (utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec) * kSecond;
  // Near midnight the fraction may wrap; compare on the circle of one day.
  const double distance = std::fabs(fraction - expected);
  // 0.99999 against 0.00001 gives a distance of 0.99998, and 1 - 0.99998 = 0.00002 is within the
  // limit.
  EXPECT_LT(std::fmin(distance, 1.0 - distance), 2 * kSecond);
}

}  // namespace
}  // namespace kelvane
