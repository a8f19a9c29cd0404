// How wide text shows in the default font (Arial 10 pt) in LibreOffice Calc.
#pragma once

#include <string_view>

namespace kelvane::convert {

// Around a cell's text LibreOffice keeps this margin, in points (measured with the widths).
constexpr double kCellTextMargin = 8.76;

// Points one character takes. Measured for U+0020 to U+007E, U+00A0 to U+00FF and a few
// common others; any other character counts as wide as "N", an East Asian wide one 10.
double CharacterWidth(char32_t c);

// Points of the widest line of text (UTF-8; lines end at LF or CR).
double LongestLineWidth(std::string_view text);

}  // namespace kelvane::convert
