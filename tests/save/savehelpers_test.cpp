/*
 * Checks the helpers that the save code shares: the choice and naming of sheets, texts for
 * numbers, dates and column letters, the step from local time to UTC, folder paths and the XML
 * declaration. Most tests run a table of inputs with their expected results. The number texts are
 * also tried on random input, where one conversion is compared with another or the text is read
 * back to the same double. The sheet lists use a parameterised suite, so each case is reported
 * under its own name.
 */
#include "kelvane/save/savehelpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kelvane/model/kelvane.h"
#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/ksspxml.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using testsupport::ScopedTimeZone;
using testsupport::TempFolder;

using Strings = std::vector<std::string>;
using Ints = std::vector<int32_t>;

// Date-time of a calendar date and time of day (1 January 1970 is day 25569).
TDateTime DateTimeOf(int year, int month, int day, int hour, int minute, double second) {
  // Builds expected dates without the helpers under test. timegm reads the fields as UTC, so the
  // result does not depend on the time zone that a test has set.
  std::tm fields{};
  // The tm structure counts years from 1900 and months from 0.
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  const double days = static_cast<double>(timegm(&fields)) / 86400.0 + 25569.0;
  // Before 30 December 1899 the day counts towards zero and the time is added to its size.
  const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
  // For example, 1 June 1850 is day -18109, and 18:00 on it is -18109.75, not -18108.25.
  return days >= 0 ? days + time : days - time;
}

// --- PrepareSheetLists ---------------------------------------------------------------

struct SheetListCase {
  // Printed when the case fails and also turned into the test's name, so it must stay unique after
  // its punctuation and blanks become underscores.
  const char* what;
  Strings sheetNamesInWorkbook;
  Ints sheetIndexes;
  // Matched by position with the chosen sheets, not with the workbook's sheets. A sheet without a
  // given name uses its own.
  Strings givenNames;
  // The expected return value: whether at least one sheet is left to save.
  bool chosen;
  Ints indexes;
  Strings names;
};

// GoogleTest finds this by argument-dependent lookup and prints the description in place of the
// structure's raw bytes.
void PrintTo(const SheetListCase& c, std::ostream* os) {
  *os << c.what;
}

class PrepareSheetListsTest : public testing::TestWithParam<SheetListCase> {};

TEST_P(PrepareSheetListsTest, ChoosesAndNamesSheets) {
  const SheetListCase& c = GetParam();
  TKelvane workbook;
  workbook.Sheets().SetCount(static_cast<int32_t>(c.sheetNamesInWorkbook.size()));
  for (std::size_t i = 0; i < c.sheetNamesInWorkbook.size(); ++i)
    workbook.Sheets().Sheet(static_cast<int32_t>(i))->SetName(c.sheetNamesInWorkbook[i]);

  // The outputs start with old content, so a call that appended to them or left them alone would
  // fail the comparison.
  TKLSaveIntArray indexes{99};
  TKLSaveStrArray names{"stale"};
  int32_t count = -1;
  const bool chosen =
      PrepareSheetLists(workbook, c.sheetIndexes, c.givenNames, indexes, names, count);

  EXPECT_EQ(chosen, c.chosen);
  EXPECT_EQ(count, static_cast<int32_t>(c.indexes.size()));
  EXPECT_EQ(indexes, c.indexes);
  // The names are compared only if sheets were chosen. The index list and the count must be empty
  // and 0 otherwise.
  if (c.chosen) {
    EXPECT_EQ(names, c.names);
  }
}

// Among three sheets the indexes 2, 0, 7, 2 lose the 7, and the second S2 is renamed S2(1). A new
// name can itself collide: with "A", "A", "A(1)" the second becomes "A(1)", which then clashes
// with the third and makes that one "A(2)". Names of blanks and control characters alone become
// "list", but an empty name passed by the caller is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareSheetListsTest,
    testing::Values(
        SheetListCase{"all sheets in order", {"A", "B"}, {}, {}, true, {0, 1}, {"A", "B"}},
        SheetListCase{"invalid dropped, repeats kept and renamed",
                      {"S0", "S1", "S2"},
                      {2, 0, 7, 2},
                      {},
                      true,
                      {2, 0, 2},
                      {"S2", "S0", "S2(1)"}},
        SheetListCase{"negative index dropped", {"S0"}, {-1, 0}, {}, true, {0}, {"S0"}},
        SheetListCase{"no sheets", {}, {}, {}, false, {}, {}},
        SheetListCase{"all indexes out of range", {"S0", "S1"}, {5, -1, 2}, {}, false, {}, {}},
        SheetListCase{"extra given names ignored",
                      {"S0", "S1", "S2"},
                      {},
                      {"a", "b", "c", "d", "e"},
                      true,
                      {0, 1, 2},
                      {"a", "b", "c"}},
        SheetListCase{"fewer given names than sheets",
                      {"S0", "S1", "S2"},
                      {},
                      {"x"},
                      true,
                      {0, 1, 2},
                      {"x", "S1", "S2"}},
        SheetListCase{"given names follow the selection",
                      {"S0", "S1", "S2"},
                      {2, 1},
                      {"x"},
                      true,
                      {2, 1},
                      {"x", "S1"}},
        SheetListCase{"blank sheet names become list",
                      {"   ", "", "\t\x01"},
                      {},
                      {},
                      true,
                      {0, 1, 2},
                      {"list", "list(1)", "list(2)"}},
        SheetListCase{"names with content keep their blanks", {" a "}, {}, {}, true, {0}, {" a "}},
        SheetListCase{
            "empty given names stay empty", {"S0", "S1"}, {}, {"", ""}, true, {0, 1}, {"", "(1)"}},
        SheetListCase{"ASCII case ignored",
                      {"Sheet", "sheet", "SHEET"},
                      {},
                      {},
                      true,
                      {0, 1, 2},
                      {"Sheet", "sheet(1)", "SHEET(2)"}},
        SheetListCase{"other bytes compared exactly",
                      {"\xC3\xA9", "\xC3\x89"},
                      {},
                      {},
                      true,
                      {0, 1},
                      {"\xC3\xA9", "\xC3\x89"}},
        SheetListCase{"numeric counter incremented",
                      {"A(1)", "A(1)"},
                      {},
                      {},
                      true,
                      {0, 1},
                      {"A(1)", "A(2)"}},
        SheetListCase{"non-numeric counter replaced",
                      {"A(x)", "A(x)"},
                      {},
                      {},
                      true,
                      {0, 1},
                      {"A(x)", "A(1)"}},
        SheetListCase{
            "empty parentheses replaced", {"A()", "A()"}, {}, {}, true, {0, 1}, {"A()", "A(1)"}},
        SheetListCase{"renaming restarts the scan",
                      {"A", "A", "A(1)"},
                      {},
                      {},
                      true,
                      {0, 1, 2},
                      {"A", "A(1)", "A(2)"}}),
    [](const testing::TestParamInfo<SheetListCase>& info) {
      // GoogleTest does not accept blanks or punctuation in parameter names, so each such
      // character becomes an underscore.
      std::string name;
      for (const char* p = info.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// --- Small text conversions ----------------------------------------------------------

TEST(ColumnLettersTest, CountsInBase26WithoutZero) {
  struct Case {
    int32_t index;
    bool startsFromZero;
    const char* letters;
  };
  // There is no digit for zero: 26 names of one letter and 676 of two make 702, so counting from
  // zero 701 is "ZZ" and 702 is "AAA". An index before the first column gives an empty text, which
  // is 0 when counting from one.
  const Case cases[] = {{0, true, "A"},      {25, true, "Z"},    {26, true, "AA"}, {27, true, "AB"},
                        {701, true, "ZZ"},   {702, true, "AAA"}, {1, false, "A"},  {26, false, "Z"},
                        {27, false, "AA"},   {0, false, ""},     {-1, true, ""},   {-5, false, ""},
                        {16383, true, "XFD"}};
  for (const Case& c : cases)
    EXPECT_EQ(ColumnLetters(c.index, c.startsFromZero), c.letters)
        << c.index << " " << c.startsFromZero;
}

TEST(BoolToTextTest, Words) {
  EXPECT_EQ(BoolToText(true), "true");
  EXPECT_EQ(BoolToText(false), "false");
}

TEST(ZeroPadTest, PadsButNeverCuts) {
  struct Case {
    int32_t value, width;
    const char* text;
  };
  // The width is a minimum: 12345 at width 4 keeps its five digits, and 0 at width 0 still gives
  // one digit.
  const Case cases[] = {{0, 2, "00"}, {12345, 4, "12345"}, {7, 4, "0007"},
                        {0, 0, "0"},  {2012, 4, "2012"},   {5, 1, "5"}};
  for (const Case& c : cases)
    EXPECT_EQ(ZeroPad(c.value, c.width), c.text) << c.value;
}

TEST(ISODateTimeTest, DropsFractionOfSecond) {
  struct Case {
    TDateTime value;
    const char* text;
  };
  // Seconds are cut, not rounded: 3.9 gives 03. Day 0 is 30 December 1899, so 1.5 is noon on the
  // 31st.
  const Case cases[] = {
      {DateTimeOf(2012, 1, 1, 9, 5, 3.9), "2012-01-01T09:05:03"},
      {DateTimeOf(2011, 3, 5, 14, 7, 9), "2011-03-05T14:07:09"},
      {DateTimeOf(1999, 12, 31, 23, 59, 59.4), "1999-12-31T23:59:59"},
      {DateTimeOf(2024, 2, 29, 0, 0, 0), "2024-02-29T00:00:00"},
      {0.0, "1899-12-30T00:00:00"},
      {1.5, "1899-12-31T12:00:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ISODateTime(c.value), c.text);
}

TEST(TextToFloatTest, ReadsCommaOrDotAndDropsSpaces) {
  struct Case {
    const char* text;
    double defaultValue;
    double expected;
  };
  // Blanks go even from between digits, so "1 5" is 15. A text that is empty after that gives 0,
  // not the default; the default is for texts that are no number, such as "1.234,5" with its two
  // separators, and for "inf", "nan" and hexadecimal.
  const Case cases[] = {
      {"1,5", 9, 1.5},     {"1.5", 9, 1.5}, {" 1 . 5 ", 9, 1.5}, {"1 5", 9, 15},
      {"1.234,5", 9, 9},   {"", 7, 0},      {"  \t ", 7, 0},     {"abc", 9, 9},
      {"-2,25", 9, -2.25}, {"+3", 9, 3},    {"1e3", 9, 1000},    {"inf", 9, 9},
      {"nan", 9, 9},       {"0x10", 9, 9},  {"1.", 9, 1},        {"--1", 9, 9},
      {"+-1", 9, 9},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TextToFloat(c.text, c.defaultValue), c.expected) << '"' << c.text << '"';
}

TEST(TextToBoolTest, LooksAtFirstCharacterOnly) {
  struct Case {
    const char* text;
    bool defaultValue;
    bool expected;
  };
  // "yes" gives the default, since its first letter decides nothing. A minus sign counts as true,
  // as in "-1". Leading blanks are not skipped, so " 1" gives the default as well.
  const Case cases[] = {{"yes", true, true},   {"yes", false, false}, {"False", true, false},
                        {"-1", false, true},   {"1", false, true},    {"T", false, true},
                        {"true", false, true}, {"0", true, false},    {"f", true, false},
                        {"", true, true},      {"", false, false},    {" 1", false, false}};
  for (const Case& c : cases)
    EXPECT_EQ(TextToBool(c.text, c.defaultValue), c.expected) << '"' << c.text << '"';
}

TEST(FloatDotTextTest, EveryCommaBecomesDot) {
  EXPECT_EQ(FloatDotText("1,5"), "1.5");
  EXPECT_EQ(FloatDotText("1,2,3"), "1.2.3");
  EXPECT_EQ(FloatDotText("12.75"), "12.75");
  EXPECT_EQ(FloatDotText(""), "");
}

// --- Number texts ----------------------------------------------------------------------

TEST(FormatDecimalsTest, PatternsOfWidthsAndMargins) {
  struct Case {
    double value;
    int32_t decimals;
    const char* text;
  };
  // The count of decimals is an upper limit, as zeros at the end are dropped: 20 / 25.4 rounded to
  // 15 places ends in a zero and shows 14. Rounding may carry into the whole part (99.999999 gives
  // "100"), and a value that rounds to zero loses its minus sign.
  const Case cases[] = {
      {48, 5, "48"},
      {12.75, 5, "12.75"},
      {48.004, 5, "48.004"},
      {1.234567, 5, "1.23457"},
      {0.5, 5, "0.5"},
      {-2.5, 5, "-2.5"},
      {1e-7, 5, "0"},
      {-1e-7, 5, "0"},
      {0.0, 5, "0"},
      {-0.0, 5, "0"},
      {99.999999, 5, "100"},
      {123456789.123456, 5, "123456789.12346"},
      {1e20, 2, "100000000000000000000"},
      {25 / 25.4, 15, "0.984251968503937"},
      {20 / 25.4, 15, "0.78740157480315"},
      {0 / 25.4, 15, "0"},
      {10 / 25.4, 2, "0.39"},
      {13 / 25.4, 2, "0.51"},
      {7.0, 0, "7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDecimals(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(ShortestDecimalTextTest, RoundTripsWithoutExponent) {
  struct Case {
    double value;
    const char* text;
  };
  // Unlike ShortestNumberText, this one writes 1e21 in full and drops the sign of a negative zero.
  const Case cases[] = {
      {0.0, "0"},           {-0.0, "0"},  {1.23456789, "1.23456789"},
      {1e-8, "0.00000001"}, {0.1, "0.1"}, {1e21, "1000000000000000000000"},
      {-2.5, "-2.5"},       {123, "123"}, {0.30000000000000004, "0.30000000000000004"}};
  for (const Case& c : cases)
    EXPECT_EQ(ShortestDecimalText(c.value), c.text) << c.value;
  // Every text reads back as the same double.
  for (double v : {1.0 / 3.0, 2.0 / 3.0, 1e-300, 4.35, 1e300})
    EXPECT_EQ(std::strtod(ShortestDecimalText(v).c_str(), nullptr), v) << v;
}

TEST(NumberValueTextTest, GivesTheConvertedValueForEveryText) {
  // Texts kept as they are and texts that must be converted, each against the conversion.
  const char* const texts[] = {"0",
                               "-0",
                               "0.0",
                               "-0.5",
                               "12345.67",
                               "1.50",
                               "007",
                               "1e5",
                               "1,5",
                               " 42",
                               "+3",
                               ".5",
                               "5.",
                               "-",
                               "",
                               "abc",
                               "1.2.3",
                               "--1",
                               "123456789012345",
                               "1234567890123456",
                               "0.1",
                               "0.30000000000000004",
                               "0.000000000000001",
                               "99999999999999.9",
                               "9999999999999999",
                               "0.00000000000000000001",
                               "0.000000000000000000001",
                               "1000000000000000000000",
                               "-123.456",
                               "4.35"};
  // The default of 0 makes unreadable texts such as "abc" or "--1" come out as "0" on both sides.
  for (const char* text : texts)
    EXPECT_EQ(NumberValueText(text), ShortestNumberText(TextToFloat(text, 0))) << text;
  // Random decimals of every length up to 18 digits, with signs and zeros at both ends.
  std::mt19937_64 random(20261221);
  for (int i = 0; i < 200000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    // Up to 9 digits on each side of the point, 18 together.
    const int whole = static_cast<int>(random() % 10);
    const int fraction = static_cast<int>(random() % 10);
    // The first digit is drawn from 1 to 9 two times in three and from 0 to 9 otherwise, so
    // numbers with leading zeros turn up too.
    for (int d = 0; d < whole; ++d)
      text +=
          static_cast<char>('0' + (d == 0 && random() % 3 != 0 ? 1 + random() % 9 : random() % 10));
    // Without whole digits a single 0 is written, so the random texts have forms like "-0.25" but
    // not ".25".
    if (whole == 0) text += '0';
    if (fraction > 0) {
      text += '.';
      for (int d = 0; d < fraction; ++d)
        text += static_cast<char>('0' + random() % 10);
    }
    ASSERT_EQ(NumberValueText(text), ShortestNumberText(TextToFloat(text, 0))) << text;
  }
}

TEST(ShortestNumberTextTest, ShortestDigitsWithAnExponentOutsidePlainRange) {
  struct Case {
    double value;
    const char* text;
  };
  // The cases mark where the notation changes: 1e-7 and 1e20 are plain, 9.9e-8 and 1e21 have an
  // exponent of at least two digits. Plain whole numbers show the double's exact value, so
  // 1234567890123456789 ends in 768, the nearest double.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},  // the sign of a negative zero is kept
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {100000, "100000"},
      {1e-7, "0.0000001"},
      {1.5e-7, "0.00000015"},
      {9.9e-8, "9.9e-08"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1e308, "1e+308"},
      {5e-324, "5e-324"},
      {-1.7976931348623157e308, "-1.7976931348623157e+308"},
      {0.30000000000000004, "0.30000000000000004"},
      {1234567890123456789.0, "1234567890123456768"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShortestNumberText(c.value), c.text) << c.value;
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    // Random bit patterns reach the whole range of exponents, which random decimal values would
    // hardly do.
    const double v = std::bit_cast<double>(random());
    // Patterns for infinity and NaN have no decimal digits to check.
    if (!std::isfinite(v)) continue;
    const std::string text = ShortestNumberText(v);
    // Compares bits, not values, because 0 and -0 are equal as doubles and a lost sign would go
    // unseen.
    ASSERT_EQ(std::bit_cast<uint64_t>(std::strtod(text.c_str(), nullptr)),
              std::bit_cast<uint64_t>(v))
        << text;
    // The longest text is a negative value just above 1e-7 with 17 digits: the sign, "0.", six
    // zeros and the digits make 26 characters.
    ASSERT_LE(text.size(), 26u) << text;
  }
}

TEST(NumberDataTextTest, NumbersInTheFormatsNotationOthersRefused) {
  struct Case {
    const char* data;
    bool number;
    const char* text;
  };
  // A value beyond the range of a double, such as 1e999, is refused, while the tiny 5e-324 is
  // accepted. Accepted data is rewritten, not copied: "007" becomes "7" and "2.5e3" becomes
  // "2500".
  const Case cases[] = {
      {"1,5", true, "1.5"},     {"1.5", true, "1.5"},      {" 3 ", true, "3"},
      {"-0", true, "-0"},       {"1e308", true, "1e+308"}, {"5e-324", true, "5e-324"},
      {"2.5e3", true, "2500"},  {"007", true, "7"},        {"+4", true, "4"},
      {"abc", false, "kept"},   {"1e999", false, "kept"},  {"nan", false, "kept"},
      {"1.2.3", false, "kept"}, {"0x10", false, "kept"},   {"-", false, "kept"},
  };
  for (const Case& c : cases) {
    // Refused data must leave the caller's text untouched, which this content shows.
    std::string text = "kept";
    EXPECT_EQ(NumberDataText(c.data, text), c.number) << c.data;
    EXPECT_EQ(text, c.text) << c.data;
  }
}

TEST(EqualAtHundredthsTest, RoundsBothSidesTiesToEven) {
  struct Case {
    double a, b;
    bool equal;
  };
  // 0.125 and 0.375 are exact in binary and so are real ties: 12.5 hundredths go to the even 12
  // and 37.5 to the even 38. -0.004 rounds to a negative zero, which equals 0.
  const Case cases[] = {{48.004, 48, true},   {48.5, 48, false},   {48.006, 48, false},
                        {0.125, 0.12, true},  {0.375, 0.38, true}, {0.375, 0.37, false},
                        {12.75, 12.75, true}, {0, -0.004, true}};
  for (const Case& c : cases)
    EXPECT_EQ(EqualAtHundredths(c.a, c.b), c.equal) << c.a << " " << c.b;
}

// --- Time zones --------------------------------------------------------------------------

TEST(LocalToUTCTest, AppliesZoneOffsetAndDaylightSaving) {
  struct Case {
    const char* zone;
    TDateTime local;
    TDateTime utc;
  };
  // In POSIX zone texts a positive offset lies west of Greenwich, so "XYZ-3" is three hours ahead
  // of UTC and 01:30 becomes 22:30 of the day before. "EST5EDT" is five hours behind in January
  // and four in July, as its rule starts daylight saving in March and ends it in November.
  const Case cases[] = {
      {"UTC0", DateTimeOf(2011, 3, 5, 14, 7, 9), DateTimeOf(2011, 3, 5, 14, 7, 9)},
      {"XYZ-3", DateTimeOf(2011, 3, 5, 1, 30, 0), DateTimeOf(2011, 3, 4, 22, 30, 0)},
      {"EST5EDT,M3.2.0,M11.1.0", DateTimeOf(2020, 1, 15, 12, 0, 0),
       DateTimeOf(2020, 1, 15, 17, 0, 0)},
      {"EST5EDT,M3.2.0,M11.1.0", DateTimeOf(2020, 7, 15, 12, 0, 0),
       DateTimeOf(2020, 7, 15, 16, 0, 0)},
      {"XYZ-3", DateTimeOf(2012, 1, 1, 9, 5, 3.9), DateTimeOf(2012, 1, 1, 6, 5, 3.9)},
      // Before 30 December 1899 the result keeps the convention of a counted-down day.
      {"UTC0", DateTimeOf(1850, 6, 1, 18, 0, 0), DateTimeOf(1850, 6, 1, 18, 0, 0)},
      {"XYZ-3", DateTimeOf(1850, 6, 1, 12, 0, 0), DateTimeOf(1850, 6, 1, 9, 0, 0)},
  };
  for (const Case& c : cases) {
    // LocalToUTC takes no zone argument, so the zone has to be in place before the call.
    ScopedTimeZone zone(c.zone);
    const TDateTime utc = LocalToUTC(c.local);
    // The values are days held in doubles; the tolerance is one millisecond as a part of a day.
    EXPECT_NEAR(utc, c.utc, 1e-3 / 86400) << c.zone << " " << ISODateTime(utc);
  }
}

// --- Folders -------------------------------------------------------------------------------

TEST(EnsureFolderPathTest, AppendsSeparatorAndTellsExistence) {
  TempFolder folder;
  struct Case {
    std::string path;
    std::string after;
    bool exists;
  };
  // The separator is added even if the folder is missing, but not twice. An empty path stays
  // empty, since a lone "/" would name the root folder.
  const Case cases[] = {{folder.Path(), folder.Path() + "/", true},
                        {folder.Path() + "/", folder.Path() + "/", true},
                        {folder.Path() + "/missing", folder.Path() + "/missing/", false},
                        {"", "", false}};
  for (const Case& c : cases) {
    // A copy, because the function changes its argument in place.
    std::string path = c.path;
    EXPECT_EQ(EnsureFolderPath(path), c.exists) << c.path;
    EXPECT_EQ(path, c.after);
  }
}

TEST(DirectoryTest, ForceDirectoriesCreatesParentsAndRefusesFiles) {
  TempFolder folder;
  const std::string nested = folder.Path() + "/a/b/c";
  EXPECT_FALSE(DirectoryExists(nested));
  EXPECT_TRUE(ForceDirectories(nested));
  EXPECT_TRUE(DirectoryExists(nested));
  EXPECT_TRUE(ForceDirectories(nested));  // already there

  const std::string file = folder.Path() + "/file";
  // An ordinary file stands where a folder would be needed: it does not count as a folder, and
  // none can be created below it.
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(ForceDirectories(file + "/below"));
  EXPECT_FALSE(ForceDirectories(""));
  EXPECT_FALSE(DirectoryExists(""));
}

// --- The xml declaration -------------------------------------------------------------

TEST(WriteXMLHeaderTest, BomUnconvertedThenDeclaration) {
  struct Case {
    std::string codePage;
    std::string bom;
    std::string expected;
  };
  // An empty code page leaves out the encoding attribute. The lower-case "bom" is what proves that
  // the mark skips the converter, as it would otherwise come out in capitals.
  const Case cases[] = {
      {"UTF-8", "", "<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\"?>"},
      {"", "", "<?XML VERSION=\"1.0\"?>"},
      {"UTF-8", "\xEF\xBB\xBF", "\xEF\xBB\xBF<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\"?>"},
      {"windows-1252", "bom", "bom<?XML VERSION=\"1.0\" ENCODING=\"WINDOWS-1252\"?>"},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    TKsspXMLWriter writer;
    writer.SetTabLength(1);
    // Upper-casing shows which pieces went through the converter.
    writer.SetTextConverter([](const std::string& s) {
      std::string upper = s;
      for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return upper;
    });
    ASSERT_TRUE(writer.StartToStream(&stream));
    WriteXMLHeader(writer, c.codePage, c.bom);
    // The version and encoding attributes must not be left behind for the next element written.
    EXPECT_EQ(writer.Attributes().Count(), 0);
    // Moves what the writer still holds to the stream before its bytes are compared.
    writer.Flush();
    EXPECT_EQ(stream.Bytes(), c.expected);
    writer.SetNewLine(false);
    writer.Finish();
  }
}

}  // namespace
}  // namespace kelvane
