/*
 * Checks the free functions that turn enum values into words, colors into hex text, and lengths
 * between points, millimetres and pixels. The tests are table driven: a local array lists inputs
 * with expected results and a loop runs through it, so a new case is a new row. No state passes
 * from one test to another. Sizes already rounded to hundredths are compared with
 * EXPECT_DOUBLE_EQ, words and pixel counts exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kelvane/model/enums.h"

namespace kelvane {
namespace {

// One enum family. A word's position in the list is the enum value it is expected for, so the
// order of the words matters as much as their spelling.
struct WordsCase {
  const char* family;
  // Takes a plain int32_t so that functions over different enum types fit in one table. The
  // lambdas spell out the reference return type; without it they would return a copy, and the
  // reference handed on would dangle.
  std::function<const std::string&(int32_t)> text;
  std::vector<std::string> words;  // in value order
};

TEST(EnumWords, EveryValueHasItsWordAndValuesOutsideGiveEmptyText) {
  const std::vector<WordsCase> cases = {
      {"horizontal",
       [](int32_t v) -> const std::string& {
         return HorizontalAlignmentText(static_cast<TKHorizontalAlignment>(v));
       },
       {"Automatic", "Left", "Center", "Right", "Fill", "Justify", "CenterAcrossSelection",
        "Distributed", "JustifyDistributed"}},
      {"vertical",
       [](int32_t v) -> const std::string& {
         return VerticalAlignmentText(static_cast<TKVerticalAlignment>(v));
       },
       {"Automatic", "Top", "Bottom", "Center", "Justify", "Distributed", "JustifyDistributed"}},
      {"border",
       [](int32_t v) -> const std::string& { return BorderTypeText(static_cast<TKBorderType>(v)); },
       {"None", "Continuous", "Dot", "Dash", "DashDot", "DashDotDot", "SlantDashDot", "Double"}},
      {"pattern",
       [](int32_t v) -> const std::string& {
         return CellPatternText(static_cast<TKCellPattern>(v));
       },
       {"None", "Solid", "Gray75", "Gray50", "Gray25", "Gray125", "Gray0625", "HorzStripe",
        "VertStripe", "ReverseDiagStripe", "DiagStripe", "DiagCross", "ThickDiagCross",
        "ThinHorzStripe", "ThinVertStripe", "ThinReverseDiagStripe", "ThinDiagStripe",
        "ThinHorzCross", "ThinDiagCross"}},
      {"cell type",
       [](int32_t v) -> const std::string& { return CellTypeText(static_cast<TKCellType>(v)); },
       {"Number", "DateTime", "Boolean", "String", "Error"}},
  };
  for (const WordsCase& c : cases) {
    SCOPED_TRACE(c.family);
    for (std::size_t v = 0; v < c.words.size(); ++v) {
      EXPECT_EQ(c.text(static_cast<int32_t>(v)), c.words[v]) << "value " << v;
    }
    // The nearest values on both sides of the range. For the cell types, with five words, these
    // are -1 and 5.
    EXPECT_EQ(c.text(-1), "");
    EXPECT_EQ(c.text(static_cast<int32_t>(c.words.size())), "");
  }
}

TEST(ColorToHex, WritesRedGreenBlueOfTheResolvedColor) {
  // Red sits in the lowest byte, so the bytes come out in reverse: 0x000FAB12 gives 12, AB, 0F.
  const struct {
    TGraphicsColor color;
    const char* hex;
  } cases[] = {
      {0x00CCFFCC, "CCFFCC"}, {0x000000FF, "FF0000"},  // red
      {0x00FF0000, "0000FF"},                          // blue
      {0x000FAB12, "12AB0F"}, {clBlack, "000000"},
      {clWindow, "FFFFFF"},   // system color, white window background
      {clDefault, "000000"},  // low 24 bits
      {clNone, "FFFFFF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColorToHex(c.color), c.hex) << std::hex << c.color;
}

// Ties go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4. A result of negative zero
// for -0.5 would also pass, as it compares equal to 0.
TEST(Rounding, NearestGoesToEvenOnTies) {
  const struct {
    double x, nearest;
  } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},    {-0.5, 0},
               {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {7, 7}};
  for (const auto& c : cases)
    EXPECT_EQ(NearestEven(c.x), c.nearest) << c.x;
}

// 0.125 and 0.375 are exact in binary, so scaling by 100 gives the true ties 12.5 and 37.5, which
// go to 12 and 38.
TEST(Rounding, HundredthsRoundTheScaledValue) {
  const struct {
    double x, rounded;
  } cases[] = {{0.125, 0.12}, {0.375, 0.38}, {12.3456, 12.35}, {4.4982, 4.5}, {-0.125, -0.12},
               {48, 48},      {0, 0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(Hundredths(c.x), c.rounded) << c.x;
}

// The constant is 0.3528 mm per point, and results are rounded to hundredths: 12.75 * 0.3528 =
// 4.4982 becomes 4.5.
TEST(Conversions, MillimetresUseTheFixedConstant) {
  const struct {
    const char* name;
    double (*convert)(double);
    double in, out;
  } cases[] = {
      {"PointsToMM", PointsToMM, 12.75, 4.5},    // 4.4982
      {"PointsToMM", PointsToMM, 48, 16.93},     // 16.9344
      {"PointsToMM", PointsToMM, -12.75, -4.5},  // no range check
      {"PointsToMM", PointsToMM, 72, 25.4},      // 25.4016, not exactly an inch
      {"MMToPoints", MMToPoints, 10, 28.34},     // 28.3447
      {"MMToPoints", MMToPoints, 40, 113.38},    // 113.378
      {"MMToPoints", MMToPoints, 25.4, 72},      // 71.995
      {"MMToPoints", MMToPoints, -10, -28.34},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(c.convert(c.in), c.out) << c.name << "(" << c.in << ")";
  }
}

// Pixels are points * 0.3528 / mmPerPixel, rounded to the nearest whole number with ties to even.
TEST(Conversions, PixelsAndPoints) {
  const struct {
    double points, mmPerPixel;
    int32_t pixels;
  } toPixels[] = {
      {12.75, 0.265, 17},  // 16.97
      {48, 0.265, 64},     // 63.90
      {2.5, 0.3528, 2},    // exactly 2.5
      {4.5, 0.3528, 4},    // exactly 4.5
      {1, 0.1008, 4},      // exactly 3.5
      {-2.5, 0.3528, -2}, {0, 0.265, 0},
  };
  for (const auto& c : toPixels) {
    EXPECT_EQ(PointsToPixels(c.points, c.mmPerPixel), c.pixels)
        << c.points << " pt at " << c.mmPerPixel;
  }
  // The way back does not restore the start: 12.75 pt is 17 pixels, but 17 * 0.265 / 0.3528 =
  // 12.769, stored as 12.77.
  const struct {
    int32_t pixels;
    double mmPerPixel, points;
  } toPoints[] = {{17, 0.265, 12.77}, {64, 0.265, 48.07}, {-17, 0.265, -12.77}, {0, 0.3, 0}};
  for (const auto& c : toPoints) {
    EXPECT_DOUBLE_EQ(PixelsToPoints(c.pixels, c.mmPerPixel), c.points)
        << c.pixels << " px at " << c.mmPerPixel;
  }
}

// Casting a double outside the int32_t range is undefined in C++, so the limits have to be applied
// before the cast. NaN lies on neither side and gives 0.
TEST(Conversions, PixelCountsThatDoNotFitAreClamped) {
  constexpr double kHuge = 1e300;
  EXPECT_EQ(PointsToPixels(kHuge, 0.265), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(PointsToPixels(-kHuge, 0.265), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(PointsToPixels(std::nan(""), 0.265), 0);
}

}  // namespace
}  // namespace kelvane
