// Excel-style number format codes ("#,##0.00;[Red]-#,##0.00", "yyyy-mm-dd hh:mm") read
// into sections of display parts that a writer can turn into its own format markup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/export.h"

namespace kelvane {

/// What one section displays, by the most specific part it holds.
enum class TKFormatKind : uint8_t {
  General,     // the value as it is ("General")
  Number,      // digits, grouping, literal text
  Percent,     // the value times 100 with a "%" text part
  Scientific,  // mantissa and exponent
  Fraction,    // integer, numerator and denominator
  Currency,    // a currency symbol from a [$symbol-locale] item
  Date,        // at least one year, month, day or weekday part (times may follow)
  Time,        // hours, minutes, seconds and AM/PM only
  Text,        // the cell's text ("@")
};

enum class TKFormatPartKind : uint8_t {
  Literal,         // Text
  General,         // the number as it is, "General" within a section
  Digits,          // the number: DecimalPlaces, MinIntegerDigits, Grouping, Scale
  Scientific,      // DecimalPlaces, MinIntegerDigits, Grouping, MinExponentDigits
  Fraction,        // Long: with an integer part of MinIntegerDigits; numerator and
                   /// denominator digits; DenominatorValue when fixed (0 otherwise)
  CurrencySymbol,  // Text
  TextContent,     // "@"
  Year,            // Long: yyyy
  Month,           // Long: mm; Textual: mmm (Long: mmmm)
  Day,             // Long: dd
  DayOfWeek,       // ddd (Long: dddd)
  Hours,           // Long: hh; Elapsed: [h]
  Minutes,         // Long: mm; Elapsed: [m]
  Seconds,         // Long: ss; Elapsed: [s]; DecimalPlaces: ss.00
  AmPm,            // AM/PM or A/P
};

struct KELVANE_API TKFormatPart {
  TKFormatPartKind Kind = TKFormatPartKind::Literal;
  std::string Text;
  bool Long = false;
  bool Textual = false;
  bool Elapsed = false;
  bool Grouping = false;
  int32_t DecimalPlaces = 0;
  int32_t MinIntegerDigits = 0;
  int32_t MinExponentDigits = 0;
  int32_t MinNumeratorDigits = 0;
  int32_t MinDenominatorDigits = 0;
  int32_t DenominatorValue = 0;
  /// The number is divided by 1000 for each comma right of the last digit ("0," shows
  /// thousands): Scale is that divisor, 1 without such commas.
  double Scale = 1;
};

/// Comparison of a section's condition: [<100], [>=0] and the sign sections.
enum class TKFormatCondition : uint8_t {
  None,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Equal,
  NotEqual
};

struct KELVANE_API TKFormatSection {
  TKFormatKind Kind = TKFormatKind::General;
  std::vector<TKFormatPart> Parts;
  std::string Color;  // "#RRGGBB" from [Red], [Color3] and the like; empty for none
  TKFormatCondition Condition = TKFormatCondition::None;  // as written in the code
  double ConditionValue = 0;
};

/// A code read into up to four sections (positive; negative; zero; text, or conditional).
/// The named formats of the SpreadsheetML format ("Fixed", "Percent", "Short Date", ...) are
/// read as the codes they stand for.
struct KELVANE_API TKNumberFormat {
  std::vector<TKFormatSection> Sections;
};

/// Reads code into format. false (format empty) when the code holds anything this reader
/// cannot render faithfully: an unknown letter, an unbalanced quote or bracket, digits on
/// both sides of literal text, more than four sections, a section mixing dates with
/// digits. "General" and an empty code read as one General section.
KELVANE_API bool ParseNumberFormat(const std::string& code, TKNumberFormat& format);

/// True when code (its first section) displays a date or a time: a year, month, day,
/// weekday, hour, minute, second or AM/PM part outside quotes and escapes, or one of the
/// named date and time formats. Unreadable codes are not date formats.
KELVANE_API bool IsDateTimeFormat(const std::string& code);

}  // namespace kelvane
