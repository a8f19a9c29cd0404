// Frames of pictures and charts in content.xml, and the graphic styles they name.
#include "kelvane/ods/detail/odsdrawing.h"

#include <algorithm>
#include <string>

#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane {

namespace {

using detail::DecimalText;
using detail::kBlock;
using detail::kOnNewLine;
using detail::TKElementWriter;
using savedetail::TKCellPoint;
using savedetail::TKDrawingPlan;
using savedetail::TKPlannedChart;
using savedetail::TKPlannedImage;

// WriteODSGraphicStyles defines the two styles under these names and WriteFrame refers to them, so
// both must keep using the same constants. Their properties are equal; only the names differ.
const std::string kPictureStyle = "gr1";
const std::string kChartStyle = "gr2";

// Points as centimetres, exactly (2.54 cm to 72 points).
std::string Length(double points) {
  // For example, 36 points are 36 * 2.54 / 72 = 1.27 centimetres. The result carries its unit, so
  // it can stand as an attribute value directly.
  return FormatDecimals(points * 2.54 / 72, 4) + "cm";
}

// A cell address of a table: 'Name'.B3 (quoted as a range reference quotes it).
std::string CellAddress(const TKDrawingPlan& drawings, std::size_t position, int32_t column,
                        int32_t row) {
  // A range whose two corners are the same cell, so that Reference does the quoting and the
  // address matches the chart ranges written elsewhere.
  TKChartRange cell;
  cell.Cells = {column, row, column, row};
  return drawings.Reference(cell, position);
}

}  // namespace

// Writes nothing for a workbook without drawings, as no frame would then name a style.
void WriteODSGraphicStyles(TKElementWriter& out, const TKDrawingPlan& drawings) {
  if (drawings.Empty()) return;
  for (const std::string* name : {&kPictureStyle, &kChartStyle}) {
    out.Start("style:style", {{"style:name", *name}, {"style:family", "graphic"}},
              kBlock | detail::kVerbatim);
    out.Empty("style:graphic-properties",
              {{"draw:stroke", "none"},
               {"draw:fill", "none"},
               {"draw:textarea-horizontal-align", "center"},
               {"draw:textarea-vertical-align", "middle"}},
              kOnNewLine | detail::kVerbatim);
    out.End();
  }
}

// Sorts the sheet's drawings into those written inside a cell and those written in table:shapes.
// Each frame gets its z-index and number here, before sorting, so the order of writing doesn't
// change which drawing lies on top.
TKODSFrames::TKODSFrames(const TKDrawingPlan& drawings, const TKSheet& sheet, std::size_t position)
    : drawings_(drawings), sheet_(sheet), position_(position) {
  // One count runs through images and charts together: two images and a chart get 0, 1 and 2,
  // which puts charts above images.
  int32_t z = 0;
  const auto place = [&](const TKDrawingObject& object, TKFrame frame) {
    // A drawing anchored beyond the last column or row has no cell to be written in, so it goes to
    // table:shapes whatever its anchor mode.
    const bool inGrid = object.Column() < sheet.ColumnCount() && object.Row() < sheet.RowCount();
    frame.row = object.Row();
    frame.column = object.Column();
    frame.z = z++;
    // With streamed rows even an absolutely anchored drawing goes into its cell if that lies in
    // the grid; otherwise absolute ones go to table:shapes.
    if (inGrid && (sheet.StreamsRows() || object.AnchorMode() != KAAbsolute))
      inCells_.push_back(frame);
    else
      shapes_.push_back(frame);
  };
  // Unlike z, this starts again for charts, so the fallback names run "Picture 1", "Picture 2" and
  // then "Chart 1".
  int32_t number = 0;
  for (const TKPlannedImage& image : drawings.Images(position))
    place(*image.image, {0, 0, image.image, nullptr, image.media, 0, ++number});
  number = 0;
  for (const TKPlannedChart& chart : drawings.Charts(position))
    place(*chart.chart, {0, 0, nullptr, &chart, 0, 0, ++number});
  // WriteCellFrames walks this list once from front to back, so it must be in row order, then
  // column order. A stable sort keeps drawings of the same cell in their z order.
  std::stable_sort(inCells_.begin(), inCells_.end(), [](const TKFrame& a, const TKFrame& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
}

// The shapes keep the order in which they were placed, so their z-indexes rise through the
// element.
void TKODSFrames::WriteShapes(TKElementWriter& out) const {
  if (shapes_.empty()) return;
  out.Start("table:shapes", kBlock);
  for (const TKFrame& frame : shapes_)
    WriteFrame(out, frame, false);
  out.End();
}

// Writes every frame of the cell that next_ points at and moves next_ to the first frame of a
// later cell. At least one frame must be left when this is called, and the caller must visit the
// cells row by row, left to right.
void TKODSFrames::WriteCellFrames(TKElementWriter& out) {
  const int32_t row = inCells_[next_].row;
  const int32_t column = inCells_[next_].column;
  while (next_ < inCells_.size() && inCells_[next_].row == row && inCells_[next_].column == column)
    WriteFrame(out, inCells_[next_++], true);
}

void TKODSFrames::WriteFrame(TKElementWriter& out, const TKFrame& frame, bool inCell) const {
  // One of the two pointers is set for each frame: image for a picture, otherwise chart. A null
  // image therefore means that chart may be followed.
  const TKDrawingObject& object = frame.image != nullptr
                                      ? static_cast<const TKDrawingObject&>(*frame.image)
                                      : static_cast<const TKDrawingObject&>(*frame.chart->chart);
  const double width = frame.image != nullptr ? frame.image->Width() : frame.chart->chart->Width();
  const double height =
      frame.image != nullptr ? frame.image->Height() : frame.chart->chart->Height();
  // An unnamed drawing gets its kind and number, for example "Chart 2". A name that is set goes
  // out unchanged.
  std::string name = object.Name();
  if (name.empty())
    name = (frame.image != nullptr ? "Picture " : "Chart ") + DecimalText(frame.number);
  TKAttributes& attrs = out.NewList();
  // In a cell the position is the offset into it; in table:shapes it is from the table's
  // corner. A frame sized with the cells ends in a cell too.
  if (inCell && !sheet_.StreamsRows() && object.AnchorMode() == KAMoveAndSize) {
    // The end cell follows from the anchor and the size, with the offsets counted from that cell's
    // own corner. It is left out for streamed rows and for other anchor modes, where the size
    // alone counts.
    const TKCellPoint end = savedetail::EndOf(sheet_, object, width, height);
    attrs.Add("table:end-cell-address", CellAddress(drawings_, position_, end.column, end.row),
              false);
    attrs.Add("table:end-x", Length(end.offsetX), false);
    attrs.Add("table:end-y", Length(end.offsetY), false);
  }
  attrs.Add("draw:z-index", DecimalText(frame.z), false);
  attrs.Add("draw:name", name, false);
  attrs.Add("draw:style-name", frame.image != nullptr ? kPictureStyle : kChartStyle, false);
  attrs.Add("svg:width", Length(width), false);
  attrs.Add("svg:height", Length(height), false);
  // Outside a cell the anchor's own position is added: an offset of 10 points in a column that
  // starts at 100 gives 110, while inside the cell it stays 10.
  const double x = inCell ? object.OffsetX()
                          : savedetail::ColumnLeft(sheet_, object.Column()) + object.OffsetX();
  const double y =
      inCell ? object.OffsetY() : savedetail::RowTop(sheet_, object.Row()) + object.OffsetY();
  attrs.Add("svg:x", Length(x), false);
  attrs.Add("svg:y", Length(y), false);
  // Inside a cell nothing stands between the elements: readers would take it for text.
  const detail::TKLayout line = inCell ? detail::kInline : kOnNewLine;
  const detail::TKLayout block = inCell ? detail::kInline : kBlock;
  // A link encloses the whole frame, so draw:a is opened before draw:frame and closed after it.
  // The same flag decides both, which keeps the elements balanced.
  const bool linked = frame.image != nullptr && !frame.image->HRef().empty();
  if (linked)
    out.Start("draw:a", {{"xlink:type", "simple"}, {"xlink:href", frame.image->HRef()}}, line);
  out.Start("draw:frame", attrs, block);
  if (frame.image != nullptr) {
    // Here frame.media is an index into the plan's media list, whereas the number in the picture's
    // path comes from the media itself.
    const savedetail::TKMedia& media = drawings_.Media()[static_cast<std::size_t>(frame.media)];
    out.Empty("draw:image",
              {{"xlink:href", ODSPicturePath(media)},
               {"xlink:type", "simple"},
               {"xlink:show", "embed"},
               {"xlink:actuate", "onLoad"}},
              line);
  } else {
    // Lists the cells the chart depends on, separated by single spaces. Unset ranges are skipped,
    // so a series with a name and values but no categories adds two references.
    std::string ranges;
    for (const savedetail::TKPlannedSeries& series : frame.chart->series)
      for (const TKChartRange* range :
           {&series.series->NameCell(), &series.series->Categories(), &series.series->Values()}) {
        if (!range->IsSet()) continue;
        if (!ranges.empty()) ranges += ' ';
        ranges += drawings_.Reference(*range, position_);
      }
    // The link names the chart's folder in the package, and PlanODSDrawingMembers registers its
    // members under the same name.
    out.Empty("draw:object",
              {{"draw:notify-on-update-of-ranges", ranges},
               {"xlink:href", "./" + ODSChartObjectName(*frame.chart)},
               {"xlink:type", "simple"},
               {"xlink:show", "embed"},
               {"xlink:actuate", "onLoad"}},
              line);
  }
  if (!object.Description().empty()) out.Element("svg:desc", object.Description(), line);
  out.End();
  if (linked) out.End();
}

// Number 3 with the extension png gives "Pictures/image3.png". Both the frame's link and the
// package plan call this, so the two can't drift apart.
std::string ODSPicturePath(const savedetail::TKMedia& media) {
  return "Pictures/image" + DecimalText(media.number) + "." + media.extension;
}

std::string ODSChartObjectName(const TKPlannedChart& chart) {
  return "Object " + DecimalText(chart.number);
}

// Media are planned once for the package, not per sheet, so several frames may point at the same
// picture file.
void PlanODSDrawingMembers(detail::TKPackagePlan& plan, const TKDrawingPlan& drawings) {
  for (const savedetail::TKMedia& media : drawings.Media())
    plan.AddPart(ODSPicturePath(media), media.mediaType);
  for (std::size_t p = 0; p < drawings.SheetCount(); ++p)
    for (const TKPlannedChart& chart : drawings.Charts(p)) {
      const std::string object = ODSChartObjectName(chart);
      // The entry ending in a slash stands for the folder itself and gives the embedded object its
      // chart type; the two XML parts follow as its contents.
      plan.AddPart(object + "/", "application/vnd.oasis.opendocument.chart");
      plan.AddPart(object + "/content.xml", "text/xml");
      plan.AddPart(object + "/styles.xml", "text/xml");
    }
}

}  // namespace kelvane
