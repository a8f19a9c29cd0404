// The typed setters: the Data and type each one gives, and the values they refuse.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "kelvane/model/kelvane.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane {
namespace {

// The text takes the shorter of fixed and exponent notation: 100 stays 100, while 1e21 becomes
// 1e+21.
TEST(CellValues, NumbersAreTheShortestTextThatReadsBack) {
  const struct {
    double value;
    const char* data;
  } cases[] = {{0.1, "0.1"},
               {-2.5, "-2.5"},
               {1.0 / 3, "0.3333333333333333"},
               {100, "100"},
               {1e21, "1e+21"},
               {1.5e-7, "1.5e-07"},
               {-0.0, "-0"},
               {0, "0"},
               {123456789012345680.0, "123456789012345680"},
               {5e-324, "5e-324"},
               {1.7976931348623157e308, "1.7976931348623157e+308"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    TKCell cell;
    cell.SetNumber(c.value);
    EXPECT_EQ(cell.Data(), c.data);
    EXPECT_EQ(cell.CellType(), KLNumber);
    // Negative zero equals zero here, so only the text comparison above checks its sign.
    EXPECT_EQ(std::strtod(cell.Data().c_str(), nullptr), c.value);
  }
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    TKCell cell;
    // A refused number must change neither the text nor the type.
    cell.SetData("kept");
    EXPECT_THROW(cell.SetNumber(bad), EKelvaneError);
    EXPECT_EQ(cell.Data(), "kept");
    EXPECT_EQ(cell.CellType(), KLString);
  }
}

TEST(CellValues, IntegersBooleansAndTextsKeepTheOtherMembers) {
  TKCell cell;
  cell.SetFormula("=A1");
  // This is -(2^53 + 1), which no double holds; a detour through double would end in 992.
  cell.SetInteger(-9007199254740993);
  EXPECT_EQ(cell.Data(), "-9007199254740993");
  EXPECT_EQ(cell.CellType(), KLNumber);
  cell.SetBoolean(true);
  EXPECT_EQ(cell.Data(), "1");
  EXPECT_EQ(cell.CellType(), KLBoolean);
  cell.SetBoolean(false);
  EXPECT_EQ(cell.Data(), "0");
  // SetText takes plain text, so each & is escaped, even one that already starts an entity, and
  // each < too, while > stays.
  cell.SetText("AT&amp;T <B>bold</B> & <3");
  EXPECT_EQ(cell.Data(), "AT&amp;amp;T &lt;B>bold&lt;/B> &amp; &lt;3");
  EXPECT_EQ(cell.CellType(), KLString);
  EXPECT_EQ(cell.Formula(), "=A1");
}

TEST(CellValues, DateTimesFromFieldsAndFromTheClock) {
  using namespace std::chrono;
  TKCell cell;
  TKDateTimeFields fields;
  fields.Year = 2026;
  fields.Month = 3;
  fields.Day = 9;
  // HasTime is still false, so the text is the date alone.
  cell.SetDateTime(fields);
  EXPECT_EQ(cell.Data(), "2026-03-09");
  EXPECT_EQ(cell.CellType(), KLDateTime);
  fields.HasTime = true;
  fields.Hour = 14;
  fields.Minute = 30;
  cell.SetDateTime(fields);
  EXPECT_EQ(cell.Data(), "2026-03-09T14:30:00");

  const sys_days day = 2026y / March / 9;
  // Trailing zeros of the fraction are dropped: 250ms gives .25.
  cell.SetDateTime(day + 14h + 30min + 5s + 250ms);
  EXPECT_EQ(cell.Data(), "2026-03-09T14:30:05.25");
  // A time point at midnight still writes its time, unlike SetDate.
  cell.SetDateTime(system_clock::time_point(day));
  EXPECT_EQ(cell.Data(), "2026-03-09T00:00:00");
  // Counted in seconds because 64-bit nanoseconds since 1970 end in the year 2262.
  cell.SetDateTime(sys_seconds(sys_days(9999y / December / 31) + 23h + 59min + 59s));
  EXPECT_EQ(cell.Data(), "9999-12-31T23:59:59");
  // Before 1970 the count is negative, so the day must be rounded down for the time of day to stay
  // positive.
  cell.SetDateTime(sys_days(1899y / December / 29) + 6h + 1ns);
  EXPECT_EQ(cell.Data(), "1899-12-29T06:00:00.000000001");
  cell.SetDate(2024y / February / 29);
  EXPECT_EQ(cell.Data(), "2024-02-29");

  // Text and type are set to known values first, so the checks at the end show that none of the
  // refused calls changed either.
  cell.SetData("kept");
  cell.SetCellType(KLString);
  TKDateTimeFields bad = fields;
  bad.Day = 30;
  bad.Month = 2;
  EXPECT_THROW(cell.SetDateTime(bad), EKelvaneError);
  EXPECT_THROW(cell.SetDate(2023y / February / 29), EKelvaneError);
  // The first day after the year 9999 and the last hour of the year 0 lie just outside the
  // accepted years.
  EXPECT_THROW(cell.SetDateTime(sys_days(10000y / January / 1)), EKelvaneError);
  EXPECT_THROW(cell.SetDateTime(sys_seconds(sys_days(0y / December / 31) + 23h)), EKelvaneError);
  // A time of day must stay below 24 hours; it doesn't carry into the next day.
  EXPECT_THROW(cell.SetDateTime(day, 24h), EKelvaneError);
  EXPECT_EQ(cell.Data(), "kept");
  EXPECT_EQ(cell.CellType(), KLString);
}

}  // namespace
}  // namespace kelvane
