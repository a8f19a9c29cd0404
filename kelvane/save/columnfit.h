// Column widths that fit their cells' text as readers show it: one measurement of the
// characters, taken in LibreOffice Calc, which the library and kelvane-convert share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/model/kelvane.h"
#include "kelvane/save/mergescanner.h"

namespace kelvane {

/// The narrowest column a fit gives, and the widest by default, in points.
inline constexpr double kMinFittedColumnWidth = 24;
inline constexpr double kDefaultMaxColumnWidth = 360;
/// The space LibreOffice keeps around a cell's text, in points (measured with the widths).
inline constexpr double kCellTextMargin = 8.76;

/// Points one character takes at 10 points in the font LibreOffice Calc shows for the
/// model's default font (a sans-serif of Arial's widths; tools/measure-header-widths.py),
/// measured
/// for U+0020 to U+007E, U+00A0 to U+00FF and a few common others; any other character
/// counts as wide as "N", an East Asian wide one a full em.
KELVANE_API double CharacterWidth(char32_t c);

/// How much wider than the measured font at 10 points a font draws: its size over 10, bold
/// 13% wider (measured: 10% to 13%). The screen's hinting draws the measured size narrow:
/// LibreOffice shows other sizes 2% to 9% wider than their size alone gives (measured from 8 to 28
/// points), 6% is added.
inline double FontScale(double size, bool bold) {
  const double bySize = size > 0 && size != 10 ? size / 10 * 1.06 : 1;
  return bySize * (bold ? 1.13 : 1);
}

/// Points the widest line of text takes (UTF-8; lines end at LF or CR) in a font of size
/// points, bold or not, each character measured as in the default font (other fonts are
/// near enough for a fit).
KELVANE_API double TextWidth(std::string_view text, double size = 10, bool bold = false);

/// Adds up the widths of the pieces of a text drawn in different fonts: Add each piece,
/// in order, with its FontScale; Longest is the widest line so far.
class KELVANE_API TKLineMeter {
 public:
  double Add(std::string_view text, double scale);
  double Longest() const { return current_ > longest_ ? current_ : longest_; }

 private:
  double longest_ = 0;
  double current_ = 0;
};

/// The column width that shows a text textWidth points wide: the reader's margin around
/// a cell's text and a point more (for its rounding to pixels) added, in quarter points,
/// within kMinFittedColumnWidth..maxWidth.
KELVANE_API double FittedColumnWidth(double textWidth, double maxWidth = kDefaultMaxColumnWidth);

/// The text a cell shows as readers show it: a number or a date-time as its style's number
/// format shows it (General: up to 15 significant digits; a date-time without a format as
/// yyyy-mm-dd hh:mm:ss), a boolean as TRUE or FALSE, a marked-up text without its tags;
/// a formula cell shows its Data. Empty for a cell that shows nothing.
KELVANE_API std::string ShownText(const TKelvane& workbook, const TKCell& cell);

/// Collects the widest text of each column from the cells it is given, then sizes columns
/// to fit them. For a sheet that streams its rows, give it the rows as they are produced,
/// or let AutoFitColumns read them in a first pass.
class KELVANE_API TKColumnFitter {
 public:
  /// Fonts and number formats are those of the workbook's styles.
  explicit TKColumnFitter(const TKelvane& workbook, double maxWidth = kDefaultMaxColumnWidth);
  TKColumnFitter(const TKColumnFitter&) = delete;
  TKColumnFitter& operator=(const TKColumnFitter&) = delete;
  ~TKColumnFitter();

  /// Measures the shown text (ShownText) of a cell of column in its style's font, each
  /// marked-up run in its own; a wrapped text by its longest line.
  void Add(int32_t column, const TKCell& cell);
  /// Measures the cells of row of sheet, but those of merged areas wider than one column.
  /// Rows are given in ascending order.
  void AddRow(const TKSheet& sheet, int32_t row);
  /// The fitted width (FittedColumnWidth) of column; 0 when none of its cells showed text.
  double Width(int32_t column) const;
  /// Sets the width of every column of sheet that showed text; the others keep theirs.
  void Apply(TKSheet& sheet) const;

 private:
  const TKelvane& workbook_;
  double maxWidth_;
  std::vector<double> widest_;  // text points per column; -1 for no text yet
  const TKSheet* scanned_ = nullptr;
  std::unique_ptr<TKMergeScanner> merges_;  // of scanned_, for AddRow
};

/// Sizes every column of sheet that holds text to its widest cell (TKColumnFitter), at
/// most maxWidth points (values below kMinFittedColumnWidth read as it); merged areas
/// wider than one column are left out. A sheet that streams its rows is read through once
/// first; the save that follows reads it again from its first row, so its source must be
/// able to restart (else that save raises ERowSourceError).
KELVANE_API void AutoFitColumns(TKSheet& sheet, double maxWidth = kDefaultMaxColumnWidth);

}  // namespace kelvane
