// Deciding whether a CSV field becomes a number cell.
#pragma once

#include <string_view>

namespace kelvane::convert {

// True when the whole of text is a plain decimal number:
//
//   [+|-] ( digits [ "." [digits] ] | "." digits ) [ (e|E) [+|-] digits ]
//
// with no spaces, no thousands separators and no decimal comma; "1.", ".5", "+1e5" and
// "1e+05" are numbers. Two rules keep the value a cell shows equal to the text it came
// from: an integer part of two or more digits may not start with 0 ("007" and "-01" stay
// text, "0", "0.5" and "-0.25" are numbers), the value must be a finite double that does
// not underflow ("1e999" and "1e-999" stay text), and the nearest double must show the same
// digits ("1234567890123456789" and "9007199254740993", which read as other numbers, stay
// text; "0.1" and "1e23" are numbers).
bool IsPlainNumber(std::string_view text);

}  // namespace kelvane::convert
