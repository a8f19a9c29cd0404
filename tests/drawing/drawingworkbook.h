// The workbook the drawing tests share: a table of monthly figures with a logo and a
// column chart under it, and a second sheet with every other chart type and the other
// image kinds, anchored in each mode.
#pragma once

#include <string>

#include "kelvane/model/kelvane.h"

namespace kelvane::drawingtest {

// A fixture image of tests/support/images ("logo.png": 120 x 60 px at 144 dpi, a blue
// field with a white square and an orange disc; "photo.jpg": 64 x 48 px at 72 dpi;
// "mark.gif": 32 x 16 px; "shape.svg": 3 cm x 1.5 cm).
std::string ImagePath(const std::string& name);

// "Report": A1:C7 months with the North and South figures; the logo at A9 (offset 4 pt,
// 4 pt, its natural 60 x 30 pt), a clustered column chart of both series at A12 (offset
// 0, 300 x 180 pt, named, titled, coloured, legend at the bottom). "Charts": line with
// markers, stacked bar, percent area, pie, doughnut, scatter with lines, the photo (moved
// with its cell, linked), the GIF (fixed on the sheet) and the logo again (stored once).
void BuildDrawingWorkbook(TKelvane& workbook);

// The logo's colours as the renders show them.
constexpr int kLogoBlue[3] = {30, 80, 200};
constexpr int kNorthColor[3] = {0xC0, 0x30, 0x30};  // as 0x00BBGGRR: 0x003030C0

}  // namespace kelvane::drawingtest
