/*
 * Converts between date-time text, separate fields and a double that counts days, and reads the
 * clock into the same count. ParseDateTime turns text into fields and has IsValidDateTime check
 * them before the caller sees them; DateTimeValue makes a number of fields through DayNumber, and
 * DateTimeText writes them back as text. These last two check nothing, so fields built by hand
 * need IsValidDateTime first.
 */
#include "kelvane/toolkit/datetime.h"

#include <array>
#include <chrono>
#include <cmath>
#include <ctime>

namespace kelvane {

namespace {

// Days from 30 December 1899 to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;

constexpr int32_t kMaxFractionDigits = 9;
// Indexed by exponent; the last entry, 10^9, is also the exclusive limit for Nanosecond and still
// fits in int32_t.
constexpr std::array<int32_t, kMaxFractionDigits + 1> kPowersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads exactly count digits at at.
bool ReadDigits(std::string_view text, std::size_t& at, std::size_t count, int32_t& value) {
  // Callers keep at no greater than text.size(), so the unsigned subtraction cannot wrap.
  if (text.size() - at < count) return false;
  int32_t result = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!IsDigit(text[at + i])) return false;
    result = result * 10 + (text[at + i] - '0');
  }
  value = result;
  at += count;
  return true;
}

bool Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// Digits from 0 to width, padded with zeros.
void AppendPadded(std::string& text, int32_t value, int32_t width) {
  char digits[10];
  // Fills from the right, lowest digit first: 7 with width 2 gives "07". Digits beyond width are
  // dropped, and width may be at most 10, the size of the buffer.
  for (int32_t i = width - 1; i >= 0; --i, value /= 10)
    digits[i] = static_cast<char>('0' + value % 10);
  text.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

bool ParseDateTime(std::string_view text, TKDateTimeFields& fields) {
  TKDateTimeFields read;
  std::size_t at = 0;
  if (!ReadDigits(text, at, 4, read.Year) || !Expect(text, at, '-') ||
      !ReadDigits(text, at, 2, read.Month) || !Expect(text, at, '-') ||
      !ReadDigits(text, at, 2, read.Day))
    return false;
  if (at < text.size()) {
    read.HasTime = true;
    if ((text[at] != 'T' && text[at] != ' ') || !ReadDigits(text, ++at, 2, read.Hour) ||
        !Expect(text, at, ':') || !ReadDigits(text, at, 2, read.Minute))
      return false;
    if (at < text.size() && (!Expect(text, at, ':') || !ReadDigits(text, at, 2, read.Second)))
      return false;
    // A fraction belongs to the seconds: "14:30.5" is no date-time.
    if (at < text.size()) {
      if (!Expect(text, at, '.') || at == text.size()) return false;
      for (; at < text.size(); ++at) {
        if (!IsDigit(text[at])) return false;
        // Characters after the ninth must still be digits but add nothing, so Nanosecond stays
        // below 10^9.
        if (read.FractionDigits == kMaxFractionDigits) continue;
        read.Nanosecond = read.Nanosecond * 10 + (text[at] - '0');
        ++read.FractionDigits;
      }
      // Scales up to nanoseconds: ".25" reads as 25 with two digits, and times 10^7 that is
      // 250000000.
      read.Nanosecond *=
          kPowersOfTen[static_cast<std::size_t>(kMaxFractionDigits - read.FractionDigits)];
    }
  }
  // ReadDigits only counts digits, so month 13 or 30 February gets this far.
  if (!IsValidDateTime(read)) return false;
  fields = read;
  return true;
}

bool IsValidDateTime(const TKDateTimeFields& fields) {
  return fields.Year >= 1 && fields.Year <= 9999 && fields.Month >= 1 && fields.Month <= 12 &&
         fields.Day >= 1 && fields.Day <= DaysInMonth(fields.Year, fields.Month) &&
         fields.Hour >= 0 && fields.Hour <= 23 && fields.Minute >= 0 && fields.Minute <= 59 &&
         fields.Second >= 0 && fields.Second <= 59 && fields.Nanosecond >= 0 &&
         fields.Nanosecond < kPowersOfTen.back() && fields.FractionDigits >= 0 &&
         fields.FractionDigits <= kMaxFractionDigits;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr std::array<int32_t, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

int64_t DayNumber(int32_t year, int32_t month, int32_t day) {
  // Days from 1 March of year 0, by 400-year eras.
  const auto civil = [](int64_t y, int64_t m, int64_t d) {
    // January and February count as the end of the year before, which puts the leap day last.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years too: -1 gives era -1, where plain division would give 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before a month: April 155
    // / 5 = 31, May 308 / 5 = 61.
    const int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  };
  return civil(year, month, day) - civil(1899, 12, 30);
}

TDateTime DateTimeValue(const TKDateTimeFields& fields) {
  const auto day = static_cast<double>(DayNumber(fields.Year, fields.Month, fields.Day));
  const double time =
      (fields.Hour * 3600.0 + fields.Minute * 60.0 + fields.Second + fields.Nanosecond / 1e9) /
      86400.0;
  // 06:00 is 0.25, so day -1 at that hour is -1.25, not -0.75.
  return day >= 0 ? day + time : day - time;
}

std::string DateTimeText(const TKDateTimeFields& fields) {
  std::string text;
  text.reserve(30);
  AppendPadded(text, fields.Year, 4);
  text += '-';
  AppendPadded(text, fields.Month, 2);
  text += '-';
  AppendPadded(text, fields.Day, 2);
  if (!fields.HasTime) return text;
  text += 'T';
  AppendPadded(text, fields.Hour, 2);
  text += ':';
  AppendPadded(text, fields.Minute, 2);
  text += ':';
  AppendPadded(text, fields.Second, 2);
  if (fields.FractionDigits == 0) return text;
  text += '.';
  // Undoes the scaling in ParseDateTime: 50000000 with two digits is 5, padded to "05".
  AppendPadded(
      text,
      fields.Nanosecond /
          kPowersOfTen[static_cast<std::size_t>(kMaxFractionDigits - fields.FractionDigits)],
      fields.FractionDigits);
  return text;
}

TDateTime ClampDateTime(TDateTime value) {
  // NaN fails both comparisons below and would otherwise be returned as it is.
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
  // Fills a struct of this call rather than a shared one, so threads do not disturb each other's
  // result.
  localtime_r(&seconds, &local);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // Local wall-clock time expressed as if it were UTC, then counted from 1899-12-30.
  const std::time_t localAsUtc = timegm(&local);
  // Local noon on 2 January 1970 gives 25569 + 1.5 = 25570.5.
  return kUnixEpochDays +
         (static_cast<double>(localAsUtc) + static_cast<double>(millis) / 1000.0) / 86400.0;
}

}  // namespace kelvane
