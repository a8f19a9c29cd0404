#include "kelvane/toolkit/graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace kelvane {

namespace {

// A light theme, indexed by the low byte of a system color.
constexpr std::array<int32_t, 31> kSystemColors = {
    0x00C8D0D4,  // 0 scroll bar
    0x00A56E3A,  // 1 background
    0x006A240A,  // 2 active caption
    0x00808080,  // 3 inactive caption
    0x00C8D0D4,  // 4 menu
    0x00FFFFFF,  // 5 window
    0x00000000,  // 6 window frame
    0x00000000,  // 7 menu text
    0x00000000,  // 8 window text
    0x00FFFFFF,  // 9 caption text
    0x00C8D0D4,  // 10 active border
    0x00C8D0D4,  // 11 inactive border
    0x00808080,  // 12 application workspace
    0x006A240A,  // 13 highlight
    0x00FFFFFF,  // 14 highlight text
    0x00C8D0D4,  // 15 button face
    0x00808080,  // 16 button shadow
    0x00808080,  // 17 gray text
    0x00000000,  // 18 button text
    0x00C8D0D4,  // 19 inactive caption text
    0x00FFFFFF,  // 20 button highlight
    0x00404040,  // 21 3D dark shadow
    0x00C8D0D4,  // 22 3D light
    0x00000000,  // 23 info text
    0x00E1FFFF,  // 24 info background
    0x00B5B5B5,  // 25 hot light
    0x00F0CAA6,  // 26 gradient active caption
    0x00C0C0C0,  // 27 gradient inactive caption
    0x006A240A,  // 28 menu highlight
    0x00C8D0D4,  // 29 menu bar
    0x00FFFFFF,  // 30 form
};

int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
  return static_cast<int32_t>(
      std::lround(static_cast<double>(value) * numerator / static_cast<double>(denominator)));
}

}  // namespace

int32_t ResolveColor(TGraphicsColor color) {
  const auto bits = static_cast<uint32_t>(color);
  if ((bits & 0x80000000u) != 0) {
    const uint32_t index = bits & 0xFFu;
    return index < kSystemColors.size() ? kSystemColors[index] : 0;
  }
  return static_cast<int32_t>(bits & 0x00FFFFFFu);
}

void TFont::Assign(const TPersistent* source) {
  const auto* font = dynamic_cast<const TFont*>(source);
  if (font == nullptr) AssignError(source);
  name_ = font->name_;
  size_ = font->size_;
  color_ = font->color_;
  style_ = font->style_;
  charSet_ = font->charSet_;
  pitch_ = font->pitch_;
}

int32_t TFont::Height() const {
  return -MulDiv(size_, 96, 72);
}

void TFont::SetSize(int32_t size) {
  if (size >= 1) size_ = std::min(size, kMaxFontSize);
}

void TFont::SetHeight(int32_t height) {
  SetSize(std::abs(MulDiv(height, 72, 96)));
}

}  // namespace kelvane
