/*
 * Checks the toolkit's clock, its date-time parser and its calendar arithmetic against the C
 * library's clock and against fixed values. Dates are counts of days, with 1899-12-30 as day 0 and
 * the time of day as the fraction. The clock tests set TZ before they call Now() and allow two
 * seconds of difference. The parser test sends one table through parsing, validity, text and
 * value, so an accepted form is checked in both directions and a refused one must leave the fields
 * alone.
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

// Unix time as a day number: 1970-01-01 is day 25569, so 43200 seconds after it give 25569.5. This
// is UTC, so a zone's offset must be added before comparing it with Now().
TDateTime UtcNowDays() {
  return 25569.0 + static_cast<double>(std::time(nullptr)) * kSecond;
}

TEST(NowTest, CountsDaysSince1899InLocalTime) {
  struct Case {
    const char* zone;
    double offsetHours;  // local time minus UTC
  };
  // POSIX zone strings give the hours to add to local time to reach UTC, so their sign is the
  // reverse of offsetHours: EST5 is -5 and JST-9 is +9.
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
  // For example 0.99999 against 0.0: 0.99999 apart on a line, but 0.00001 on the circle, which is
  // within the two seconds.
  EXPECT_LT(std::fmin(distance, 1.0 - distance), 2 * kSecond);
}

// Every accepted form, and the texts next to them that are no date-time: the fields read,
// the text written back and the value.
TEST(ParseDateTime, AcceptsTheDocumentedFormsOnly) {
  const struct {
    const char* text;
    bool valid;
    const char* written;  // DateTimeText of the fields
    // Before day 0 the time of day counts away from zero: 1899-12-29T06:00 is -(1 + 0.25) = -1.25,
    // not -0.75.
    double value;
  } cases[] = {
      {"2026-03-09", true, "2026-03-09", 46090},
      {"2026-03-09T14:30", true, "2026-03-09T14:30:00", 46090 + 52200 * kSecond},
      {"2026-03-09 14:30", true, "2026-03-09T14:30:00", 46090 + 52200 * kSecond},
      {"2026-03-09 14:30:05", true, "2026-03-09T14:30:05", 46090 + 52205 * kSecond},
      {"2026-03-09T14:30:05.25", true, "2026-03-09T14:30:05.25", 46090 + 52205.25 * kSecond},
      {"2026-03-09T00:00:00.1234567891", true, "2026-03-09T00:00:00.123456789",
       46090 + 0.123456789 * kSecond},
      {"2024-02-29", true, "2024-02-29", 45351},
      {"2000-02-29", true, "2000-02-29", 36585},
      {"1899-12-30T12:00", true, "1899-12-30T12:00:00", 0.5},
      {"1899-12-29T06:00", true, "1899-12-29T06:00:00", -1.25},
      {"0001-01-01", true, "0001-01-01", -693593},
      {"9999-12-31T23:59:59", true, "9999-12-31T23:59:59", 2958465 + 86399 * kSecond},
      {"1900-02-29", false, "", 0},
      {"2023-02-29", false, "", 0},
      {"0000-01-01", false, "", 0},
      {"2026-13-01", false, "", 0},
      {"2026-04-31", false, "", 0},
      {"2026-03-09T24:00", false, "", 0},
      {"2026-03-09T14:60", false, "", 0},
      {"2026-03-09T14:30:60", false, "", 0},
      {"2026-03-09T14:30.5", false, "", 0},
      {"2026-03-09T14:30:05.", false, "", 0},
      {"2026-03-09T14", false, "", 0},
      {"2026-03-09T", false, "", 0},
      {"2026-03-09  14:30", false, "", 0},
      {"2026-03-09T14:30Z", false, "", 0},
      {"2026-03-09T14:30:05+01:00", false, "", 0},
      {" 2026-03-09", false, "", 0},
      {"2026-03-09 ", false, "", 0},
      {"2026-3-9", false, "", 0},
      {"26-03-09", false, "", 0},
      {"09.03.2026", false, "", 0},
      {"14:30", false, "", 0},
      {"", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TKDateTimeFields fields;
    fields.Year = 1234;
    ASSERT_EQ(ParseDateTime(c.text, fields), c.valid);
    if (!c.valid) {
      EXPECT_EQ(fields.Year, 1234);  // untouched
      continue;
    }
    EXPECT_TRUE(IsValidDateTime(fields));
    EXPECT_EQ(DateTimeText(fields), c.written);
    // A millionth of a second is about 1.2e-11 days. Doubles near 46090 lie 7.3e-12 apart, so one
    // step of rounding passes; near 2958465 they lie 4.7e-10 apart, so that value has to match
    // exactly.
    EXPECT_NEAR(DateTimeValue(fields), c.value, 1e-6 * kSecond);
    // A bare date has 10 characters; the shortest time adds 6 more, as in T14:30.
    EXPECT_EQ(fields.HasTime, std::string(c.text).size() > 10);
  }
}

TEST(ParseDateTime, DayNumbersFollowTheGregorianCalendarBothSidesOfTheEpoch) {
  EXPECT_EQ(DayNumber(1899, 12, 30), 0);
  EXPECT_EQ(DayNumber(1900, 1, 1), 2);
  EXPECT_EQ(DayNumber(1970, 1, 1), 25569);
  EXPECT_EQ(DayNumber(1600, 3, 1) - DayNumber(1600, 2, 28), 2);  // a leap century
  EXPECT_EQ(DayNumber(1700, 3, 1) - DayNumber(1700, 2, 28), 1);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2026, 13), 0);
}

}  // namespace
}  // namespace kelvane
