/*
 * Works out, before a package is written, which image files and charts it holds, and turns
 * positions on a sheet into cell anchors. Construction takes the images of the written sheets
 * first, storing equal pictures once, and then the charts, whose ranges are checked and whose
 * shown values are cached. Ranges on a sheet that streams its rows cannot be read yet: they wait
 * in that sheet's wanted list until OfferRow passes the rows, and Finish then makes the blank
 * check left open. The plan keeps pointers into the workbook's drawings, so these must stay
 * unchanged while it is in use.
 */
#include "kelvane/save/detail/drawingplan.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "kelvane/formula/formula.h"
#include "kelvane/model/detail/rowcells.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane::savedetail {

namespace {

using detail::DecimalText;

// The grid both package formats' programs hold: columns A to XFD, rows 1 to 1,048,576.
constexpr int32_t kGridColumns = 16384;
// Both limits are counts while the model's indexes start at 0, so the last cell allowed is column
// 16383, row 1048575.
constexpr int32_t kGridRows = 1048576;

// Must stay in step with MediaTypeOf, since a planned media file takes its extension from here and
// its type from there. An unknown format falls through to "bin".
const char* ExtensionOf(TKImageFormat format) {
  switch (format) {
    case KIPNG:
      return "png";
    case KIJPEG:
      return "jpeg";
    case KIGIF:
      return "gif";
    case KISVG:
      return "svg";
    case KIUnknown:
      break;
  }
  return "bin";
}

const char* MediaTypeOf(TKImageFormat format) {
  switch (format) {
    case KIPNG:
      return "image/png";
    case KIJPEG:
      return "image/jpeg";
    case KIGIF:
      return "image/gif";
    case KISVG:
      return "image/svg+xml";
    case KIUnknown:
      break;
  }
  return "application/octet-stream";
}

// The model counts rows from 0, so Top 1 and Bottom 4 in column 1 read B2:B5. The sum is made in
// 64 bits, so even the largest row index cannot overflow.
std::string CellsText(const TRect& cells) {
  return ColumnLetters(cells.Left, true) + DecimalText(int64_t{cells.Top} + 1) + ":" +
         ColumnLetters(cells.Right, true) + DecimalText(int64_t{cells.Bottom} + 1);
}

bool InGrid(int32_t column, int32_t row) {
  return column >= 0 && row >= 0 && column < kGridColumns && row < kGridRows;
}

// An empty cell returns before its type is looked at, which leaves the point without text or
// number; AllBlank goes by that empty text. Booleans count as numbers, true as 1 and false as 0,
// and other types keep their text alone.
TKCachedPoint PointOf(const TKCell& cell) {
  TKCachedPoint point;
  point.text = cell.Data();
  if (point.text.empty()) return point;
  const TKCellType type = WrittenCellType(cell);
  if (type == KLNumber) {
    point.number = TextToFloat(point.text, 0);
    point.numeric = true;
  } else if (type == KLBoolean) {
    point.number = TextToBool(point.text, false) ? 1 : 0;
    point.numeric = true;
  }
  return point;
}

bool AllBlank(const std::vector<TKCachedPoint>& points) {
  for (const TKCachedPoint& point : points)
    if (!point.text.empty()) return false;
  return true;
}

}  // namespace

TKDrawingPlan::TKDrawingPlan(const TKelvane& workbook, const TKLSaveIntArray& indexes,
                             const TKLSaveStrArray& names, TKPackageFormat format)
    : workbook_(workbook), indexes_(indexes), names_(names), format_(format) {
  // A names list shorter than the indexes is filled up with empty names, so names_[p] can be read
  // at each position.
  names_.resize(indexes.size());
  // Sized once, before planning starts: later steps hold references into its elements.
  sheets_.resize(indexes.size());
  for (std::size_t p = 0; p < indexes.size(); ++p) {
    const TKSheet* sheet = workbook.Sheets().Sheet(indexes[p]);
    if (sheet == nullptr || sheet->Drawings().Empty()) continue;
    empty_ = false;
    PlanImages(p, names_[p]);
  }
  for (std::size_t p = 0; p < indexes.size(); ++p) {
    const TKSheet* sheet = workbook.Sheets().Sheet(indexes[p]);
    if (sheet != nullptr && sheet->Drawings().ChartCount() > 0) PlanCharts(p, names_[p]);
  }
}

void TKDrawingPlan::PlanImages(std::size_t position, const std::string& sheetName) {
  const TKDrawings& drawings = workbook_.Sheets().Sheet(indexes_[position])->Drawings();
  // Equal bytes are stored once: by the shared buffer first, else by content.
  std::unordered_map<const std::string*, int32_t> byBuffer;
  std::unordered_multimap<std::size_t, int32_t> byHash;
  // The maps live for one sheet while media_ spans the whole save, so they are refilled from it; a
  // picture used on two sheets is thus still stored once. Numbers start at 1, hence the index is
  // number - 1.
  for (const TKMedia& media : media_) {
    byBuffer.emplace(media.image->SharedBytes().get(), media.number - 1);
    byHash.emplace(std::hash<std::string>()(media.image->Bytes()), media.number - 1);
  }
  for (int32_t i = 0; i < drawings.ImageCount(); ++i) {
    const TKImage& image = *drawings.Image(i);
    const std::string where = "image " + DecimalText(i + 1) + " on sheet '" + sheetName + "'";
    // Comes first because the checks and comparisons below read the picture's format and bytes.
    if (!image.Loaded()) throw EKelvaneError(where + " has no picture loaded");
    if (format_ == TKPackageFormat::XLSX && image.Info().Format == KISVG)
      throw EKelvaneError(where +
                          " is an SVG image, which an .xlsx package cannot hold "
                          "without a raster copy: give it as PNG");
    if (!InGrid(image.Column(), image.Row()))
      throw EKelvaneError(where + " is anchored outside the format's grid");
    int32_t found = -1;
    if (const auto it = byBuffer.find(image.SharedBytes().get()); it != byBuffer.end()) {
      found = it->second;
    } else {
      const std::size_t hash = std::hash<std::string>()(image.Bytes());
      // The hash only narrows the candidates. The bytes themselves decide, so two different
      // pictures with the same hash stay apart.
      const auto [first, last] = byHash.equal_range(hash);
      for (auto it = first; it != last && found < 0; ++it)
        if (media_[static_cast<std::size_t>(it->second)].image->Bytes() == image.Bytes())
          found = it->second;
      if (found < 0) {
        found = static_cast<int32_t>(media_.size());
        // The number is the index plus 1: the first picture has index 0 and number 1. A later
        // image with the same bytes reuses this entry, with its extension and media type.
        media_.push_back({&image, found + 1, ExtensionOf(image.Info().Format),
                          MediaTypeOf(image.Info().Format)});
        byHash.emplace(hash, found);
      }
      // Further images on this sheet sharing the buffer are then found by pointer, without hashing
      // their bytes again.
      byBuffer.emplace(image.SharedBytes().get(), found);
    }
    sheets_[position].images.push_back({&image, found});
  }
}

void TKDrawingPlan::PlanCharts(std::size_t position, const std::string& sheetName) {
  const TKDrawings& drawings = workbook_.Sheets().Sheet(indexes_[position])->Drawings();
  // Stable addresses: the wanted ranges point into the planned series.
  sheets_[position].charts.reserve(static_cast<std::size_t>(drawings.ChartCount()));
  for (int32_t i = 0; i < drawings.ChartCount(); ++i) {
    const TKChart& chart = *drawings.Chart(i);
    const std::string where = "chart " + DecimalText(i + 1) + " on sheet '" + sheetName + "'";
    if (!InGrid(chart.Column(), chart.Row()))
      throw EKelvaneError(where + " is anchored outside the format's grid");
    if (chart.SeriesCount() == 0) throw EKelvaneError(where + " has no series");
    TKPlannedChart& planned = sheets_[position].charts.emplace_back();
    planned.chart = &chart;
    // Counts on across the sheets: with two charts on the first sheet, the next sheet's first
    // chart is number 3.
    planned.number = ++chartCount_;
    // Brought to full size before PlanSeries runs, because wanted ranges may keep pointers to a
    // series' points and name; growing the vector later would leave them dangling.
    planned.series.resize(static_cast<std::size_t>(chart.SeriesCount()));
    for (int32_t s = 0; s < chart.SeriesCount(); ++s) {
      planned.series[static_cast<std::size_t>(s)].series = chart.Series(s);
      PlanSeries(position, planned.series[static_cast<std::size_t>(s)],
                 where + ", series " + DecimalText(s + 1));
    }
  }
}

void TKDrawingPlan::PlanSeries(std::size_t position, TKPlannedSeries& planned,
                               const std::string& where) {
  const TKChartSeries& series = *planned.series;
  const TKChartRange& values = series.Values();
  if (!values.IsSet()) throw EKelvaneError(where + " has no values");
  // The ranges are checked before any is filled, as Fill allocates one point per cell. A range
  // that passes lies in a single row or column, which limits it to 1,048,576 points.
  for (const TKChartRange* range : {&values, &series.Categories(), &series.NameCell()}) {
    if (!range->IsSet()) continue;
    const TRect& cells = range->Cells;
    if (cells.Left < 0 || cells.Top < 0) throw EKelvaneError(where + " refers to a cell before A1");
    if (!InGrid(cells.Right, cells.Bottom))
      throw EKelvaneError(where + " refers to " + DecimalText(range->Count()) +
                          " cells, beyond the format's grid of " + DecimalText(kGridColumns) +
                          " columns and " + DecimalText(kGridRows) + " rows");
    if (cells.Left != cells.Right && cells.Top != cells.Bottom)
      throw EKelvaneError(where + " refers to " + CellsText(cells) +
                          ", which is neither one row nor one column");
  }
  const std::size_t valuesSheet = RangeSheet(values, position, where);
  Fill(valuesSheet, values, &planned.values, nullptr, where);
  if (series.Categories().IsSet())
    Fill(RangeSheet(series.Categories(), position, where), series.Categories(), &planned.categories,
         nullptr, where);
  // The name cell, when set, is filled in after this and replaces the fixed name. If the model has
  // no such cell, the fixed name stays.
  planned.name = series.Name();
  if (series.NameCell().IsSet())
    Fill(RangeSheet(series.NameCell(), position, where), series.NameCell(), nullptr, &planned.name,
         where);
  const TKSheet& sheet = *workbook_.Sheets().Sheet(indexes_[valuesSheet]);
  // A streamed sheet has delivered no rows yet, so its points are still blank here and the check
  // is put off to Finish. The two lists run in parallel, one message prefix for each points
  // vector. Only values are tested; blank categories or names are allowed.
  if (sheet.StreamsRows()) {
    blankChecks_.push_back(where);
    blankPoints_.push_back(&planned.values);
  } else if (AllBlank(planned.values)) {
    throw EKelvaneError(where + " shows the range " + CellsText(values.Cells) +
                        ", whose cells are all empty");
  }
}

// Turns a sheet index of the workbook into a position in the written list. With indexes {2, 0}, a
// range on sheet 0 gives position 1. A negative sheet means the chart's own, so each copy of a
// sheet written twice refers to itself, whereas an explicit index finds the first copy.
std::size_t TKDrawingPlan::RangeSheet(const TKChartRange& range, std::size_t ownPosition,
                                      const std::string& where) const {
  if (range.Sheet < 0) return ownPosition;
  for (std::size_t p = 0; p < indexes_.size(); ++p)
    if (indexes_[p] == range.Sheet) return p;
  throw EKelvaneError(where + " refers to sheet " + DecimalText(range.Sheet) +
                      ", which this save does not write");
}

void TKDrawingPlan::Fill(std::size_t sheetPosition, const TKChartRange& range,
                         std::vector<TKCachedPoint>* points, std::string* text,
                         const std::string& where) {
  (void)where;
  const TKSheet& sheet = *workbook_.Sheets().Sheet(indexes_[sheetPosition]);
  // Sized to the whole range before the branch, so cells that are missing, or rows that are never
  // offered, remain blank points in their proper place.
  if (points != nullptr) points->assign(static_cast<std::size_t>(range.Count()), {});
  if (sheet.StreamsRows()) {
    sheets_[sheetPosition].wanted.push_back({range, points, text});
    return;
  }
  // Walks the cells row by row, and moves the index on for missing cells too, so that point n
  // belongs to the range's nth cell. OfferRow computes the same index.
  const TRect& cells = range.Cells;
  std::size_t at = 0;
  for (int32_t r = cells.Top; r <= cells.Bottom; ++r)
    for (int32_t c = cells.Left; c <= cells.Right; ++c, ++at) {
      const TKCell* cell = sheet.Cell(c, r);
      if (cell == nullptr) continue;
      if (points != nullptr) (*points)[at] = PointOf(*cell);
      if (text != nullptr) *text = cell->Data();
    }
}

// Serves the wanted ranges that cross this row and copies what they need at once. Rows outside a
// range are ignored, and a range's row that is never offered keeps its blank points.
void TKDrawingPlan::OfferRow(std::size_t position, int32_t row) {
  const TKSheet& sheet = *workbook_.Sheets().Sheet(indexes_[position]);
  for (TKWantedRange& wanted : sheets_[position].wanted) {
    const TRect& cells = wanted.range.Cells;
    if (row < cells.Top || row > cells.Bottom) continue;
    const modeldetail::TRowCells rowCells(sheet, row);
    // The row has cells only up to the sheet's last column; points of the range to the right of it
    // stay blank.
    const int32_t last = std::min(cells.Right, sheet.ColumnCount() - 1);
    for (int32_t c = cells.Left; c <= last; ++c) {
      const TKCell& cell = rowCells[c];
      if (wanted.points != nullptr) {
        // For B2:E2, column 3 gives 0 * 4 + (3 - 1) = 2, the third point; for B2:B5, row 3 gives
        // (3 - 1) * 1 + 0 = 2.
        const auto at = static_cast<std::size_t>(
            int64_t{row - cells.Top} * (cells.Right - cells.Left + 1) + (c - cells.Left));
        (*wanted.points)[at] = PointOf(cell);
      }
      if (wanted.text != nullptr) *wanted.text = cell.Data();
    }
  }
}

// Must run after the last row was offered, since points not yet delivered look the same as empty
// cells.
void TKDrawingPlan::Finish() const {
  for (std::size_t i = 0; i < blankChecks_.size(); ++i)
    if (AllBlank(*blankPoints_[i]))
      throw EKelvaneError(blankChecks_[i] + " shows a range whose cells are all empty");
}

// Looks the sheet up as RangeSheet does, first match included, so the reference names the sheet
// the cached points came from. After the sheet name, B2:B5 reads !$B$2:$B$5 in XLSX; the other
// format puts the sheet name and a dot before both corners, without dollar signs. A single cell is
// written without a second corner.
std::string TKDrawingPlan::Reference(const TKChartRange& range, std::size_t ownPosition) const {
  std::size_t position = ownPosition;
  if (range.Sheet >= 0)
    for (std::size_t p = 0; p < indexes_.size(); ++p)
      if (indexes_[p] == range.Sheet) {
        position = p;
        break;
      }
  const std::string sheet = QuotedSheetName(names_[position]);
  const TRect& cells = range.Cells;
  const bool single = cells.Left == cells.Right && cells.Top == cells.Bottom;
  if (format_ == TKPackageFormat::XLSX) {
    std::string text =
        sheet + "!$" + ColumnLetters(cells.Left, true) + "$" + DecimalText(int64_t{cells.Top} + 1);
    if (!single)
      text +=
          ":$" + ColumnLetters(cells.Right, true) + "$" + DecimalText(int64_t{cells.Bottom} + 1);
    return text;
  }
  std::string text =
      sheet + "." + ColumnLetters(cells.Left, true) + DecimalText(int64_t{cells.Top} + 1);
  if (!single)
    text += ":" + sheet + "." + ColumnLetters(cells.Right, true) +
            DecimalText(int64_t{cells.Bottom} + 1);
  return text;
}

// Sums the widths of the columns before this one, hidden ones counting nothing. Columns past the
// stored ones are added in one step: with 3 stored columns, column 5 adds two default widths.
double ColumnLeft(const TKSheet& sheet, int32_t column) {
  double x = 0;
  for (int32_t c = 0; c < column; ++c) {
    if (c >= sheet.ColumnCount()) {
      x += sheet.DefaultColumnWidth() * (column - c);
      break;
    }
    const TKColOptions& options = *sheet.Columns(c);
    if (!options.Hidden()) x += options.Size();
  }
  return x;
}

double RowTop(const TKSheet& sheet, int32_t row) {
  double y = 0;
  for (int32_t r = 0; r < row; ++r) {
    if (r >= sheet.RowCount()) {
      y += sheet.DefaultRowHeight() * (row - r);
      break;
    }
    const TKRowOptions& options = *sheet.Rows(r);
    if (!options.Hidden()) y += options.Size();
  }
  return y;
}

namespace {

// Follows the same rule as ColumnLeft for hidden and unstored columns. The two have to agree, or
// CellAt would place a position in another cell than the one it was measured from.
double ColumnSize(const TKSheet& sheet, int32_t c) {
  if (c >= sheet.ColumnCount()) return sheet.DefaultColumnWidth();
  const TKColOptions& options = *sheet.Columns(c);
  return options.Hidden() ? 0 : options.Size();
}

double RowSize(const TKSheet& sheet, int32_t r) {
  if (r >= sheet.RowCount()) return sheet.DefaultRowHeight();
  const TKRowOptions& options = *sheet.Rows(r);
  return options.Hidden() ? 0 : options.Size();
}

}  // namespace

// Finds the cell holding a position, and the offset within it. With columns 64 wide, x = 150
// passes 64 and 128 and stops in column 2 with offset 22; an x of exactly 128 gives column 2,
// offset 0. Positions beyond the grid stop at the last column or row, and negative ones give
// offset 0.
TKCellPoint CellAt(const TKSheet& sheet, double x, double y) {
  TKCellPoint point;
  double left = 0;
  for (;; ++point.column) {
    const double size = ColumnSize(sheet, point.column);
    // Strictly less, so a hidden column of size 0 is stepped over and does not become the anchor.
    if (x < left + size || point.column + 1 >= kGridColumns) break;
    left += size;
  }
  double top = 0;
  for (;; ++point.row) {
    const double size = RowSize(sheet, point.row);
    if (y < top + size || point.row + 1 >= kGridRows) break;
    top += size;
  }
  point.offsetX = std::max(0.0, x - left);
  point.offsetY = std::max(0.0, y - top);
  return point;
}

// Going through the absolute position moves an offset larger than its cell on to a later one:
// column 1 with offset 70, at 64 per column, lies at 134 and becomes column 2, offset 6.
TKCellPoint StartOf(const TKSheet& sheet, const TKDrawingObject& object) {
  return CellAt(sheet, ColumnLeft(sheet, object.Column()) + object.OffsetX(),
                RowTop(sheet, object.Row()) + object.OffsetY());
}

// Measures from the object's own position, not from the start of a cell. A width of 100 added to
// the 134 above ends at 234, which is column 3, offset 42.
TKCellPoint EndOf(const TKSheet& sheet, const TKDrawingObject& object, double width,
                  double height) {
  return CellAt(sheet, ColumnLeft(sheet, object.Column()) + object.OffsetX() + width,
                RowTop(sheet, object.Row()) + object.OffsetY() + height);
}

}  // namespace kelvane::savedetail
