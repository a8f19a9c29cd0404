// Date-time values: days since 30 December 1899, the fraction being the time of day.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kelvane/export.h"

namespace kelvane {

using TDateTime = double;

/// The range the writers can give as ISO 8601 text with a four-digit year:
/// 0001-01-01T00:00:00 and 9999-12-31T23:59:59. (Before 30 December 1899 the day part
/// counts towards zero and the fraction is the time of that day, so -693593.5 is noon of
/// 1 January 0001.)
inline constexpr TDateTime kMinDateTime = -693593.0;
inline constexpr TDateTime kMaxDateTime = 2958465.0 + 86399.0 / 86400.0;

/// value within that range: earlier days give kMinDateTime, later instants kMaxDateTime,
/// not-a-number gives 0 (30 December 1899, midnight).
KELVANE_API TDateTime ClampDateTime(TDateTime value);

/// The local date and time.
KELVANE_API TDateTime Now();

/// A date and time of day by its fields, as a date-time text of a KLDateTime cell gives them
/// (see ParseDateTime) or as a program builds one (TKCell::SetDateTime).
struct TKDateTimeFields {
  int32_t Year = 1899;
  int32_t Month = 12;
  int32_t Day = 30;
  int32_t Hour = 0;
  int32_t Minute = 0;
  int32_t Second = 0;
  int32_t Nanosecond = 0;      // the fraction of the second
  int32_t FractionDigits = 0;  // the digits the fraction is written with, 0 to 9
  bool HasTime = false;        // a time of day is given, even when it is midnight
};

/// Reads the text of a date-time, the forms a KLDateTime cell's Data takes:
///   yyyy-mm-dd                      2026-03-09
///   yyyy-mm-ddThh:mm                2026-03-09T14:30   (or a space for the T)
///   yyyy-mm-ddThh:mm:ss             2026-03-09 14:30:05
///   yyyy-mm-ddThh:mm:ss.f...        2026-03-09T14:30:05.25 (one or more digits; the
///                                   first nine are kept, the rest dropped)
/// with exactly those digit counts, a real day of the proleptic Gregorian calendar in the
/// years 0001 to 9999, hours 00 to 23, minutes and seconds 00 to 59, and nothing before
/// or after (no time zone, no spaces around). false, with fields unchanged, for any other
/// text.
KELVANE_API bool ParseDateTime(std::string_view text, TKDateTimeFields& fields);
/// Whether fields name a date-time ParseDateTime could give: the ranges above.
KELVANE_API bool IsValidDateTime(const TKDateTimeFields& fields);
/// The days from 30 December 1899 to a day of the proleptic Gregorian calendar.
KELVANE_API int64_t DayNumber(int32_t year, int32_t month, int32_t day);
/// 28 to 31; 0 for a month outside 1 to 12.
KELVANE_API int32_t DaysInMonth(int32_t year, int32_t month);
/// The TDateTime of valid fields: DayNumber plus the time of day as a fraction, with the
/// convention's reading before 30 December 1899 (the day counts towards zero and the
/// fraction is the time of that day).
KELVANE_API TDateTime DateTimeValue(const TKDateTimeFields& fields);
/// The text of valid fields in the first form that holds them: yyyy-mm-dd without a time,
/// else yyyy-mm-ddThh:mm:ss and, with FractionDigits, "." and that many digits.
KELVANE_API std::string DateTimeText(const TKDateTimeFields& fields);

}  // namespace kelvane
