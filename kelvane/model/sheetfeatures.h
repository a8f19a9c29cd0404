// What a sheet holds beside its grid and options: merged areas, the autofilter, data
// validations and conditional formats, as one copyable value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/model/enums.h"
#include "kelvane/model/mergecells.h"
#include "kelvane/toolkit/graphics.h"

namespace kelvane {

/// One or more cell ranges (column and row, 0-based, inclusive) that a feature covers.
using TKRanges = std::vector<TRect>;

/// How a value is compared with one or two others. Filters take the six single-value ones.
enum TKCompareOperator : int32_t {
  KCBetween,
  KCNotBetween,
  KCEqual,
  KCNotEqual,
  KCGreater,
  KCLess,
  KCGreaterOrEqual,
  KCLessOrEqual
};

// ---- Autofilter -----------------------------------------------------------------------

/// What a filter criterion keeps.
enum TKFilterKind : int32_t {
  KFValues,   // rows whose cell shows one of Values
  KFCompare,  // rows whose cell compares with Value by Operator
  KFTop       // the Count largest (or, with Bottom, smallest) values, or Count percent
};

/// The criterion on one column of the filter range. The rows the criterion hides are the
/// caller's to hide (TKRowOptions::SetHidden): a writer states the criterion, it computes
/// nothing.
struct KELVANE_API TKFilterCriterion {
  int32_t Column = 0;  // 0-based within the filter range
  TKFilterKind Kind = KFValues;
  std::vector<std::string> Values;       // KFValues: the texts shown, as the cells show them
  TKCompareOperator Operator = KCEqual;  // KFCompare: one of the six single-value operators
  std::string Value;                     // KFCompare: a number ("100") or a text
  int32_t Count = 10;                    // KFTop: 1 to 500
  bool Bottom = false;                   // KFTop: the smallest instead of the largest
  bool Percent = false;                  // KFTop: Count is a percentage
  friend bool operator==(const TKFilterCriterion&, const TKFilterCriterion&) = default;
};

/// The autofilter of a sheet: filter buttons on the first row of Range, which holds the
/// headers, over the rows below it. An empty Range (Right < Left) is no autofilter.
struct KELVANE_API TKAutoFilter {
  TRect Range{0, 0, -1, -1};
  std::vector<TKFilterCriterion> Criteria;  // at most one per column
  bool Empty() const { return Range.Right < Range.Left || Range.Bottom < Range.Top; }
  friend bool operator==(const TKAutoFilter&, const TKAutoFilter&) = default;
};

// ---- Data validation ------------------------------------------------------------------

/// What a validated cell accepts.
enum TKValidationType : int32_t {
  KDVList,        // one of ListValues, or of the cells Formula1 names ("=$H$1:$H$5")
  KDVWhole,       // a whole number compared by Operator with Formula1 (and Formula2)
  KDVDecimal,     // a number, likewise
  KDVDate,        // a date: Formula1/2 are ISO dates ("2026-01-31") or formulas
  KDVTime,        // a time of day: Formula1/2 are "hh:mm[:ss]" or formulas
  KDVTextLength,  // a text whose length compares with Formula1 (and Formula2)
  KDVCustom       // any value for which the formula Formula1 is true
};

/// How the reader answers a value the validation refuses.
enum TKErrorStyle : int32_t { KDVStop, KDVWarning, KDVInformation };

/// A data validation on ranges. Formula1 and Formula2 are numbers, dates or times as the
/// type reads them, or formulas with their "=" in A1 notation as seen from the first
/// range's top-left cell; each writer writes them in its format's notation.
struct KELVANE_API TKDataValidation {
  TKRanges Ranges;
  TKValidationType Type = KDVList;
  TKCompareOperator Operator = KCBetween;  // not for KDVList and KDVCustom
  std::string Formula1;
  std::string Formula2;                 // KCBetween and KCNotBetween only
  std::vector<std::string> ListValues;  // KDVList; when empty, Formula1 names the cells
  bool AllowBlank = true;
  bool ShowDropDown = true;  // KDVList: the in-cell list
  bool ShowInputMessage = false;
  std::string InputTitle;
  std::string InputMessage;
  bool ShowErrorAlert = true;
  TKErrorStyle ErrorStyle = KDVStop;
  std::string ErrorTitle;
  std::string ErrorMessage;
  friend bool operator==(const TKDataValidation&, const TKDataValidation&) = default;
};

// ---- Conditional formats --------------------------------------------------------------

/// What a conditional rule tests.
enum TKConditionType : int32_t {
  KCFCellValue,     // the value compared by Operator with Formula1 (and Formula2)
  KCFFormula,       // the formula Formula1 is true (relative to the first cell)
  KCFContainsText,  // the text contains Text
  KCFBeginsWith,    // the text begins with Text
  KCFEndsWith,      // the text ends with Text
  KCFDuplicate,     // the value occurs more than once in the ranges
  KCFUnique,        // the value occurs once
  KCFTop,           // among the Rank largest (Bottom: smallest) values, or Rank percent
  KCFAboveAverage,  // above the ranges' average (Below: below it)
  KCFColorScale,    // a colour from ScaleColors by the value's place; no Format
  KCFDataBar,       // a bar of BarColor as long as the value's place; no Format
  KCFIconSet        // an icon of IconSet by the value's place; no Format
};

/// The format a true rule lays over the cell's own. Colours are clNone and the tri-state
/// flags -1 where the rule leaves the cell's own (0 off, 1 on).
struct KELVANE_API TKDifferentialFormat {
  TGraphicsColor FontColor = clNone;
  int8_t Bold = -1;
  int8_t Italic = -1;
  int8_t Underline = -1;
  int8_t StrikeOut = -1;
  TGraphicsColor FillColor = clNone;
  TKBorderType Border = KLNone;  // every edge of the cell; KLNone leaves the edges
  TGraphicsColor BorderColor = clBlack;
  std::string NumberFormat;  // a number format code; empty leaves the cell's
  bool Empty() const;
  friend bool operator==(const TKDifferentialFormat&, const TKDifferentialFormat&) = default;
};

/// One rule of a conditional format.
struct KELVANE_API TKConditionalRule {
  TKConditionType Type = KCFCellValue;
  TKCompareOperator Operator = KCGreater;  // KCFCellValue
  std::string Formula1;                    // KCFCellValue, KCFFormula: a number, a quoted
  std::string Formula2;                    // text or a formula with its "="
  std::string Text;                        // the text rules
  int32_t Rank = 10;                       // KCFTop: 1 to 1000
  bool Percent = false;                    // KCFTop
  bool Bottom = false;                     // KCFTop: the smallest values
  bool Below = false;                      // KCFAboveAverage: below the average
  TKDifferentialFormat Format;
  /// Rules of all the sheet's conditional formats are applied by Priority, lowest first;
  /// equal priorities (0 unless set) in the order they were added.
  int32_t Priority = 0;
  bool StopIfTrue = false;
  /// KCFColorScale: two (lowest, highest) or three (lowest, middle, highest) colours.
  std::vector<TGraphicsColor> ScaleColors;
  TGraphicsColor BarColor = 0x00C48E63;     // KCFDataBar (0x00BBGGRR)
  std::string IconSet = "3TrafficLights1";  // KCFIconSet: the format's name of the set
  friend bool operator==(const TKConditionalRule&, const TKConditionalRule&) = default;
};

/// Rules over ranges.
struct KELVANE_API TKConditionalFormat {
  TKRanges Ranges;
  std::vector<TKConditionalRule> Rules;
  friend bool operator==(const TKConditionalFormat&, const TKConditionalFormat&) = default;
};

// ---- The features of a sheet ----------------------------------------------------------

/// Every range-based feature of a sheet in one value: copying it (TKSheet::Assign does)
/// copies them all. A feature added later is one more member here, copied by the default
/// copy, found by the writers through TKRangeScanner when they need it cell by cell.
/// Defined names of a sheet, print areas and titles and outline groups belong here too.
///
/// The model stores what it is given; the save entry points check it (CheckSheetFeatures)
/// before they touch any file and raise EKelvaneError naming the sheet and the range.
class KELVANE_API TKSheetFeatures {
 public:
  /// The merged areas, added and found through TKSheet::MergeCells().
  TKMergeAreas MergedAreas;
  TKAutoFilter AutoFilter;
  std::vector<TKDataValidation> Validations;
  std::vector<TKConditionalFormat> ConditionalFormats;
};

/// "B2:C5", "B2" for a single cell.
KELVANE_API std::string RangeText(const TRect& range);

}  // namespace kelvane
