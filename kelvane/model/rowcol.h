// Options of one row or one column: size, visibility, style, auto-fit, page break and
// outline level.
#pragma once

#include <cstdint>
#include <string>

#include "kelvane/export.h"
#include "kelvane/toolkit/persistent.h"

namespace kelvane {

class TKSheet;

/// The largest row height or column width, in points (about 3.5 m): larger sizes, infinity
/// among them, store this one, so that every size is a finite number a reader can take.
inline constexpr double kMaxRowColSize = 10000;

/// The deepest outline level a row or column can be grouped in; 0 is in no group.
inline constexpr uint8_t kMaxOutlineLevel = 7;

/// A size within -kMaxRowColSize..kMaxRowColSize.
KELVANE_API double ClampRowColSize(double points);

/// Sizes are stored in points; the millimetre and pixel views convert on the fly.
class KELVANE_API TKRowColOptions : public TPersistent {
 public:
  explicit TKRowColOptions(TKSheet* parentSheet, double initialSize);

  /// Copies Hidden, StyleID, Size, AutoFit, PageBreak and OutlineLevel from any row or
  /// column options.
  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKRowColOptions"; }

  TKSheet* ParentSheet() { return parentSheet_; }
  const TKSheet* ParentSheet() const { return parentSheet_; }

  bool Hidden() const { return hidden_; }
  void SetHidden(bool value) { hidden_ = value; }
  int32_t StyleID() const { return styleID_; }
  void SetStyleID(int32_t value) { styleID_ = value; }
  double Size() const { return size_; }
  /// Negative and not-a-number values are ignored; values above kMaxRowColSize store it.
  void SetSize(double points);
  double SizeMM() const;
  /// A negative value gives a negative size; not-a-number is ignored and the size is kept
  /// within -kMaxRowColSize..kMaxRowColSize points.
  void SetSizeMM(double mm);
  virtual int32_t SizePix() const = 0;
  virtual void SetSizePix(int32_t pixels) = 0;
  bool AutoFit() const { return autoFit_; }
  void SetAutoFit(bool value) { autoFit_ = value; }
  bool PageBreak() const { return pageBreak_; }
  void SetPageBreak(bool value) { pageBreak_ = value; }
  /// How deeply the row or column is grouped, 0..kMaxOutlineLevel; larger values are
  /// ignored. A group is a run of neighbours of a level or deeper; it shows collapsed when
  /// they are all hidden (TKSheet::GroupRows and GroupColumns set both).
  uint8_t OutlineLevel() const { return outlineLevel_; }
  void SetOutlineLevel(uint8_t value) {
    if (value <= kMaxOutlineLevel) outlineLevel_ = value;
  }

 protected:
  /// Millimetres per pixel: the workbook's value for this kind of options, else 0.265.
  virtual double PixelSize() const = 0;
  int32_t PixelsFromSize() const;
  void SizeFromPixels(int32_t pixels);

 private:
  TKSheet* parentSheet_;
  double size_;
  int32_t styleID_ = -1;
  bool hidden_ = false;
  bool autoFit_ = true;
  bool pageBreak_ = false;
  uint8_t outlineLevel_ = 0;
};

/// Options of one column; its pixel view uses the workbook's VertPixelSize.
class KELVANE_API TKColOptions : public TKRowColOptions {
 public:
  explicit TKColOptions(TKSheet* parentSheet);

  std::string ClassName() const override { return "TKColOptions"; }
  int32_t SizePix() const override;
  void SetSizePix(int32_t pixels) override;

  double Width() const { return Size(); }
  void SetWidth(double points) { SetSize(points); }
  double WidthMM() const { return SizeMM(); }
  void SetWidthMM(double mm) { SetSizeMM(mm); }
  int32_t WidthPix() const { return SizePix(); }
  void SetWidthPix(int32_t pixels) { SetSizePix(pixels); }

 protected:
  double PixelSize() const override;
};

/// Options of one row; its pixel view uses the workbook's HorPixelSize.
class KELVANE_API TKRowOptions : public TKRowColOptions {
 public:
  explicit TKRowOptions(TKSheet* parentSheet);

  std::string ClassName() const override { return "TKRowOptions"; }
  int32_t SizePix() const override;
  void SetSizePix(int32_t pixels) override;

  double Height() const { return Size(); }
  void SetHeight(double points) { SetSize(points); }
  double HeightMM() const { return SizeMM(); }
  void SetHeightMM(double mm) { SetSizeMM(mm); }
  int32_t HeightPix() const { return SizePix(); }
  void SetHeightPix(int32_t pixels) { SetSizePix(pixels); }

 protected:
  double PixelSize() const override;
};

}  // namespace kelvane
