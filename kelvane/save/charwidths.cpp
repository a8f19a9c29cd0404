// Character widths of the default font (Arial 10 pt) as LibreOffice Calc renders it,
// measured with tools/measure-header-widths.py, in hundredths of a point.
#include "kelvane/save/columnfit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace kelvane {

namespace {

// U+0000 to U+00FF; 0 where nothing was measured (control characters).
constexpr std::array<std::uint16_t, 256> kLatin1 = {
    0,    0,   0,   0,   0,   0,   0,    0,    0,   0,    0,   0,   0,    0,    0,    0,
    0,    0,   0,   0,   0,   0,   0,    0,    0,   0,    0,   0,   0,    0,    0,    0,
    309,  387, 464, 850, 618, 928, 773,  309,  387, 387,  541, 850, 309,  387,  309,  309,
    618,  618, 618, 618, 618, 618, 618,  618,  618, 618,  309, 309, 850,  850,  850,  541,
    1005, 696, 696, 696, 773, 618, 541,  773,  773, 309,  309, 696, 541,  850,  773,  773,
    618,  773, 696, 618, 618, 773, 696,  1005, 696, 618,  696, 387, 309,  387,  850,  541,
    541,  618, 618, 541, 618, 618, 348,  618,  618, 309,  309, 618, 309,  1005, 618,  618,
    618,  618, 387, 541, 387, 618, 618,  850,  618, 618,  541, 618, 309,  618,  850,  0,
    0,    0,   0,   0,   0,   0,   0,    0,    0,   0,    0,   0,   0,    0,    0,    0,
    0,    0,   0,   0,   0,   0,   0,    0,    0,   0,    0,   0,   0,    0,    0,    0,
    309,  387, 618, 618, 618, 618, 309,  541,  541, 1005, 464, 618, 850,  0,    1005, 541,
    541,  850, 387, 387, 541, 618, 618,  309,  541, 387,  464, 618, 1005, 1005, 1005, 541,
    696,  696, 696, 696, 696, 696, 1005, 696,  618, 618,  618, 618, 309,  309,  309,  309,
    773,  773, 773, 773, 773, 773, 773,  850,  773, 773,  773, 773, 773,  618,  618,  618,
    618,  618, 618, 618, 618, 618, 1005, 541,  618, 618,  618, 618, 309,  309,  309,  309,
    618,  618, 618, 618, 618, 618, 618,  850,  618, 618,  618, 618, 618,  618,  618,  618,
};

// Other measured characters, by code point.
constexpr std::pair<char32_t, std::uint16_t> kOthers[] = {
    {0x0141, 541},  {0x0142, 309}, {0x0152, 1082}, {0x0153, 1005}, {0x0160, 618}, {0x0161, 541},
    {0x0178, 618},  {0x017D, 696}, {0x017E, 541},  {0x03A3, 618},  {0x03A9, 773}, {0x03B1, 696},
    {0x03C9, 850},  {0x0414, 773}, {0x0416, 1082}, {0x0434, 696},  {0x0436, 928}, {0x2013, 541},
    {0x2014, 1005}, {0x2018, 309}, {0x2019, 309},  {0x201C, 541},  {0x201D, 541}, {0x2022, 618},
    {0x2026, 1005}, {0x20AC, 618}, {0x2122, 1005},
};

// Characters that were not measured: as wide as "N", and East Asian wide ones a full em.
constexpr std::uint16_t kUnmeasured = 773;
constexpr std::uint16_t kWide = 1000;

// CharacterWidth asks this only when the tables give no width, so a range here never overrides a
// measured entry. Below U+20000 only the listed blocks count: U+1F600 is not wide and gets
// kUnmeasured.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

// The code point at text[at] and the bytes it takes; a byte that begins no well-formed
// sequence counts as one character.
std::pair<char32_t, std::size_t> Decode(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned lead = byte(0);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A sequence cut off by the end of the text falls back to one byte, which keeps byte(i) in
  // range; its lead is then reported as U+FFFD below.
  if (at + length > text.size()) length = 1;
  // The mask strips the length bits of the lead, and each further byte adds six bits. E2 82 AC:
  // length 3, mask 0x0F, so 0x2, then 0x82, then 0x20AC.
  char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    // Only the lead is consumed here, so the byte that broke the sequence is decoded afresh on the
    // next call.
    if ((byte(i) & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  return {length == 1 && lead >= 0x80 ? char32_t{0xFFFD} : c, length};
}

}  // namespace

// Width in points at the tables' font size, before any scaling: "N" is 773, so 7.73.
double CharacterWidth(char32_t c) {
  std::uint16_t width = 0;
  if (c < kLatin1.size()) {
    width = kLatin1[c];
  } else {
    // The binary search relies on kOthers staying sorted by code point; an entry added out of
    // order could be missed.
    const auto* found =
        std::lower_bound(std::begin(kOthers), std::end(kOthers), c,
                         [](const auto& entry, char32_t key) { return entry.first < key; });
    // The search stops at the first entry not below c, which may be another character: U+0143
    // lands on U+0152.
    if (found != std::end(kOthers) && found->first == c) width = found->second;
  }
  // Zero stands both for a gap in kLatin1 and for a code point absent from kOthers, so a tab also
  // comes out at 7.73.
  if (width == 0) width = IsWide(c) ? kWide : kUnmeasured;
  return width / 100.0;
}

// The line state lives in the meter, so a later call continues the current line, possibly at
// another scale. A character's bytes must not be split between calls, as each call decodes its
// text alone.
double TKLineMeter::Add(std::string_view text, double scale) {
  for (std::size_t at = 0; at < text.size();) {
    const auto [c, length] = Decode(text, at);
    at += length;
    if (c == '\n' || c == '\r') {
      // For "\r\n" the second character closes an empty line of width 0, which cannot change the
      // maximum.
      longest_ = std::max(longest_, current_);
      current_ = 0;
    } else {
      current_ += CharacterWidth(c) * scale;
    }
  }
  return Longest();
}

// The new meter keeps earlier text out of the result; size and bold act only through one factor
// for the whole text.
double TextWidth(std::string_view text, double size, bool bold) {
  TKLineMeter meter;
  return meter.Add(text, FontScale(size, bold));
}

}  // namespace kelvane
