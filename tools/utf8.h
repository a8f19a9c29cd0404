// Checking and repairing the UTF-8 of CSV text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvane::convert {

// Offset of the first byte of text that is not part of a well-formed UTF-8 sequence (a
// stray continuation byte, a byte that never begins one, a cut-off, overlong or surrogate
// form, or a code point past U+10FFFF); npos when text is well-formed.
std::size_t FindInvalidUtf8(std::string_view text);

// Replaces each ill-formed part of text with U+FFFD, one per maximal part that begins like
// a sequence (so "\xE2\x82" and "\xFF" each become one) and returns how many it replaced.
std::size_t RepairUtf8(std::string& text);

}  // namespace kelvane::convert
