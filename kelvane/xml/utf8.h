// Checking and repairing UTF-8 text, so that bytes that are no UTF-8 never make an XML
// document ill-formed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kelvane/export.h"

namespace kelvane {

// The character every ill-formed part of a text becomes, U+FFFD, in UTF-8.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Whether text is well-formed UTF-8: no stray continuation byte, none of the bytes 0xC0,
// 0xC1 and 0xF5-0xFF, no overlong form, no encoded surrogate (U+D800-U+DFFF), nothing past
// U+10FFFF and no sequence cut short.
KELVANE_API bool IsValidUTF8(std::string_view text);

// The length of the longest well-formed prefix of text (text.size() when all of it is).
KELVANE_API std::size_t ValidUTF8Length(std::string_view text);

// text with each ill-formed part replaced by one U+FFFD. A part is the longest run that
// begins like a valid sequence but is cut short or goes wrong, or else a single byte, the
// way the Unicode standard recommends and common decoders do ("\xE2\x82" is one U+FFFD,
// the encoded surrogate "\xED\xA0\x80" three). Well-formed text comes back unchanged.
KELVANE_API std::string RepairUTF8(std::string_view text);

// The same in place; true when text changed. Well-formed text is only read, eight bytes at
// a time while they are ASCII.
KELVANE_API bool RepairUTF8InPlace(std::string& text);

// Appends the UTF-8 bytes of code point code (at most U+10FFFF) to out.
KELVANE_API void AppendUTF8(std::string& out, uint32_t code);

}  // namespace kelvane
