#include "kelvane/toolkit/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace kelvane {

namespace {

// Days from 30 December 1899 to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;

}  // namespace

TDateTime ClampDateTime(TDateTime value) {
  if (std::isnan(value)) return 0;
  // Day -693594 with any fraction is 31 December of year 0.
  if (value <= kMinDateTime - 1) return kMinDateTime;
  if (value > kMaxDateTime) return kMaxDateTime;
  return value;
}

TDateTime Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // Local wall-clock time expressed as if it were UTC, then counted from 1899-12-30.
  const std::time_t localAsUtc = timegm(&local);
  return kUnixEpochDays +
         (static_cast<double>(localAsUtc) + static_cast<double>(millis) / 1000.0) / 86400.0;
}

}  // namespace kelvane
