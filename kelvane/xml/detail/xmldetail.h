// Internal helpers of the XML output layer, shared by its source files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane::xmldetail {

// What escaping does with a byte. kCopy bytes are copied in runs; the others are handled one
// by one, as kReferences says or as the escaper's mode says (TAB, LF and CR are copied in
// text, and controls XML forbids are dropped).
enum ByteClass : uint8_t {
  kCopy,
  kControl,
  kQuote,
  kApostrophe,
  kLess,
  kGreater,
  kAmpersand,
  kTab,
  kLineFeed,
  kCarriageReturn,
};

constexpr std::array<uint8_t, 256> MakeByteClasses() {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c)
    table[c] = kControl;
  table['\t'] = kTab;
  table['\n'] = kLineFeed;
  table['\r'] = kCarriageReturn;
  table['"'] = kQuote;
  table['\''] = kApostrophe;
  table['<'] = kLess;
  table['>'] = kGreater;
  table['&'] = kAmpersand;
  return table;
}

// The class of every byte, for the text, attribute and markup escaping alike.
inline constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

// What a byte of each class becomes where it is escaped ("" for kCopy and kControl).
inline constexpr std::array<std::string_view, 10> kReferences = {
    "", "", "&quot;", "&apos;", "&lt;", "&gt;", "&amp;", "&#9;", "&#10;", "&#13;"};

// How AppendEscaped treats the bytes that need work.
enum class EscapeMode {
  kText,          // ampersand always "&amp;"
  kTextEntities,  // ampersand through the entity test
  kAttribute,     // ampersand always "&amp;"; TAB, LF, CR as character references
};

void AppendEscaped(std::string& out, std::string_view text, EscapeMode mode);

// The most bytes one input byte becomes ("&quot;", "&apos;").
constexpr std::size_t kMaxEscapedBytes = 6;

// Escapes text[from, to) into out, which has room for kMaxEscapedBytes per input byte;
// returns the end of what was written. The entity test looks ahead in the whole text.
char* EscapeRange(char* out, std::string_view text, std::size_t from, std::size_t to,
                  EscapeMode mode);

// True when no byte of text needs work in any mode: no byte below 0x20 and none of
// the quote, apostrophe, ampersand, less-than and greater-than signs.
bool NeedsNoEscaping(std::string_view text);

// True when the ampersand at 0-based index begins a predefined entity reference or a
// character reference to a character XML allows; the scan stops at the first semicolon or
// at a TAB, LF, CR, space, quote, apostrophe, ampersand, less-than or greater-than sign.
bool KeepsAmpersand(std::string_view text, std::size_t index);

// For a UTF-8 document: the offset of the first ill-formed UTF-8 part or U+FFFE / U+FFFF
// (no XML characters) in text, text.size() when there is none.
std::size_t FirstXMLTextFault(std::string_view text);
// Appends text with each ill-formed part as U+FFFD and U+FFFE / U+FFFF dropped.
void AppendRepairedXMLText(std::string& out, std::string_view text);

// Bytes no XML 1.0 document may contain, not even as character references.
constexpr bool IsForbiddenControl(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The capacity a growable array takes before its count becomes n; capacity itself when
// the array is to be left alone.
constexpr int32_t GrownCapacity(int32_t n, int32_t capacity) {
  if (n >= capacity) {
    if (n < 50) return 4 * n;
    if (n < 100) return 2 * n;
    return n + 20;
  }
  if (n > 50 && capacity - n > 200) return n + 100;
  return capacity;
}

}  // namespace kelvane::xmldetail
