// The text of the progress line, fitted to the terminal's width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvane::convert {

// "label [#####-----] 50%" in at most width - 1 columns (the last column stays free, so
// the terminal never wraps). The bar shrinks to 10 cells before the label is shortened
// from its start ("...name.csv"); on a very narrow terminal only the percentage is left.
// A timeLeft text ("1:05 left") follows the percentage while there is room for it beside
// a bar of 10 cells and a label of 4 columns; it is the first to go.
std::string ProgressLine(std::string_view label, int percent, int width,
                         std::string_view timeLeft = {});

// "0:05 left", "12:30 left", "1:02:03 left": the seconds still to go, rounded up.
std::string TimeLeftText(double seconds);

// "label ... 12.3 s, 4.5 MB" (status is the part after the label) in at most width - 1
// columns, the label shortened from its start first.
std::string StatusLine(std::string_view label, std::string_view status, int width);

// Columns text takes on a terminal: one per UTF-8 code point.
std::size_t Columns(std::string_view text);

}  // namespace kelvane::convert
