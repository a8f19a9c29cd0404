// Date-time values: days since 30 December 1899, the fraction being the time of day.
#pragma once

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

}  // namespace kelvane
