// What the package writers need of the sheets' images and charts: the checks made before
// anything is written, the images to store (each distinct one once), the charts with the
// values of the cells they show, and the geometry of an anchor over the sheet's cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/model/kelvane.h"
#include "kelvane/save/savehelpers.h"

namespace kelvane::savedetail {

enum class TKPackageFormat { ODS, XLSX };

// The value a referenced cell held, as the chart stores it for readers that do not compute.
struct TKCachedPoint {
  std::string text;
  double number = 0;
  bool numeric = false;
};

struct TKPlannedSeries {
  const TKChartSeries* series = nullptr;
  std::vector<TKCachedPoint> values;
  std::vector<TKCachedPoint> categories;
  std::string name;  // the name cell's text, else the series' own name
};

struct TKPlannedChart {
  const TKChart* chart = nullptr;
  int32_t number = 0;  // 1 onward over the package
  std::vector<TKPlannedSeries> series;
};

// One distinct image of the package: the first image with its bytes.
struct TKMedia {
  const TKImage* image = nullptr;
  int32_t number = 0;  // 1 onward
  std::string extension;
  std::string mediaType;
};

struct TKPlannedImage {
  const TKImage* image = nullptr;
  int32_t media = 0;  // index into Media()
};

// A point of the sheet as a cell and the offset into it, in points.
struct TKCellPoint {
  int32_t column = 0;
  int32_t row = 0;
  double offsetX = 0;
  double offsetY = 0;
};

// The drawings of the sheets one save writes, by position in the save's sheet list.
// Construction checks them and raises EKelvaneError naming the sheet and the object for an
// image without a picture or of a kind the format does not take, an anchor or range outside
// the format's grid, a chart without series, a series without values, values that are not
// one row or one column, a range on a sheet the save does not write, and values that are
// all blank on a sheet that holds its cells. Ranges on sheets that stream their rows are
// filled while those sheets are written (OfferRow) and checked by Finish.
class TKDrawingPlan {
 public:
  TKDrawingPlan(const TKelvane& workbook, const TKLSaveIntArray& indexes,
                const TKLSaveStrArray& names, TKPackageFormat format);

  bool Empty() const { return empty_; }
  std::size_t SheetCount() const { return sheets_.size(); }
  const std::vector<TKMedia>& Media() const { return media_; }
  const std::vector<TKPlannedImage>& Images(std::size_t position) const {
    return sheets_[position].images;
  }
  const std::vector<TKPlannedChart>& Charts(std::size_t position) const {
    return sheets_[position].charts;
  }
  bool HasDrawings(std::size_t position) const {
    return !sheets_[position].images.empty() || !sheets_[position].charts.empty();
  }
  int32_t ChartCount() const { return chartCount_; }

  // Whether the sheet at position streams rows that a chart shows; the writer then hands
  // every row it reads to OfferRow, while the row is current.
  bool WantsRows(std::size_t position) const { return !sheets_[position].wanted.empty(); }
  void OfferRow(std::size_t position, int32_t row);
  // After every sheet is written: raises EKelvaneError for streamed values that were blank.
  void Finish() const;

  // A range in the format's notation: 'Name'!$A$1:$A$5 (.xlsx) or 'Name'.A1:'Name'.A5 (ODS).
  std::string Reference(const TKChartRange& range, std::size_t ownPosition) const;
  const std::string& SheetName(std::size_t position) const { return names_[position]; }

 private:
  struct TKWantedRange {
    TKChartRange range;  // on this sheet
    std::vector<TKCachedPoint>* points;
    std::string* text;  // for a name cell
  };
  struct TKSheetDrawings {
    std::vector<TKPlannedImage> images;
    std::vector<TKPlannedChart> charts;
    std::vector<TKWantedRange> wanted;  // ranges that other charts show, while streamed
  };

  void PlanImages(std::size_t position, const std::string& sheetName);
  void PlanCharts(std::size_t position, const std::string& sheetName);
  void PlanSeries(std::size_t position, TKPlannedSeries& planned, const std::string& where);
  // The position of the sheet a range lies on; raises when the save does not write it.
  std::size_t RangeSheet(const TKChartRange& range, std::size_t ownPosition,
                         const std::string& where) const;
  void Fill(std::size_t sheet, const TKChartRange& range, std::vector<TKCachedPoint>* points,
            std::string* text, const std::string& where);

  const TKelvane& workbook_;
  const TKLSaveIntArray& indexes_;
  TKLSaveStrArray names_;
  TKPackageFormat format_;
  std::vector<TKSheetDrawings> sheets_;
  std::vector<TKMedia> media_;
  std::vector<std::string> blankChecks_;  // streamed values still to see filled: where
  std::vector<const std::vector<TKCachedPoint>*> blankPoints_;
  int32_t chartCount_ = 0;
  bool empty_ = true;
};

// The horizontal and vertical position, in points from the sheet's top-left corner, of a
// column's left edge and a row's top edge: hidden ones take no room. Rows past the grid
// count at the default height. A sheet that streams its rows answers only for rows it has
// passed.
double ColumnLeft(const TKSheet& sheet, int32_t column);
double RowTop(const TKSheet& sheet, int32_t row);
// The cell that holds the point x, y (points from the sheet's corner), with the offset.
TKCellPoint CellAt(const TKSheet& sheet, double x, double y);
// The top-left and bottom-right corners of an object of the given size at its anchor.
TKCellPoint StartOf(const TKSheet& sheet, const TKDrawingObject& object);
TKCellPoint EndOf(const TKSheet& sheet, const TKDrawingObject& object, double width, double height);

}  // namespace kelvane::savedetail
