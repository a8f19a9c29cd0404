// A workbook that sets every property of the model to a value other than its default
// somewhere, so that a writer's tests can check that each one reaches the file. The
// positions and values tests look for are named here.
#pragma once

#include <cstdint>
#include <string>

#include "kelvane/model/kelvane.h"

namespace kelvane::testsupport {

// Sheet 0, "Features": values of every cell type, styled cells, a comment, a link with a
// screen tip, a merged area, hidden, sized, styled and page-breaking rows and columns, a
// tab colour, an active cell, and a page set-up unlike the defaults (landscape A3, margins,
// centring, first page number, header and footer). Sheet 1, "Right & <left>": right to
// left and protected, with a second tab colour and the default page set-up.
void BuildFeatureWorkbook(TKelvane& workbook);

namespace feature {

// 2 January 2026, 03:04:05.
inline constexpr double kCreated = 46024.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0;
inline constexpr const char* kCreatedText = "2026-01-02T03:04:05";
inline constexpr const char* kAuthor = "Ada Author";
inline constexpr const char* kLastAuthor = "Lin Last";
inline constexpr const char* kCompany = "Kelvane & Co";
inline constexpr const char* kVersion = "16.5";

inline constexpr const char* kSheet = "Features";
inline constexpr const char* kSecondSheet = "Right & <left>";

// Style indexes.
enum Style : int32_t {
  kHeader,         // bold, centred, yellow, thin black border, blue text
  kNumber,         // "#,##0.00", right aligned
  kWrap,           // wrapped, top, left, indented
  kUnprotected,    // Protect false
  kHiddenFormula,  // HideFormula true
  kFancy,          // italic, underlined, struck out, other font, rotated, diagonals
  kPattern,        // a fill pattern with its colour
  kVertical,       // vertical text, bottom, justified
  kDate,           // "yyyy-mm-dd"
  kPercent,        // "0.0%"
  kNoLineBorder,   // every edge of line style KLNone with a weight and a colour
  kStyleCount
};

// Cells of sheet 0 (column, row).
inline constexpr int32_t kColumns = 6;
inline constexpr int32_t kRows = 9;
inline constexpr const char* kLinkTarget = "https://example.org/k?x=1&y=2";
inline constexpr const char* kLinkTip = "Open the example";
inline constexpr const char* kComment = "Check this";
inline constexpr const char* kCommentAuthor = "Anna";
inline constexpr const char* kHeaderText = "&LLeft head&CPage &P of &N&RRight && more";
inline constexpr const char* kFooterText = "Footer text";

}  // namespace feature

}  // namespace kelvane::testsupport
