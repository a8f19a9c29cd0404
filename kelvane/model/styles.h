// Cell styles: border edges, borders, alignment, style and the workbook's style table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/model/enums.h"
#include "kelvane/toolkit/graphics.h"
#include "kelvane/toolkit/persistent.h"

namespace kelvane {

/// One edge of a border.
class KELVANE_API TKBorderStyle : public TPersistent {
 public:
  TKBorderStyle() = default;

  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKBorderStyle"; }
  virtual bool IsEqual(const TPersistent* other) const;

  TKBorderType LineStyle() const { return lineStyle_; }
  void SetLineStyle(TKBorderType value) { lineStyle_ = KnownBorderType(value); }
  uint8_t Weight() const { return weight_; }
  /// Line weight from 0 to 3, as SpreadsheetML's ss:Weight: 0 hairline (a continuous
  /// line of weight 0 is no line), 1 thin, 2 medium, 3 thick; ODS writes 0, 0.26, 2.49 and
  /// 4 points. Values above 3 store 3.
  void SetWeight(uint8_t value);
  TGraphicsColor Color() const { return color_; }
  void SetColor(TGraphicsColor value) { color_ = value; }

 private:
  TKBorderType lineStyle_ = KLNone;
  uint8_t weight_ = 0;
  TGraphicsColor color_ = clBlack;
};

/// The six edges of a style: 0 Left, 1 Top, 2 Right, 3 Bottom, 4 DiagonalLeft, 5 DiagonalRight.
class KELVANE_API TKBorder : public TPersistent {
 public:
  static constexpr int32_t kEdgeCount = 6;

  TKBorder();
  ~TKBorder() override;

  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKBorder"; }
  virtual bool IsEqual(const TPersistent* other) const;

  /// nullptr outside 0..5.
  TKBorderStyle* Edge(int32_t index);
  const TKBorderStyle* Edge(int32_t index) const;
  /// Copies source into edge index (Assign); nothing outside 0..5; nullptr raises EConvertError.
  void SetEdge(int32_t index, const TKBorderStyle* source);

  TKBorderStyle& Left() { return *edges_[0]; }
  const TKBorderStyle& Left() const { return *edges_[0]; }
  TKBorderStyle& Top() { return *edges_[1]; }
  const TKBorderStyle& Top() const { return *edges_[1]; }
  TKBorderStyle& Right() { return *edges_[2]; }
  const TKBorderStyle& Right() const { return *edges_[2]; }
  TKBorderStyle& Bottom() { return *edges_[3]; }
  const TKBorderStyle& Bottom() const { return *edges_[3]; }
  TKBorderStyle& DiagonalLeft() { return *edges_[4]; }
  const TKBorderStyle& DiagonalLeft() const { return *edges_[4]; }
  TKBorderStyle& DiagonalRight() { return *edges_[5]; }
  const TKBorderStyle& DiagonalRight() const { return *edges_[5]; }
  void SetLeft(const TKBorderStyle* source) { SetEdge(0, source); }
  void SetTop(const TKBorderStyle* source) { SetEdge(1, source); }
  void SetRight(const TKBorderStyle* source) { SetEdge(2, source); }
  void SetBottom(const TKBorderStyle* source) { SetEdge(3, source); }
  void SetDiagonalLeft(const TKBorderStyle* source) { SetEdge(4, source); }
  void SetDiagonalRight(const TKBorderStyle* source) { SetEdge(5, source); }

 private:
  std::array<std::unique_ptr<TKBorderStyle>, kEdgeCount> edges_;
};

class KELVANE_API TKAlignment : public TPersistent {
 public:
  TKAlignment() = default;

  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKAlignment"; }
  virtual bool IsEqual(const TPersistent* other) const;

  TKHorizontalAlignment Horizontal() const { return horizontal_; }
  void SetHorizontal(TKHorizontalAlignment value) { horizontal_ = KnownHorizontalAlignment(value); }
  int32_t Indent() const { return indent_; }
  void SetIndent(int32_t value) { indent_ = value; }
  int32_t Rotate() const { return rotate_; }
  void SetRotate(int32_t value) { rotate_ = value; }
  bool ShrinkToFit() const { return shrinkToFit_; }
  void SetShrinkToFit(bool value) { shrinkToFit_ = value; }
  TKVerticalAlignment Vertical() const { return vertical_; }
  void SetVertical(TKVerticalAlignment value) { vertical_ = KnownVerticalAlignment(value); }
  bool VerticalText() const { return verticalText_; }
  void SetVerticalText(bool value) { verticalText_ = value; }
  bool WrapText() const { return wrapText_; }
  void SetWrapText(bool value) { wrapText_ = value; }

 private:
  TKHorizontalAlignment horizontal_ = KHAutomatic;
  int32_t indent_ = 0;
  int32_t rotate_ = 0;
  bool shrinkToFit_ = false;
  TKVerticalAlignment vertical_ = KVAutomatic;
  bool verticalText_ = false;
  bool wrapText_ = false;
};

/// A cell style. A new style has a font of size 10 and color 0 (black).
class KELVANE_API TKStyle : public TPersistent {
 public:
  TKStyle();
  ~TKStyle() override;

  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKStyle"; }
  virtual bool IsEqual(const TPersistent* other) const;

  TKBorder& Border() { return *border_; }
  const TKBorder& Border() const { return *border_; }
  void SetBorder(const TKBorder* source);  // Assign; nullptr raises EConvertError
  TKAlignment& Alignment() { return *alignment_; }
  const TKAlignment& Alignment() const { return *alignment_; }
  void SetAlignment(const TKAlignment* source);
  TFont& Font() { return *font_; }
  const TFont& Font() const { return *font_; }
  void SetFont(const TFont* source);

  TGraphicsColor BGColor() const { return bgColor_; }
  void SetBGColor(TGraphicsColor value) { bgColor_ = value; }
  TGraphicsColor PatternColor() const { return patternColor_; }
  void SetPatternColor(TGraphicsColor value) { patternColor_ = value; }
  TKCellPattern CellPattern() const { return cellPattern_; }
  void SetCellPattern(TKCellPattern value) { cellPattern_ = KnownCellPattern(value); }
  /// The number format code, in the syntax spreadsheet programs share: "General" (the
  /// default), digits "0" and "#" with "." and "," ("#,##0.00"), "%", exponents ("0.00E+00"),
  /// dates and times ("yyyy-mm-dd", "dd.mm.yyyy hh:mm:ss", "mmmm"), literal text in double
  /// quotes or after "\", up to four sections separated by ";" (positive;negative;zero;
  /// text) and a colour in brackets ("[Red]"). ParseNumberFormat (save/numberformat.h)
  /// reads it.
  const std::string& NumberFormat() const { return numberFormat_; }
  virtual void SetNumberFormat(std::string value) { numberFormat_ = std::move(value); }
  bool Protect() const { return protect_; }
  void SetProtect(bool value) { protect_ = value; }
  bool HideFormula() const { return hideFormula_; }
  void SetHideFormula(bool value) { hideFormula_ = value; }

 private:
  std::unique_ptr<TKBorder> border_;
  std::unique_ptr<TKAlignment> alignment_;
  std::unique_ptr<TFont> font_;
  TGraphicsColor bgColor_ = clWindow;
  TGraphicsColor patternColor_ = clWindow;
  TKCellPattern cellPattern_ = KPNone;
  std::string numberFormat_ = "General";
  bool protect_ = true;
  bool hideFormula_ = false;
};

/// The style table: a default style and a numbered list; every index outside the list
/// answers with the default style.
class KELVANE_API TKStyles : public TPersistent {
 public:
  TKStyles();
  ~TKStyles() override;

  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKStyles"; }

  TKStyle& DefaultStyle() { return *defaultStyle_; }
  const TKStyle& DefaultStyle() const { return *defaultStyle_; }
  /// Copies source into the default style; nullptr does nothing.
  void SetDefaultStyle(const TKStyle* source);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  /// New styles start as copies of the default style; surplus ones are freed; negative n
  /// is ignored.
  void SetCount(int32_t n);
  /// The style at index. No index fails: a negative one or one past the end hands out
  /// the default style (DefaultStyle), so that a write through Items(-1) changes the
  /// default style, and with it every cell without a style of its own.
  TKStyle& Items(int32_t index);
  const TKStyle& Items(int32_t index) const;
  /// 0 after removing the style at index, -1 outside the list.
  virtual int32_t Delete(int32_t index);
  virtual void Clear();

 private:
  std::unique_ptr<TKStyle> defaultStyle_;
  std::vector<std::unique_ptr<TKStyle>> items_;
};

}  // namespace kelvane
