/*
 * Turns model enumerations into words, colors into hex digits and lengths from one unit into
 * another. The word functions each pass a static table to WordOf, which checks the range and
 * returns a reference that stays valid after the call. The length conversions go through
 * millimetres using kMMPerPoint and round with NearestEven, to hundredths for points and
 * millimetres and to whole numbers for pixels. That rounding makes them lossy, so converting there
 * and back may not return the starting value.
 */
#include "kelvane/model/enums.h"

#include <array>
#include <cmath>
#include <limits>

namespace kelvane {

namespace {

// Looks up the word of an enumeration value; values outside the table give an empty text.
template <std::size_t N>
const std::string& WordOf(const std::array<std::string, N>& words, int32_t value) {
  // Static because it is returned by reference; a local string would be gone when the caller reads
  // it.
  static const std::string empty;
  if (value < 0 || static_cast<std::size_t>(value) >= N) return empty;
  return words[static_cast<std::size_t>(value)];
}

}  // namespace

const std::string& HorizontalAlignmentText(TKHorizontalAlignment value) {
  // The position in the table is the enumeration value, so both must keep the same order: KHCenter
  // is 2 and finds "Center".
  static const std::array<std::string, 9> words = {"Automatic",
                                                   "Left",
                                                   "Center",
                                                   "Right",
                                                   "Fill",
                                                   "Justify",
                                                   "CenterAcrossSelection",
                                                   "Distributed",
                                                   "JustifyDistributed"};
  return WordOf(words, value);
}

const std::string& VerticalAlignmentText(TKVerticalAlignment value) {
  static const std::array<std::string, 7> words = {
      "Automatic", "Top", "Bottom", "Center", "Justify", "Distributed", "JustifyDistributed"};
  return WordOf(words, value);
}

const std::string& BorderTypeText(TKBorderType value) {
  static const std::array<std::string, 8> words = {
      "None", "Continuous", "Dot", "Dash", "DashDot", "DashDotDot", "SlantDashDot", "Double"};
  return WordOf(words, value);
}

const std::string& CellPatternText(TKCellPattern value) {
  static const std::array<std::string, 19> words = {"None",           "Solid",
                                                    "Gray75",         "Gray50",
                                                    "Gray25",         "Gray125",
                                                    "Gray0625",       "HorzStripe",
                                                    "VertStripe",     "ReverseDiagStripe",
                                                    "DiagStripe",     "DiagCross",
                                                    "ThickDiagCross", "ThinHorzStripe",
                                                    "ThinVertStripe", "ThinReverseDiagStripe",
                                                    "ThinDiagStripe", "ThinHorzCross",
                                                    "ThinDiagCross"};
  return WordOf(words, value);
}

const std::string& CellTypeText(TKCellType value) {
  static const std::array<std::string, 5> words = {"Number", "DateTime", "Boolean", "String",
                                                   "Error"};
  return WordOf(words, value);
}

std::string ColorToHex(TGraphicsColor color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto rgb = static_cast<uint32_t>(ResolveColor(color));
  std::string text(6, '0');
  // 0x00BBGGRR: red first, then green, then blue.
  for (int byte = 0; byte < 3; ++byte) {
    // A resolved color of 0x000080FF yields FF, 80 and 00 in turn, giving "FF8000".
    const uint32_t value = (rgb >> (8 * byte)) & 0xFFu;
    text[static_cast<std::size_t>(2 * byte)] = kDigits[value >> 4];
    text[static_cast<std::size_t>(2 * byte + 1)] = kDigits[value & 0xFu];
  }
  return text;
}

// Relies on the default rounding mode (to nearest, ties to even).
double NearestEven(double x) {
  return std::nearbyint(x);
}

double Hundredths(double x) {
  // Ties go to the even hundredth: 0.125 becomes 12.5, then 12, and returns 0.12, while 0.375
  // returns 0.38.
  return NearestEven(x * 100) / 100;
}

double PixelsToPoints(int32_t pixels, double mmPerPixel) {
  // 20 pixels of 0.2646 mm are 5.292 mm, which is 15 points.
  const double points = static_cast<double>(pixels) * mmPerPixel / kMMPerPoint;
  return Hundredths(points);
}

int32_t PointsToPixels(double points, double mmPerPixel) {
  const double pixels = NearestEven(kMMPerPoint * points / mmPerPixel);
  // Values that do not fit are clamped rather than converted with undefined behaviour.
  if (std::isnan(pixels)) return 0;
  // Also catches positive infinity, such as a positive length divided by an mmPerPixel of zero.
  if (pixels >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (pixels <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(pixels);
}

double PointsToMM(double points) {
  return Hundredths(points * kMMPerPoint);
}

double MMToPoints(double mm) {
  // Ten points become 3.528 mm, rounded to 3.53 by PointsToMM; converting that back here gives
  // 10.01.
  return Hundredths(mm / kMMPerPoint);
}

}  // namespace kelvane
