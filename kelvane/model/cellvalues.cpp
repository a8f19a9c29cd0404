// The typed setters of a cell: each value in the text form the writers read for its type.
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

#include "kelvane/model/sheet.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane {

namespace {

// Drops the fraction's trailing zeros: 250000000 ns is ".25", two digits.
void TrimFraction(TKDateTimeFields& fields) {
  // Starts from all nine digits and takes one off for each trailing zero. 5000000 ns loses six and
  // keeps three, ".005": the leading zeros count as digits. Only the copy in nanos is divided, so
  // Nanosecond keeps its full value.
  fields.FractionDigits = fields.Nanosecond == 0 ? 0 : 9;
  int32_t nanos = fields.Nanosecond;
  while (fields.FractionDigits > 0 && nanos % 10 == 0) {
    nanos /= 10;
    --fields.FractionDigits;
  }
}

}  // namespace

// Infinities and NaN are refused before the cell is touched, so a failed call leaves its old data
// and type.
void TKCell::SetNumber(double value) {
  if (!std::isfinite(value))
    throw EKelvaneError("a number cell cannot hold " + std::string(std::isnan(value) ? "NaN"
                                                                   : value > 0       ? "+infinity"
                                                                               : "-infinity"));
  char text[32];
  // Shortest round trip; "-0" keeps its sign, as the writers keep it.
  const auto [end, error] = std::to_chars(text, text + sizeof(text), value);
  (void)error;  // the buffer holds the longest double
  SetData(std::string(text, end));
  SetCellType(KLNumber);
}

// Writes the digits straight from the integer. Going through SetNumber would round values beyond
// 2^53, such as 9007199254740993, to the nearest double.
void TKCell::SetInteger(int64_t value) {
  SetData(detail::DecimalText(value));
  SetCellType(KLNumber);
}

void TKCell::SetBoolean(bool value) {
  SetData(value ? "1" : "0");
  SetCellType(KLBoolean);
}

// The other date setters end here, so this one check covers them all. It comes before SetData, so
// refused fields leave the cell unchanged.
void TKCell::SetDateTime(const TKDateTimeFields& fields) {
  if (!IsValidDateTime(fields))
    throw EKelvaneError("not a date-time a cell can hold: " + detail::DecimalText(fields.Year) +
                        "-" + detail::DecimalText(fields.Month) + "-" +
                        detail::DecimalText(fields.Day) + " " + detail::DecimalText(fields.Hour) +
                        ":" + detail::DecimalText(fields.Minute) + ":" +
                        detail::DecimalText(fields.Second) + " and " +
                        detail::DecimalText(fields.Nanosecond) + " ns");
  SetData(DateTimeText(fields));
  SetCellType(KLDateTime);
}

void TKCell::SetDateTime(std::chrono::sys_days day, std::chrono::nanoseconds timeOfDay) {
  using namespace std::chrono;
  // Exactly 24 hours is refused too: midnight belongs to the next day as time 0.
  if (timeOfDay < nanoseconds::zero() || timeOfDay >= days(1))
    throw EKelvaneError("a time of day lies within 24 hours");
  const year_month_day date(day);
  const hh_mm_ss<nanoseconds> clock(timeOfDay);
  TKDateTimeFields fields;
  fields.Year = static_cast<int32_t>(date.year());
  fields.Month = static_cast<int32_t>(static_cast<unsigned>(date.month()));
  fields.Day = static_cast<int32_t>(static_cast<unsigned>(date.day()));
  fields.Hour = static_cast<int32_t>(clock.hours().count());
  fields.Minute = static_cast<int32_t>(clock.minutes().count());
  fields.Second = static_cast<int32_t>(clock.seconds().count());
  fields.Nanosecond = static_cast<int32_t>(clock.subseconds().count());
  // Set even for a time of 0, so midnight given here still counts as a date with a time. SetDate
  // leaves the flag at its default.
  fields.HasTime = true;
  TrimFraction(fields);
  SetDateTime(fields);
}

// A year_month_day can hold a day that does not exist, such as 31 February; nothing is tested
// here, the check is left to SetDateTime.
void TKCell::SetDate(std::chrono::year_month_day date) {
  TKDateTimeFields fields;
  fields.Year = static_cast<int32_t>(date.year());
  fields.Month = static_cast<int32_t>(static_cast<unsigned>(date.month()));
  fields.Day = static_cast<int32_t>(static_cast<unsigned>(date.day()));
  SetDateTime(fields);
}

// Takes plain text and stores it as markup: "a<b & c" becomes "a&lt;b &amp; c". Text that is
// already escaped would be escaped again, "&amp;" turning into "&amp;amp;". '>' and quotes stay as
// they are.
void TKCell::SetText(std::string_view text) {
  std::string data;
  data.reserve(text.size());
  for (const char c : text) {
    if (c == '&')
      data += "&amp;";
    else if (c == '<')
      data += "&lt;";
    else
      data += c;
  }
  SetData(std::move(data));
  SetCellType(KLString);
}

}  // namespace kelvane
