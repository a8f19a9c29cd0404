// Images and charts placed on a sheet.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/model/mergecells.h"
#include "kelvane/toolkit/graphics.h"

namespace kelvane {

/// The kinds of image a sheet takes: PNG, JPEG and GIF in both package formats, SVG in ODS
/// only (.xlsx needs a raster copy beside an SVG, which the library does not make).
enum TKImageFormat : uint8_t { KIUnknown, KIPNG, KIJPEG, KIGIF, KISVG };

/// How a drawing object follows the cells: moved and sized with them (it spans the cells
/// under it), moved with its anchor cell at its own size, or fixed on the sheet.
enum TKAnchorMode : uint8_t { KAMoveAndSize, KAMove, KAAbsolute };

enum TKChartType : uint8_t { KCColumn, KCBar, KCLine, KCArea, KCPie, KCDoughnut, KCScatter };
/// How the series of a column, bar, line or area chart stand together.
enum TKChartGrouping : uint8_t { KGClustered, KGStacked, KGPercentStacked };
enum TKLegendPosition : uint8_t { KENone, KERight, KELeft, KETop, KEBottom };

/// What an image's header says: its kind, its size in pixels and its resolution in dots
/// per inch (96 where the header gives none).
struct KELVANE_API TKImageInfo {
  TKImageFormat Format = KIUnknown;
  int32_t Width = 0;
  int32_t Height = 0;
  double DpiX = 96;
  double DpiY = 96;
};

/// Reads the kind, pixel size and resolution of a PNG, JPEG, GIF or SVG image from its
/// header alone (no pixel is decoded); false, with info unchanged, for anything else, a
/// truncated header or a size of 0.
KELVANE_API bool ReadImageInfo(std::string_view bytes, TKImageInfo& info);

/// The anchor shared by images and charts: the top-left corner lies in cell (Column, Row)
/// (0-based), OffsetX and OffsetY points right of and below the cell's corner.
class KELVANE_API TKDrawingObject {
 public:
  int32_t Column() const { return column_; }
  int32_t Row() const { return row_; }
  double OffsetX() const { return offsetX_; }
  double OffsetY() const { return offsetY_; }
  /// Negative positions and offsets, and offsets that are not numbers, are ignored.
  void SetAnchor(int32_t column, int32_t row, double offsetX = 0, double offsetY = 0);
  TKAnchorMode AnchorMode() const { return mode_; }
  /// A value outside the enumeration is ignored.
  void SetAnchorMode(TKAnchorMode value);
  /// The object's name in the file ("Picture 1", "Chart 1" when empty).
  const std::string& Name() const { return name_; }
  void SetName(std::string value) { name_ = std::move(value); }
  /// The alternative text that readers give to screen readers.
  const std::string& Description() const { return description_; }
  void SetDescription(std::string value) { description_ = std::move(value); }

 protected:
  TKDrawingObject() = default;

 private:
  int32_t column_ = 0;
  int32_t row_ = 0;
  double offsetX_ = 0;
  double offsetY_ = 0;
  TKAnchorMode mode_ = KAMoveAndSize;
  std::string name_;
  std::string description_;
};

/// A picture on a sheet. Its bytes are shared between copies, and a package stores the
/// same bytes once however many images show them.
class KELVANE_API TKImage : public TKDrawingObject {
 public:
  /// Reads the file; raises EKelvaneError naming it when it cannot be read or is no image
  /// of a known kind, and the image stays as it was.
  void LoadFromFile(const std::string& fileName);
  /// The same for bytes in memory.
  void LoadFromBytes(std::string bytes);
  /// Empty until an image is loaded.
  const std::string& Bytes() const;
  const std::shared_ptr<const std::string>& SharedBytes() const { return bytes_; }
  const TKImageInfo& Info() const { return info_; }
  bool Loaded() const { return bytes_ != nullptr; }

  /// The size the header gives, in points: pixels at the image's resolution.
  double NaturalWidth() const { return info_.Width * 72.0 / info_.DpiX; }
  double NaturalHeight() const { return info_.Height * 72.0 / info_.DpiY; }
  /// Shown at the natural size times the scale (1 by default); values not greater than 0
  /// are ignored. Setting a scale drops a size set before.
  void SetScale(double x, double y);
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }
  /// Shown at this size in points whatever the natural size; values not greater than 0
  /// are ignored.
  void SetSize(double width, double height);
  /// The size shown, in points.
  double Width() const { return sized_ ? width_ : NaturalWidth() * scaleX_; }
  double Height() const { return sized_ ? height_ : NaturalHeight() * scaleY_; }

  /// A link opened by a click on the image; empty: none.
  const std::string& HRef() const { return hRef_; }
  void SetHRef(std::string value) { hRef_ = std::move(value); }

 private:
  std::shared_ptr<const std::string> bytes_;
  TKImageInfo info_;
  double scaleX_ = 1;
  double scaleY_ = 1;
  double width_ = 0;
  double height_ = 0;
  bool sized_ = false;
  std::string hRef_;
};

/// A block of cells a chart reads: Sheet is the index of a sheet of the workbook, -1 for
/// the chart's own sheet. A range whose Left > Right or Top > Bottom is not set.
struct KELVANE_API TKChartRange {
  int32_t Sheet = -1;
  TRect Cells{0, 0, -1, -1};
  bool IsSet() const { return Cells.Left <= Cells.Right && Cells.Top <= Cells.Bottom; }
  /// The number of cells.
  int64_t Count() const {
    return IsSet()
               ? (int64_t{Cells.Right} - Cells.Left + 1) * (int64_t{Cells.Bottom} - Cells.Top + 1)
               : 0;
  }
};

/// One series of a chart: its values (one row or one column of cells), its categories
/// (the scatter chart's x values), and its name from a cell or as text.
class KELVANE_API TKChartSeries {
 public:
  const TKChartRange& Values() const { return values_; }
  void SetValues(const TKChartRange& range) { values_ = range; }
  void SetValues(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sheet = -1);
  const TKChartRange& Categories() const { return categories_; }
  void SetCategories(const TKChartRange& range) { categories_ = range; }
  void SetCategories(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sheet = -1);
  /// The name as text; used when no name cell is set.
  const std::string& Name() const { return name_; }
  void SetName(std::string value) { name_ = std::move(value); }
  /// The cell that holds the name; a range of one cell, not set by default. A negative
  /// column or row clears it.
  const TKChartRange& NameCell() const { return nameCell_; }
  void SetNameCell(int32_t column, int32_t row, int32_t sheet = -1);
  /// The series' colour; clDefault leaves it to the reader's palette.
  TGraphicsColor Color() const { return color_; }
  void SetColor(TGraphicsColor value) { color_ = value; }

 private:
  TKChartRange values_;
  TKChartRange categories_;
  TKChartRange nameCell_;
  std::string name_;
  TGraphicsColor color_ = clDefault;
};

/// An axis of a chart: the category (x) axis or the value (y) axis.
class KELVANE_API TKChartAxis {
 public:
  const std::string& Title() const { return title_; }
  void SetTitle(std::string value) { title_ = std::move(value); }
  /// A number format in the model's notation ("0.0", "#,##0"); empty: the cells' own.
  const std::string& NumberFormat() const { return numberFormat_; }
  void SetNumberFormat(std::string value) { numberFormat_ = std::move(value); }
  /// The range shown; not-a-number (the default) leaves the bound to the reader.
  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }
  void SetMinimum(double value) { minimum_ = value; }
  void SetMaximum(double value) { maximum_ = value; }
  bool MajorGridlines() const { return majorGridlines_; }
  void SetMajorGridlines(bool value) { majorGridlines_ = value; }
  bool MinorGridlines() const { return minorGridlines_; }
  void SetMinorGridlines(bool value) { minorGridlines_ = value; }

 private:
  std::string title_;
  std::string numberFormat_;
  double minimum_ = std::numeric_limits<double>::quiet_NaN();
  double maximum_ = std::numeric_limits<double>::quiet_NaN();
  bool majorGridlines_ = false;
  bool minorGridlines_ = false;
};

/// A chart of sheet ranges. Every written series needs values; readers that do not compute
/// show the values the referenced cells held when the file was written, which the writers
/// store in the chart.
class KELVANE_API TKChart : public TKDrawingObject {
 public:
  TKChart();

  TKChartType Type() const { return type_; }
  /// A value outside the enumeration is ignored.
  void SetType(TKChartType value);
  /// For column, bar, line and area charts.
  TKChartGrouping Grouping() const { return grouping_; }
  void SetGrouping(TKChartGrouping value);
  /// Line charts: a marker on every point (the default).
  bool Markers() const { return markers_; }
  void SetMarkers(bool value) { markers_ = value; }
  /// Scatter charts: the points joined by lines (not by default).
  bool Lines() const { return lines_; }
  void SetLines(bool value) { lines_ = value; }

  const std::string& Title() const { return title_; }
  void SetTitle(std::string value) { title_ = std::move(value); }
  TKChartAxis& XAxis() { return xAxis_; }
  const TKChartAxis& XAxis() const { return xAxis_; }
  TKChartAxis& YAxis() { return yAxis_; }
  const TKChartAxis& YAxis() const { return yAxis_; }
  TKLegendPosition LegendPosition() const { return legend_; }
  void SetLegendPosition(TKLegendPosition value);
  /// Every point labelled with its value.
  bool DataLabels() const { return dataLabels_; }
  void SetDataLabels(bool value) { dataLabels_ = value; }

  /// The series in order; references stay valid until ClearSeries.
  TKChartSeries& AddSeries() { return series_.emplace_back(); }
  int32_t SeriesCount() const { return static_cast<int32_t>(series_.size()); }
  /// nullptr outside 0..SeriesCount-1.
  TKChartSeries* Series(int32_t index);
  const TKChartSeries* Series(int32_t index) const;
  void ClearSeries() { series_.clear(); }

  /// The size in points, 360 x 216 by default; values not greater than 0 are ignored.
  double Width() const { return width_; }
  double Height() const { return height_; }
  void SetSize(double width, double height);

 private:
  TKChartType type_ = KCColumn;
  TKChartGrouping grouping_ = KGClustered;
  bool markers_ = true;
  bool lines_ = false;
  std::string title_;
  TKChartAxis xAxis_;
  TKChartAxis yAxis_;
  TKLegendPosition legend_ = KERight;
  bool dataLabels_ = false;
  std::deque<TKChartSeries> series_;
  double width_ = 360;
  double height_ = 216;
};

/// The images and charts of a sheet, in the order they were added (later ones lie above
/// earlier ones of their kind; charts above images). A value: copying it copies them all
/// (the images' bytes are shared). References stay valid until Clear.
class KELVANE_API TKDrawings {
 public:
  TKImage& AddImage() { return images_.emplace_back(); }
  TKChart& AddChart() { return charts_.emplace_back(); }
  int32_t ImageCount() const { return static_cast<int32_t>(images_.size()); }
  int32_t ChartCount() const { return static_cast<int32_t>(charts_.size()); }
  /// nullptr outside the list.
  TKImage* Image(int32_t index);
  const TKImage* Image(int32_t index) const;
  TKChart* Chart(int32_t index);
  const TKChart* Chart(int32_t index) const;
  bool Empty() const { return images_.empty() && charts_.empty(); }
  void Clear() {
    images_.clear();
    charts_.clear();
  }

 private:
  std::deque<TKImage> images_;
  std::deque<TKChart> charts_;
};

}  // namespace kelvane
