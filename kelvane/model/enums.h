// Enumerations of the model, their SpreadsheetML words, color text and length conversions.
#pragma once

#include <cstdint>
#include <string>

#include "kelvane/export.h"
#include "kelvane/toolkit/graphics.h"

namespace kelvane {

enum TKBorderType : int32_t {
  KLNone,
  KLContinuous,
  KLDot,
  KLDash,
  KLDashDot,
  KLDashDotDot,
  KLSlantDashDot,
  KLDouble
};

enum TKHorizontalAlignment : int32_t {
  KHAutomatic,
  KHLeft,
  KHCenter,
  KHRight,
  KHFill,
  KHJustify,
  KHCenterAcrossSelection,
  KHDistributed,
  KHJustifyDistributed
};

enum TKVerticalAlignment : int32_t {
  KVAutomatic,
  KVTop,
  KVBottom,
  KVCenter,
  KVJustify,
  KVDistributed,
  KVJustifyDistributed
};

enum TKCellPattern : int32_t {
  KPNone,
  KPSolid,
  KPGray75,
  KPGray50,
  KPGray25,
  KPGray125,
  KPGray0625,
  KPHorzStripe,
  KPVertStripe,
  KPReverseDiagStripe,
  KPDiagStripe,
  KPDiagCross,
  KPThickDiagCross,
  KPThinHorzStripe,
  KPThinVertStripe,
  KPThinReverseDiagStripe,
  KPThinDiagStripe,
  KPThinHorzCross,
  KPThinDiagCross
};

enum TKCellType : int32_t { KLNumber, KLDateTime, KLBoolean, KLString, KLError };

/// A value a cast may have put outside its enumeration becomes the enumeration's default
/// (the value a new object has); the model's setters store values through these.
constexpr TKBorderType KnownBorderType(TKBorderType value) {
  return value >= KLNone && value <= KLDouble ? value : KLNone;
}
constexpr TKHorizontalAlignment KnownHorizontalAlignment(TKHorizontalAlignment value) {
  return value >= KHAutomatic && value <= KHJustifyDistributed ? value : KHAutomatic;
}
constexpr TKVerticalAlignment KnownVerticalAlignment(TKVerticalAlignment value) {
  return value >= KVAutomatic && value <= KVJustifyDistributed ? value : KVAutomatic;
}
constexpr TKCellPattern KnownCellPattern(TKCellPattern value) {
  return value >= KPNone && value <= KPThinDiagCross ? value : KPNone;
}
constexpr TKCellType KnownCellType(TKCellType value) {
  return value >= KLNumber && value <= KLError ? value : KLString;
}

/// SpreadsheetML words: the value's name without its two-letter prefix ("Center", "Gray0625").
/// A value outside its enumeration gives an empty text.
KELVANE_API const std::string& HorizontalAlignmentText(TKHorizontalAlignment value);
KELVANE_API const std::string& VerticalAlignmentText(TKVerticalAlignment value);
KELVANE_API const std::string& BorderTypeText(TKBorderType value);
KELVANE_API const std::string& CellPatternText(TKCellPattern value);
KELVANE_API const std::string& CellTypeText(TKCellType value);

/// Six uppercase hex digits, red then green then blue, of the resolved color ("FF0000").
KELVANE_API std::string ColorToHex(TGraphicsColor color);

/// Millimetres per point used by every conversion (exactly this constant).
inline constexpr double kMMPerPoint = 0.3528;

/// The integer nearest to x, ties to even.
KELVANE_API double NearestEven(double x);
/// x rounded to hundredths: NearestEven(x * 100) / 100.
KELVANE_API double Hundredths(double x);

KELVANE_API double PixelsToPoints(int32_t pixels, double mmPerPixel);
KELVANE_API int32_t PointsToPixels(double points, double mmPerPixel);
KELVANE_API double PointsToMM(double points);
KELVANE_API double MMToPoints(double mm);

}  // namespace kelvane
