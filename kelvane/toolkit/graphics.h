// Colors and fonts as cell styles use them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "kelvane/export.h"
#include "kelvane/toolkit/persistent.h"

namespace kelvane {

/// 0x00BBGGRR for plain colors; bit 31 set names a system (theme) color.
using TGraphicsColor = int32_t;

inline constexpr TGraphicsColor clBlack = 0x00000000;
inline constexpr TGraphicsColor clWindow = static_cast<TGraphicsColor>(0x80000005u);
inline constexpr TGraphicsColor clNone = 0x1FFFFFFF;
inline constexpr TGraphicsColor clDefault = 0x20000000;

/// A plain 24-bit 0x00BBGGRR value: system colors are looked up in a fixed theme table
/// (the window background is white), every other value keeps its low 24 bits.
KELVANE_API int32_t ResolveColor(TGraphicsColor color);

enum TFontStyle { fsBold, fsItalic, fsStrikeOut, fsUnderline };
enum TFontPitch { fpDefault, fpVariable, fpFixed };

/// A set of font styles (bit n is TFontStyle n).
class KELVANE_API TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles)
      bits_ |= Bit(s);
  }
  constexpr bool Contains(TFontStyle s) const { return (bits_ & Bit(s)) != 0; }
  constexpr void Include(TFontStyle s) { bits_ |= Bit(s); }
  constexpr void Exclude(TFontStyle s) { bits_ &= static_cast<uint8_t>(~Bit(s)); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint8_t Bits() const { return bits_; }
  friend constexpr bool operator==(TFontStyles a, TFontStyles b) { return a.bits_ == b.bits_; }

 private:
  static constexpr uint8_t Bit(TFontStyle s) { return static_cast<uint8_t>(1u << s); }
  uint8_t bits_ = 0;
};

/// The largest font size in points; larger sizes store this one.
inline constexpr int32_t kMaxFontSize = 999;

/// The font of a cell style. Height follows Size as on a 96 dpi screen (negative: the
/// character height without internal leading, as the toolkit convention has it).
class KELVANE_API TFont : public TPersistent {
 public:
  TFont() = default;

  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TFont"; }

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  /// Points; a new font has 0 (no size of its own yet). Sizes below 1 are ignored, sizes
  /// above kMaxFontSize store kMaxFontSize.
  int32_t Size() const { return size_; }
  void SetSize(int32_t size);
  int32_t Height() const;
  // Sets the size that gives height; a positive height (with internal leading) gives the
  // same size as its negative, the model keeping no internal leading.
  void SetHeight(int32_t height);
  TGraphicsColor Color() const { return color_; }
  void SetColor(TGraphicsColor color) { color_ = color; }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style) { style_ = style; }
  uint8_t CharSet() const { return charSet_; }
  void SetCharSet(uint8_t charSet) { charSet_ = charSet; }
  TFontPitch Pitch() const { return pitch_; }
  // A value outside the enumeration stores fpDefault.
  void SetPitch(TFontPitch pitch) {
    pitch_ = pitch >= fpDefault && pitch <= fpFixed ? pitch : fpDefault;
  }

 private:
  std::string name_ = "default";
  int32_t size_ = 0;
  TGraphicsColor color_ = clDefault;
  TFontStyles style_;
  uint8_t charSet_ = 1;
  TFontPitch pitch_ = fpDefault;
};

}  // namespace kelvane
