/*
 * Checks how number format codes are parsed by turning the parsed sections and parts back into one
 * compact line and comparing it with a table. The Describe for a code calls ParseNumberFormat and
 * passes each section to the Describe for sections, so a changed field shows up as a changed line.
 * Codes that the parser refuses come out as a fixed word, which the tests of refused codes rely
 * on. The last test asks IsDateTimeFormat directly, without that text form.
 */
#include "kelvane/save/numberformat.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane {
namespace {

// One section as a line: kind, colour and condition, then its parts.
std::string Describe(const TKFormatSection& section) {
  // Indexed by the numeric value of the section kind, so the order here must follow the enum; a
  // kind inserted there needs its word at the same place.
  static const char* const kKinds[] = {"general",  "number", "percent", "scientific", "fraction",
                                       "currency", "date",   "time",    "text"};
  // Also indexed by enum value. The empty first entry stands for None, which the check below
  // skips.
  static const char* const kConditions[] = {"", "<", "<=", ">", ">=", "=", "<>"};
  std::string out = kKinds[static_cast<int>(section.Kind)];
  if (!section.Color.empty()) out += " " + section.Color;
  if (section.Condition != TKFormatCondition::None) {
    out += " ";
    out += kConditions[static_cast<int>(section.Condition)];
    // The cast drops any fraction, so a condition such as >=100 prints exactly while a limit of
    // 0.5 would print as 0. Keep the limits in the tables whole.
    out += std::to_string(static_cast<int>(section.ConditionValue));
  }
  out += ":";
  for (const TKFormatPart& p : section.Parts) {
    // The letters come in the fixed order L, T, E, G, so [mm] gives mLE and mmmm gives MLT.
    const std::string flags = std::string(p.Long ? "L" : "") + (p.Textual ? "T" : "") +
                              (p.Elapsed ? "E" : "") + (p.Grouping ? "G" : "");
    switch (p.Kind) {
      case TKFormatPartKind::Literal:
        out += " '" + p.Text + "'";
        break;
      case TKFormatPartKind::General:
        out += " general";
        break;
      case TKFormatPartKind::Digits:
        // Minimum integer digits, a dot, decimal places, flags, and the scale if it is not 1. In
        // #,##0,, the two trailing commas each divide by 1000, which gives num(1.0G/1000000).
        out += " num(" + std::to_string(p.MinIntegerDigits) + "." +
               std::to_string(p.DecimalPlaces) + flags +
               (p.Scale != 1 ? "/" + std::to_string(static_cast<int>(p.Scale)) : "") + ")";
        break;
      case TKFormatPartKind::Scientific:
        out += " sci(" + std::to_string(p.MinIntegerDigits) + "." +
               std::to_string(p.DecimalPlaces) + "e" + std::to_string(p.MinExponentDigits) + ")";
        break;
      case TKFormatPartKind::Fraction:
        // A fixed denominator follows an equals sign: ?/4 gives frac(0 1/1=4). The L flag appears
        // when the code has a separate whole-number part, as in # ?/?, which gives frac(0L 1/1).
        out += " frac(" + std::to_string(p.MinIntegerDigits) + flags + " " +
               std::to_string(p.MinNumeratorDigits) + "/" + std::to_string(p.MinDenominatorDigits) +
               (p.DenominatorValue ? "=" + std::to_string(p.DenominatorValue) : "") + ")";
        break;
      case TKFormatPartKind::CurrencySymbol:
        out += " cur(" + p.Text + ")";
        break;
      case TKFormatPartKind::TextContent:
        out += " @";
        break;
      case TKFormatPartKind::Year:
        out += " y" + flags;
        break;
      case TKFormatPartKind::Month:
        out += " M" + flags;
        break;
      case TKFormatPartKind::Day:
        out += " d" + flags;
        break;
      case TKFormatPartKind::DayOfWeek:
        out += " w" + flags;
        break;
      case TKFormatPartKind::Hours:
        out += " h" + flags;
        break;
      case TKFormatPartKind::Minutes:
        out += " m" + flags;
        break;
      case TKFormatPartKind::Seconds:
        out += " s" + flags + (p.DecimalPlaces ? "." + std::to_string(p.DecimalPlaces) : "");
        break;
      case TKFormatPartKind::AmPm:
        out += " ampm";
        break;
    }
  }
  return out;
}

// Joins the sections with a semicolon between blanks. A section's text is never empty, since it
// starts with its kind, so an empty result reliably marks the first section.
std::string Describe(const std::string& code) {
  TKNumberFormat format;
  if (!ParseNumberFormat(code, format)) return "untranslatable";
  std::string out;
  for (const TKFormatSection& section : format.Sections)
    out += (out.empty() ? "" : " ; ") + Describe(section);
  return out;
}

TEST(NumberFormatTest, NumberSections) {
  // The backslashes inside ?\?/ keep the compiler from seeing a trigraph; the parser receives
  // plain question marks. Among the rules fixed here, _) becomes one blank, the fill "* "
  // vanishes, [$-409] without a symbol leaves no part, and an empty third section stays as a
  // section without parts.
  const std::pair<std::string, std::string> cases[] = {
      {"", "general: general"},
      {"General", "general: general"},
      {"general", "general: general"},
      {"0", "number: num(1.0)"},
      {"0.00", "number: num(1.2)"},
      {"#.##", "number: num(0.2)"},
      {"000.0", "number: num(3.1)"},
      {"#,##0", "number: num(1.0G)"},
      {"#,##0.00", "number: num(1.2G)"},
      {"0,", "number: num(1.0/1000)"},
      {"#,##0,,", "number: num(1.0G/1000000)"},
      {"0%", "percent: num(1.0) '%'"},
      {"0.00%", "percent: num(1.2) '%'"},
      {"0.00E+00", "scientific: sci(1.2e2)"},
      {"##0.0E-0", "scientific: sci(1.1e1)"},
      {"# ?/?", "fraction: frac(0L 1/1)"},
      {"0 ?\?/?\?", "fraction: frac(1L 2/2)"},
      {"?/4", "fraction: frac(0 1/1=4)"},
      {"\"Total: \"0.00\" kg\"", "number: 'Total: ' num(1.2) ' kg'"},
      {"\\$0.00\\ ", "number: '$' num(1.2) ' '"},
      {"$#,##0.00", "number: '$' num(1.2G)"},
      {"(0)", "number: '(' num(1.0) ')'"},
      {"0.00_);(0.00)", "number: num(1.2) ' ' ; number: '(' num(1.2) ')'"},
      {"* #,##0", "number: num(1.0G)"},
      {"\xE2\x82\xAC 0.00", "number: '\xE2\x82\xAC ' num(1.2)"},
      {"[$\xE2\x82\xAC-407] #,##0.00", "currency: cur(\xE2\x82\xAC) ' ' num(1.2G)"},
      {"#,##0.00 [$USD]", "currency: num(1.2G) ' ' cur(USD)"},
      {"[$-409]0.00", "number: num(1.2)"},
      {"0;[Red]-0", "number: num(1.0) ; number #FF0000: '-' num(1.0)"},
      {"0.0;(0.0);\"zero\"", "number: num(1.1) ; number: '(' num(1.1) ')' ; number: 'zero'"},
      {"0;-0;;@", "number: num(1.0) ; number: '-' num(1.0) ; number: ; text: @"},
      {"[Blue][>=100]0;[Color3][<0]-0;0.0",
       "number #0000FF >=100: num(1.0) ; number #FF0000 <0: '-' num(1.0) ; number: num(1.1)"},
      {"@", "text: @"},
      {"\"Name: \"@", "text: 'Name: ' @"},
      {"General\" m\"", "general: general ' m'"},
      {"Fixed", "number: num(1.2)"},
      {"Standard", "number: num(1.2G)"},
      {"Percent", "percent: num(1.2) '%'"},
      {"Scientific", "scientific: sci(1.2e2)"},
      {"Currency", "currency: cur($) num(1.2G) ; currency: '(' cur($) num(1.2G) ')'"},
  };
  for (const auto& [code, expected] : cases)
    EXPECT_EQ(Describe(code), expected) << code;
}

// The same letter m means month or minutes depending on its neighbours: after hours or before
// seconds it is minutes, otherwise a month. In yyyy-mm-dd hh:mm the first mm therefore gives ML
// and the second mL. A section with both date and time parts counts as a date.
TEST(NumberFormatTest, DateAndTimeSections) {
  const std::pair<std::string, std::string> cases[] = {
      {"yyyy-mm-dd", "date: yL '-' ML '-' dL"},
      {"d/m/yy", "date: d '/' M '/' y"},
      {"dd.mm.yyyy", "date: dL '.' ML '.' yL"},
      {"dddd, mmmm d, yyyy", "date: wL ', ' MLT ' ' d ', ' yL"},
      {"ddd d mmm", "date: w ' ' d ' ' MT"},
      {"hh:mm:ss", "time: hL ':' mL ':' sL"},
      {"h:mm AM/PM", "time: h ':' mL ' ' ampm"},
      {"h AM/PM", "time: h ' ' ampm"},
      {"mm:ss.00", "time: mL ':' sL.2"},
      {"[h]:mm:ss", "time: hE ':' mL ':' sL"},
      {"[mm]:ss", "time: mLE ':' sL"},
      {"yyyy-mm-dd hh:mm", "date: yL '-' ML '-' dL ' ' hL ':' mL"},
      {"m/d/yyyy h:mm", "date: M '/' d '/' yL ' ' h ':' mL"},
      {"[$-409]mmmm yyyy", "date: MLT ' ' yL"},
      {"yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"", "date: yL '\xE5\xB9\xB4' M '\xE6\x9C\x88'"},
      {"[Red]d-mmm", "date #FF0000: d '-' MT"},
      {"Short Date", "date: yL '-' ML '-' dL"},
      {"Long Time", "time: h ':' mL ':' sL ' ' ampm"},
      {"General Date", "date: yL '-' ML '-' dL ' ' hL ':' mL ':' sL"},
  };
  for (const auto& [code, expected] : cases)
    EXPECT_EQ(Describe(code), expected) << code;
}

// Codes this reader cannot render faithfully are refused as a whole, never half read.
TEST(NumberFormatTest, UntranslatableCodes) {
  // Several entries differ from an accepted code in one point: a fifth section, a text section
  // before a number, digits in two separate places, a bracket or quote left open, or an exponent
  // or denominator without digits. A currency symbol is also refused beside a percent sign or date
  // parts.
  const std::string cases[] = {
      "0\"unclosed",
      "[Red0",
      "0;0;0;@;0",
      "x0",
      "0.00 B",
      "000-000",
      "0 \"x\" 0",
      "yyyy 0",
      "[DBNum1]0",
      "[Color9]0",
      "[>=abc]0",
      "@;0",
      "@ 0",
      "0%@",
      "[$\xE2\x82\xAC]0%",
      "[$\xE2\x82\xAC]yyyy",
      "0.0E+",
      "ggg yyyy",
      "# ?/",
      "\\",
      "0.00E+00%",
      "Yes/No",
  };
  for (const std::string& code : cases)
    EXPECT_EQ(Describe(code), "untranslatable") << code;
}

TEST(NumberFormatTest, DateTimeFormatsAreRecognised) {
  // The first section decides, so yyyy;0 is a date format and 0;yyyy is not. A quoted or escaped d
  // is plain text. A code that cannot be parsed as a whole, such as yyyy 0, gives false despite
  // its date letters.
  const std::pair<std::string, bool> cases[] = {
      {"yyyy-mm-dd", true},
      {"hh:mm", true},
      {"[h]:mm", true},
      {"d-mmm", true},
      {"AM/PM h", true},
      {"Short Date", true},
      {"Medium Time", true},
      {"General Date", true},
      {"General", false},
      {"", false},
      {"0.00", false},
      {"\"d\"0", false},
      {"\\d0", false},
      {"[Red]0", false},
      {"@", false},
      {"0;yyyy", false},
      {"yyyy;0", true},
      {"yyyy 0", false},
      {"\"unclosed yyyy", false},
  };
  for (const auto& [code, expected] : cases)
    EXPECT_EQ(IsDateTimeFormat(code), expected) << code;
}

}  // namespace
}  // namespace kelvane
