/*
 * Holds the setters, loaders and lookups for the images and charts placed on a sheet. Setters that
 * check their input ignore a bad value and keep the old state, while the image loaders raise an
 * error instead. Both loaders have ReadImageInfo examine the data first and store bytes and info
 * together only when it succeeds. The lookups by index return a pointer to the stored object
 * itself, or null outside the range.
 */
#include "kelvane/model/drawing.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "kelvane/toolkit/errors.h"

namespace kelvane {

namespace {

// Zero is allowed, as an offset may be nothing; NaN and infinities are not.
bool IsLength(double value) {
  return std::isfinite(value) && value >= 0;
}

TKChartRange RangeOf(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sheet) {
  return {sheet, {left, top, right, bottom}};
}

}  // namespace

void TKDrawingObject::SetAnchor(int32_t column, int32_t row, double offsetX, double offsetY) {
  // All four values are checked before any is stored, so the anchor is never half changed.
  if (column < 0 || row < 0 || !IsLength(offsetX) || !IsLength(offsetY)) return;
  column_ = column;
  row_ = row;
  offsetX_ = offsetX;
  offsetY_ = offsetY;
}

void TKDrawingObject::SetAnchorMode(TKAnchorMode value) {
  // KAAbsolute serves as the upper bound. A mode added after it would be ignored until this test
  // is moved along; the chart's enum setters work the same way.
  if (value <= KAAbsolute) mode_ = value;
}

void TKImage::LoadFromFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) {
    throw EKelvaneError("Cannot read the image file '" + fileName + "': " + std::strerror(errno));
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) throw EKelvaneError("Cannot read the image file '" + fileName + "'");
  // Read into a local, so a file that is refused leaves the image loaded before in place.
  TKImageInfo info;
  std::string data = std::move(bytes).str();
  if (!ReadImageInfo(data, info))
    throw EKelvaneError("The file '" + fileName +
                        "' is no PNG, JPEG, GIF or SVG image with a readable size");
  // Each load makes a new block rather than writing into the old one, so whoever still shares the
  // old bytes keeps them unchanged. The allocation comes before info_ is set: if it fails, the old
  // bytes and info still match.
  bytes_ = std::make_shared<const std::string>(std::move(data));
  info_ = info;
}

void TKImage::LoadFromBytes(std::string bytes) {
  TKImageInfo info;
  if (!ReadImageInfo(bytes, info))
    throw EKelvaneError("The bytes given are no PNG, JPEG, GIF or SVG image with a readable size");
  bytes_ = std::make_shared<const std::string>(std::move(bytes));
  info_ = info;
}

const std::string& TKImage::Bytes() const {
  // Gives the returned reference something lasting to point to while no image is loaded.
  static const std::string kNone;
  return bytes_ ? *bytes_ : kNone;
}

void TKImage::SetScale(double x, double y) {
  // Written as !(x > 0) because NaN fails every comparison: x <= 0 would let it through.
  if (!(x > 0) || !(y > 0) || !std::isfinite(x) || !std::isfinite(y)) return;
  scaleX_ = x;
  scaleY_ = y;
  // The last accepted call decides: this puts the scale in force, SetSize the fixed size. The
  // values of the other one stay stored but unused by the flag.
  sized_ = false;
}

void TKImage::SetSize(double width, double height) {
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
  width_ = width;
  height_ = height;
  sized_ = true;
}

void TKChartSeries::SetValues(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              int32_t sheet) {
  // Stored as given, without a check of order or sign, unlike the name cell below.
  values_ = RangeOf(left, top, right, bottom, sheet);
}

void TKChartSeries::SetCategories(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  int32_t sheet) {
  categories_ = RangeOf(left, top, right, bottom, sheet);
}

void TKChartSeries::SetNameCell(int32_t column, int32_t row, int32_t sheet) {
  // A negative column or row takes the name cell away by storing a default range. Otherwise the
  // range is one cell: column 2, row 0 gives left = right = 2 and top = bottom = 0.
  nameCell_ = column < 0 || row < 0 ? TKChartRange{} : RangeOf(column, row, column, row, sheet);
}

TKChart::TKChart() {
  // Only the y axis is changed; the x axis keeps its own default.
  yAxis_.SetMajorGridlines(true);
}

void TKChart::SetType(TKChartType value) {
  if (value <= KCScatter) type_ = value;
}

void TKChart::SetGrouping(TKChartGrouping value) {
  if (value <= KGPercentStacked) grouping_ = value;
}

void TKChart::SetLegendPosition(TKLegendPosition value) {
  if (value <= KEBottom) legend_ = value;
}

TKChartSeries* TKChart::Series(int32_t index) {
  return index >= 0 && index < SeriesCount() ? &series_[static_cast<std::size_t>(index)] : nullptr;
}

const TKChartSeries* TKChart::Series(int32_t index) const {
  return index >= 0 && index < SeriesCount() ? &series_[static_cast<std::size_t>(index)] : nullptr;
}

void TKChart::SetSize(double width, double height) {
  // The same test as for an image, but with no flag to set, since a chart has no scale to choose
  // between here.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
  width_ = width;
  height_ = height;
}

// The pointer allows changes in place. An index equal to ImageCount() already gives null.
TKImage* TKDrawings::Image(int32_t index) {
  return index >= 0 && index < ImageCount() ? &images_[static_cast<std::size_t>(index)] : nullptr;
}

const TKImage* TKDrawings::Image(int32_t index) const {
  return index >= 0 && index < ImageCount() ? &images_[static_cast<std::size_t>(index)] : nullptr;
}

TKChart* TKDrawings::Chart(int32_t index) {
  return index >= 0 && index < ChartCount() ? &charts_[static_cast<std::size_t>(index)] : nullptr;
}

const TKChart* TKDrawings::Chart(int32_t index) const {
  return index >= 0 && index < ChartCount() ? &charts_[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace kelvane
