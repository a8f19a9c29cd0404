/*
 * Holds the size of a column or row in points and converts it to and from millimetres and pixels.
 * The shared base does the storing, clamping and conversion, while the column and row classes
 * supply the starting size and the pixel size, taken from the workbook behind the parent sheet.
 */
#include "kelvane/model/rowcol.h"

#include <algorithm>
#include <cmath>

#include "kelvane/model/enums.h"
#include "kelvane/model/sheet.h"
#include "kelvane/model/workbook.h"

namespace kelvane {

namespace {

constexpr double kDefaultPixelSize = 0.265;

const TKelvane* WorkbookOf(const TKSheet* sheet) {
  return sheet != nullptr ? sheet->Workbook() : nullptr;
}

}  // namespace

// The range is symmetric because SetSizeMM may store a negative size. NaN would pass through
// std::clamp unchanged, so callers have to stop it first.
double ClampRowColSize(double points) {
  return std::clamp(points, -kMaxRowColSize, kMaxRowColSize);
}

TKRowColOptions::TKRowColOptions(TKSheet* parentSheet, double initialSize)
    : parentSheet_(parentSheet), size_(initialSize) {}

// Accepts columns and rows alike, as the cast is to their common base. The parent sheet isn't
// copied, so pixel conversions keep using the target's own workbook.
void TKRowColOptions::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKRowColOptions*>(source);
  if (other == nullptr) AssignError(source);
  hidden_ = other->hidden_;
  styleID_ = other->styleID_;
  size_ = other->size_;
  autoFit_ = other->autoFit_;
  pageBreak_ = other->pageBreak_;
  outlineLevel_ = other->outlineLevel_;
}

void TKRowColOptions::SetSize(double points) {
  if (points >= 0) size_ = ClampRowColSize(points);  // false for NaN too
}

double TKRowColOptions::SizeMM() const {
  return PointsToMM(size_);
}

void TKRowColOptions::SetSizeMM(double mm) {
  // Negative millimetres pass through on purpose; only a value that is no number is dropped.
  if (!std::isnan(mm)) size_ = ClampRowColSize(MMToPoints(mm));
}

int32_t TKRowColOptions::PixelsFromSize() const {
  // The pixel size is fetched on each call, not stored, so the same points can give another pixel
  // count once the workbook's value differs.
  return PointsToPixels(size_, PixelSize());
}

void TKRowColOptions::SizeFromPixels(int32_t pixels) {
  if (pixels >= 0) size_ = ClampRowColSize(PixelsToPoints(pixels, PixelSize()));
}

TKColOptions::TKColOptions(TKSheet* parentSheet) : TKRowColOptions(parentSheet, 48) {}

int32_t TKColOptions::SizePix() const {
  return PixelsFromSize();
}

void TKColOptions::SetSizePix(int32_t pixels) {
  SizeFromPixels(pixels);
}

double TKColOptions::PixelSize() const {
  const TKelvane* workbook = WorkbookOf(ParentSheet());
  // The default serves options that have no sheet, or whose sheet has no workbook.
  return workbook != nullptr ? workbook->VertPixelSize() : kDefaultPixelSize;
}

TKRowOptions::TKRowOptions(TKSheet* parentSheet) : TKRowColOptions(parentSheet, 12.75) {}

int32_t TKRowOptions::SizePix() const {
  return PixelsFromSize();
}

void TKRowOptions::SetSizePix(int32_t pixels) {
  SizeFromPixels(pixels);
}

double TKRowOptions::PixelSize() const {
  const TKelvane* workbook = WorkbookOf(ParentSheet());
  return workbook != nullptr ? workbook->HorPixelSize() : kDefaultPixelSize;
}

}  // namespace kelvane
