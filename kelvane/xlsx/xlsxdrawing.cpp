// The drawing part of a sheet: one two-cell anchor per picture and chart, in the order the
// sheet holds them, and the relationships to the media, the charts and the pictures' links.
#include <cmath>
#include <string>

#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/detail/xlsxparts.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane::xlsx {

namespace {

using detail::DecimalText;
using detail::kInline;
using detail::kOnNewLine;
using detail::TKElementWriter;
using savedetail::TKCellPoint;
using savedetail::TKDrawingPlan;
using savedetail::TKPlannedChart;
using savedetail::TKPlannedImage;
using TKPackagePlan = kelvane::detail::TKPackagePlan;

std::string RelationshipType(const char* name) {
  return std::string(kOfficeRelationshipTypes) + name;
}

const std::string kDrawingNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const std::string kMainNamespace = "http://schemas.openxmlformats.org/drawingml/2006/main";
const std::string kChartNamespace = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const std::string kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// An inch is 914,400 EMU and 72 points, so a point is 914,400 / 72 = 12,700.
constexpr double kEMUPerPoint = 12700;

// The format takes whole EMU, so the value is rounded to the nearest one: 0.75 points become 9525.
// Add positions up in points before calling this, so that a sum is rounded once.
std::string EMU(double points) {
  return DecimalText(static_cast<int64_t>(std::llround(points * kEMUPerPoint)));
}

// The four children stand in the order the schema demands. Column and row go out unchanged and the
// format counts them from zero, so the point must be zero-based already; the offsets are points
// inside that cell.
void WriteMarker(TKElementWriter& out, const std::string& name, const TKCellPoint& point) {
  out.Start(name, kInline);
  out.Element("xdr:col", DecimalText(point.column), kInline);
  out.Element("xdr:colOff", EMU(point.offsetX), kInline);
  out.Element("xdr:row", DecimalText(point.row), kInline);
  out.Element("xdr:rowOff", EMU(point.offsetY), kInline);
  out.End();
}

// An object sized with the cells spans them from cell to cell; one that moves with its
// cell has its own size; one fixed on the sheet its own place and size. The readers then
// show the last two exactly, whatever width they give a column.
void StartAnchor(TKElementWriter& out, const TKSheet& sheet, const TKDrawingObject& object,
                 double width, double height) {
  // The case opens the anchor element and leaves it open; WritePicture and WriteChartFrame close
  // it with their last End. A new mode needs a case that opens an element too, or those End calls
  // no longer match.
  switch (object.AnchorMode()) {
    case KAMoveAndSize:
      out.Start("xdr:twoCellAnchor", kInline);
      WriteMarker(out, "xdr:from", savedetail::StartOf(sheet, object));
      WriteMarker(out, "xdr:to", savedetail::EndOf(sheet, object, width, height));
      // The "to" marker already fixes the size, and a two-cell anchor has no xdr:ext, so this case
      // leaves before the one written below.
      return;
    case KAMove:
      out.Start("xdr:oneCellAnchor", kInline);
      WriteMarker(out, "xdr:from", savedetail::StartOf(sheet, object));
      break;
    case KAAbsolute:
      out.Start("xdr:absoluteAnchor", kInline);
      // The absolute place is the cell's left or top edge plus the offset inside the cell. An edge
      // at 48 points and an offset of 2.5 give 50.5 points, written as 641350.
      out.Empty("xdr:pos",
                {{"x", EMU(savedetail::ColumnLeft(sheet, object.Column()) + object.OffsetX())},
                 {"y", EMU(savedetail::RowTop(sheet, object.Row()) + object.OffsetY())}},
                kInline);
      break;
  }
  out.Empty("xdr:ext", {{"cx", EMU(width)}, {"cy", EMU(height)}}, kInline);
}

// Writes the object's place on the sheet in absolute terms, whatever its anchor mode. The
// element's name is a parameter because a picture holds a:xfrm and a chart frame xdr:xfrm.
void WriteTransform(TKElementWriter& out, const std::string& name, const TKSheet& sheet,
                    const TKDrawingObject& object, double width, double height) {
  out.Start(name, kInline);
  out.Empty("a:off",
            {{"x", EMU(savedetail::ColumnLeft(sheet, object.Column()) + object.OffsetX())},
             {"y", EMU(savedetail::RowTop(sheet, object.Row()) + object.OffsetY())}},
            kInline);
  out.Empty("a:ext", {{"cx", EMU(width)}, {"cy", EMU(height)}}, kInline);
  out.End();
}

// The non-visual properties: id, name and alternative text, and a picture's link.
void WriteObjectName(TKElementWriter& out, int32_t id, const TKDrawingObject& object,
                     const std::string& defaultName, const std::string& linkId) {
  TKAttributes& attrs = out.NewList();
  attrs.Add("id", DecimalText(id), false);
  attrs.Add("name", object.Name().empty() ? defaultName : object.Name(), false);
  if (!object.Description().empty()) attrs.Add("descr", object.Description(), false);
  // Without a link the element has no children and is written empty. With one it has to stay open
  // around a:hlinkClick.
  if (linkId.empty()) {
    out.Empty("xdr:cNvPr", attrs, kInline);
    return;
  }
  out.Start("xdr:cNvPr", attrs, kInline);
  // The root element declares only the xdr and a prefixes, so r is declared here, where it is
  // used. The id must be one from this drawing's own relationships.
  out.Empty("a:hlinkClick", {{"xmlns:r", kRelationshipsNamespace}, {"r:id", linkId}}, kInline);
  out.End();
}

// The id is the shape's number in the whole drawing, while number counts pictures alone and serves
// only the default name. mediaId and linkId are relationship ids from PlanDrawingParts, not part
// names; an empty linkId means no link.
void WritePicture(TKElementWriter& out, const TKSheet& sheet, const TKImage& image, int32_t id,
                  int32_t number, const std::string& mediaId, const std::string& linkId) {
  StartAnchor(out, sheet, image, image.Width(), image.Height());
  out.Start("xdr:pic", kInline);
  out.Start("xdr:nvPicPr", kInline);
  WriteObjectName(out, id, image, "Picture " + DecimalText(number), linkId);
  out.Start("xdr:cNvPicPr", kInline);
  // Asks the application to keep the picture's proportions when a user resizes it.
  out.Empty("a:picLocks", {{"noChangeAspect", "1"}}, kInline);
  out.End();
  out.End();
  out.Start("xdr:blipFill", kInline);
  out.Empty("a:blip", {{"xmlns:r", kRelationshipsNamespace}, {"r:embed", mediaId}}, kInline);
  // Stretching with an empty fillRect makes the image fill the whole frame, so the width and
  // height of the object decide how it is scaled.
  out.Start("a:stretch", kInline);
  out.Empty("a:fillRect", kInline);
  out.End();
  out.End();
  out.Start("xdr:spPr", kInline);
  WriteTransform(out, "a:xfrm", sheet, image, image.Width(), image.Height());
  out.Start("a:prstGeom", {{"prst", "rect"}}, kInline);
  out.Empty("a:avLst", kInline);
  out.End();
  out.End();
  out.End();
  // The schema requires clientData as the last child of an anchor, even when it says nothing. The
  // End after it closes the element that StartAnchor opened.
  out.Empty("xdr:clientData", kInline);
  out.End();
}

void WriteChartFrame(TKElementWriter& out, const TKSheet& sheet, const TKChart& chart, int32_t id,
                     int32_t number, const std::string& chartId) {
  StartAnchor(out, sheet, chart, chart.Width(), chart.Height());
  out.Start("xdr:graphicFrame", {{"macro", ""}}, kInline);
  out.Start("xdr:nvGraphicFramePr", kInline);
  // The link id is passed empty, so a chart's name element never carries a link.
  WriteObjectName(out, id, chart, "Chart " + DecimalText(number), std::string());
  out.Empty("xdr:cNvGraphicFramePr", kInline);
  out.End();
  // The frame's own size is written as zero because the anchor around it already gives the chart's
  // extent.
  WriteTransform(out, "xdr:xfrm", sheet, chart, 0, 0);
  out.Start("a:graphic", kInline);
  // The uri tells a reader which kind of content follows; it has to equal the namespace of the
  // c:chart element inside.
  out.Start("a:graphicData", {{"uri", kChartNamespace}}, kInline);
  out.Empty("c:chart",
            {{"xmlns:c", kChartNamespace}, {"xmlns:r", kRelationshipsNamespace}, {"r:id", chartId}},
            kInline);
  out.End();
  out.End();
  out.End();
  out.Empty("xdr:clientData", kInline);
  out.End();
}

}  // namespace

// Needs the plan and planPart that PlanWorkbook sets. It stores drawingsPart, the source of the
// relationships PlanDrawingParts adds, so it must run before that. The result is the id by which
// the sheet refers to its drawing. Don't mix up drawingsPart with drawingPart, the VML part that
// PlanComments sets.
std::string PlanDrawing(TKSheetPart& part) {
  TKPackagePlan& plan = *part.plan;
  part.drawingsPart = plan.AddPart("xl/drawings/drawing" + DecimalText(part.number) + ".xml",
                                   std::string(kOfficeContentTypes) + "officedocument.drawing+xml");
  return plan.Relate(part.planPart, part.drawingsPart, RelationshipType("drawing"));
}

std::string ChartPartName(const TKPlannedChart& chart) {
  return "xl/charts/chart" + DecimalText(chart.number) + ".xml";
}

// The extension is stored without its dot: number 3 and "png" give "xl/media/image3.png".
// WriteContentTypes later reads the extension back from this name to declare the media type.
std::string MediaPartName(const savedetail::TKMedia& media) {
  return "xl/media/image" + DecimalText(media.number) + "." + media.extension;
}

// Fills lists that WriteDrawing reads by index: media and links run parallel to the sheet's
// images, charts to its charts. Both functions must therefore walk the same plan in the same
// order.
TKDrawingIds PlanDrawingParts(const TKSheetPart& part) {
  TKPackagePlan& plan = *part.plan;
  const TKDrawingPlan& drawings = *part.drawings;
  TKDrawingIds ids;
  for (const TKPlannedImage& image : drawings.Images(part.position)) {
    const savedetail::TKMedia& media = drawings.Media()[static_cast<std::size_t>(image.media)];
    const std::string name = MediaPartName(media);
    int32_t mediaPart = plan.Find(name);
    // Pictures that share one medium also share its part: the first adds it, and later ones, on
    // this sheet or another, find it by name.
    if (mediaPart < 0)
      mediaPart = plan.AddPart(name, media.mediaType, TKPackagePlan::TKTyping::kByExtension);
    ids.media.push_back(plan.Relate(part.drawingsPart, mediaPart, RelationshipType("image")));
    const std::string& link = image.image->HRef();
    // A picture without a link still adds an empty entry, so that links[i] keeps belonging to
    // image i.
    ids.links.push_back(
        link.empty() ? std::string()
                     : plan.RelateExternal(part.drawingsPart, link, RelationshipType("hyperlink")));
  }
  for (const TKPlannedChart& chart : drawings.Charts(part.position)) {
    // Charts are added without a lookup, so their numbers have to differ across the whole
    // workbook, not just within a sheet.
    const int32_t chartPart =
        plan.AddPart(ChartPartName(chart),
                     std::string(kOfficeContentTypes) + "officedocument.drawingml.chart+xml");
    ids.charts.push_back(plan.Relate(part.drawingsPart, chartPart, RelationshipType("chart")));
  }
  return ids;
}

// The position must be that of the sheet whose part produced ids. The lists are indexed without a
// check, so ids from another sheet would pair wrong relationships or run past the end.
void WriteDrawing(TKsspXMLWriter& writer, const TKDrawingPlan& drawings, std::size_t position,
                  const TKSheet& sheet, const TKDrawingIds& ids) {
  TKElementWriter out(writer);
  out.Start("xdr:wsDr", {{"xmlns:xdr", kDrawingNamespace}, {"xmlns:a", kMainNamespace}},
            kOnNewLine);
  // The id is raised before use, so the first shape gets 2. Two pictures and a chart get 2, 3 and
  // 4, while their default names are "Picture 1", "Picture 2" and "Chart 1".
  int32_t id = 1;  // the shapes' ids, unique in the drawing
  const std::vector<TKPlannedImage>& images = drawings.Images(position);
  for (std::size_t i = 0; i < images.size(); ++i)
    WritePicture(out, sheet, *images[i].image, ++id, static_cast<int32_t>(i) + 1, ids.media[i],
                 ids.links[i]);
  const std::vector<TKPlannedChart>& charts = drawings.Charts(position);
  for (std::size_t i = 0; i < charts.size(); ++i)
    WriteChartFrame(out, sheet, *charts[i].chart, ++id, static_cast<int32_t>(i) + 1, ids.charts[i]);
  out.End();
}

}  // namespace kelvane::xlsx
