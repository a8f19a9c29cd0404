// A chart object of the package: its content.xml (automatic styles, the chart with its
// title, legend, plot area, axes and series, and a local table of the values the
// referenced cells held) and its styles.xml.
#include <cmath>
#include <string>

#include "kelvane/ods/detail/odsdrawing.h"
#include "kelvane/ods/detail/odsformats.h"
#include "kelvane/ods/detail/odsframe.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane {

namespace {

using detail::DecimalText;
using detail::kBlock;
using detail::kInline;
using detail::kOnNewLine;
using detail::TKElementWriter;
using savedetail::TKCachedPoint;
using savedetail::TKDrawingPlan;
using savedetail::TKPlannedChart;
using savedetail::TKPlannedSeries;

// Turns one planned chart into the two XML members of its object. WriteODSChartContent opens the
// member and hands the writer to a TKODSChartWriter, which writes the automatic styles first and
// then a body that refers to them by name, so the names below tie the two halves together. Cell
// addresses come from the drawing plan, while the local table is filled from the values cached in
// the planned series. The series count is decided in one place, which keeps styles, series
// elements and table columns in step. WriteODSChartStyles writes a second member whose style list
// is empty.
const std::string kChartStyle = "ch1";
const std::string kTitleStyle = "ch2";
const std::string kLegendStyle = "ch3";
const std::string kPlotStyle = "ch4";
const std::string kXAxisStyle = "ch5";
const std::string kYAxisStyle = "ch6";
const std::string kWallStyle = "chwall";
const std::string kGridStyle = "chgrid";
const std::string kXFormat = "N1";
const std::string kYFormat = "N2";

// 72 points are 2.54 cm, so a width of 360 points becomes 360 * 2.54 / 72 = 12.7 cm.
std::string Length(double points) {
  return FormatDecimals(points * 2.54 / 72, 4) + "cm";
}

// Only the letters A to F are lowered; digits and the leading "#" pass through, so the hex digits
// "FFCC00" give "#ffcc00".
std::string ColorText(TGraphicsColor color) {
  std::string text = "#";
  text += ColorToHex(color);
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'F') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

// Columns and bars share one class; WritePlotStyle tells them apart with chart:vertical. Scatter
// leaves the switch and takes the final return, as would a value outside the enumeration.
std::string ChartClass(TKChartType type) {
  switch (type) {
    case KCColumn:
    case KCBar:
      return "chart:bar";
    case KCLine:
      return "chart:line";
    case KCArea:
      return "chart:area";
    case KCPie:
      return "chart:circle";
    case KCDoughnut:
      return "chart:ring";
    case KCScatter:
      break;
  }
  return "chart:scatter";
}

// Continues the numbering after the fixed names "ch1" to "ch6": series 0 is "ch7", series 1 "ch8".
// Another fixed "ch" number above 6 would collide with a series, so the offset has to move with
// it.
std::string SeriesStyle(std::size_t index) {
  return "ch" + DecimalText(static_cast<int64_t>(index) + 7);
}

// Writes one chart, in a single call of Write. planned must point to a chart and hold at least one
// series, because the axes and the local table read the first series without checking for one.
class TKODSChartWriter {
 public:
  TKODSChartWriter(TKsspXMLWriter& writer, const TKDrawingPlan& plan, std::size_t position,
                   const TKPlannedChart& planned)
      : out_(writer), plan_(plan), position_(position), planned_(planned), chart_(*planned.chart) {}

  void Write() {
    TKAttributes& attrs = out_.NewList();
    AddODSNamespaces(attrs, TKODSNamespaceSet::Content);
    // The root stays open until the last of the four End calls below, which close chart:chart,
    // office:chart, office:body and this element in that order.
    out_.Start("office:document-content", attrs, kBlock | detail::kVerbatim);
    WriteStyles();
    out_.Start("office:body", kBlock);
    out_.Start("office:chart", kBlock);
    out_.Start("chart:chart",
               {{"svg:width", Length(chart_.Width())},
                {"svg:height", Length(chart_.Height())},
                {"chart:class", ChartClass(chart_.Type())},
                {"chart:style-name", kChartStyle}},
               kBlock);
    // Title, legend, plot area and table follow in the order the ODF schema demands of
    // chart:chart. An empty title gets no element.
    if (!chart_.Title().empty()) WriteTitle(chart_.Title(), kTitleStyle);
    WriteLegend();
    WritePlotArea();
    WriteLocalTable();
    out_.End();
    out_.End();
    out_.End();
    out_.End();
  }

 private:
  // Pies and doughnuts still get both axis elements; this decides whether they are visible and may
  // carry labels, titles and grid lines.
  bool HasAxes() const { return chart_.Type() != KCPie && chart_.Type() != KCDoughnut; }
  // The series written: a pie shows one.
  std::size_t SeriesCount() const {
    // The minimum keeps an empty series list at 0. A pie planned with three series yields one
    // style, one series element and one table column, since each of those loops asks here.
    return chart_.Type() == KCPie ? std::min<std::size_t>(1, planned_.series.size())
                                  : planned_.series.size();
  }

  void WriteStyles() {
    out_.Start("office:automatic-styles", kBlock);
    // The call both writes the data style and reports whether it did. A format such as "General"
    // writes nothing and returns false, and the axis style must then not name "N1", which would
    // not exist.
    const bool xFormat = !chart_.XAxis().NumberFormat().empty() &&
                         WriteODSDataStyle(out_.Writer(), kXFormat, chart_.XAxis().NumberFormat());
    const bool yFormat = !chart_.YAxis().NumberFormat().empty() &&
                         WriteODSDataStyle(out_.Writer(), kYFormat, chart_.YAxis().NumberFormat());
    Style(kChartStyle, {}, {{"draw:stroke", "none"}});
    // Has no properties, but must be there for the style name that chart:title carries.
    Style(kTitleStyle, {}, {});
    // A plain wall, light grid lines and a legend without a frame, as the other format's
    // readers show a chart by default.
    Style(kLegendStyle, {}, {{"draw:stroke", "none"}, {"draw:fill", "none"}});
    Style(kWallStyle, {}, {{"draw:stroke", "none"}, {"draw:fill", "none"}});
    Style(kGridStyle, {}, {{"svg:stroke-color", "#d9d9d9"}});
    WritePlotStyle();
    // An empty name makes Style leave out the data style attribute.
    WriteAxisStyle(kXAxisStyle, chart_.XAxis(), xFormat ? kXFormat : std::string());
    WriteAxisStyle(kYAxisStyle, chart_.YAxis(), yFormat ? kYFormat : std::string());
    for (std::size_t i = 0; i < SeriesCount(); ++i)
      WriteSeriesStyle(i);
    out_.End();
  }

  struct TKProperty {
    std::string name;
    std::string value;
  };

  void Style(const std::string& name, const std::vector<TKProperty>& chartProperties,
             const std::vector<TKProperty>& graphicProperties,
             const std::string& dataStyle = std::string()) {
    // The third value of the data style entry is its condition: the attribute is written only when
    // a name was given.
    out_.Start("style:style",
               {{"style:name", name},
                {"style:family", "chart"},
                {"style:data-style-name", dataStyle, !dataStyle.empty()}},
               kBlock);
    // Chart properties come before graphic properties, and the address of the list tells which
    // element to write. An empty list writes no element.
    for (const auto* list : {&chartProperties, &graphicProperties}) {
      if (list->empty()) continue;
      TKAttributes& attrs = out_.NewList();
      for (const TKProperty& property : *list)
        attrs.Add(property.name, property.value, false);
      out_.Empty(list == &chartProperties ? "style:chart-properties" : "style:graphic-properties",
                 attrs, kOnNewLine);
    }
    out_.End();
  }

  void WritePlotStyle() {
    std::vector<TKProperty> properties;
    const TKChartType type = chart_.Type();
    // Turns the axes, so that the bars of the shared chart:bar class lie horizontally; columns go
    // without it.
    if (type == KCBar) properties.push_back({"chart:vertical", "true"});
    // Stacking applies to column, bar, line and area charts. Any grouping other than the two
    // tested here adds no property.
    if (HasAxes() && type != KCScatter) {
      if (chart_.Grouping() == KGStacked) properties.push_back({"chart:stacked", "true"});
      if (chart_.Grouping() == KGPercentStacked) properties.push_back({"chart:percentage", "true"});
    }
    // A scatter chart gets symbols whatever Markers() says; for a line chart Markers() decides.
    // WriteSeriesStyle repeats the same choice for each series.
    if (type == KCLine || type == KCScatter)
      properties.push_back(
          {"chart:symbol-type", type == KCScatter || chart_.Markers() ? "automatic" : "none"});
    properties.push_back({"chart:treat-empty-cells", "leave-gap"});
    Style(kPlotStyle, properties, {});
  }

  void WriteAxisStyle(const std::string& name, const TKChartAxis& axis,
                      const std::string& dataStyle) {
    // A pie's axes carry its categories but are not shown.
    std::vector<TKProperty> properties = {{"chart:display-label", HasAxes() ? "true" : "false"}};
    if (!HasAxes()) properties.push_back({"chart:visible", "false"});
    // A bound that is not finite counts as not set: it is left out, and the reader scales that end
    // of the axis itself. Each end is tested alone, so a minimum of 0 may stand without a maximum.
    if (std::isfinite(axis.Minimum()))
      properties.push_back({"chart:minimum", ShortestDecimalText(axis.Minimum())});
    if (std::isfinite(axis.Maximum()))
      properties.push_back({"chart:maximum", ShortestDecimalText(axis.Maximum())});
    // Makes the axis use its own data style instead of the number format of the source cells.
    if (!dataStyle.empty()) properties.push_back({"chart:link-data-style-to-source", "false"});
    Style(name, properties, {}, dataStyle);
  }

  void WriteSeriesStyle(std::size_t index) {
    const TKChartSeries& series = *planned_.series[index].series;
    const TKChartType type = chart_.Type();
    std::vector<TKProperty> properties;
    if (chart_.DataLabels()) properties.push_back({"chart:data-label-number", "value"});
    if (type == KCLine || type == KCScatter)
      properties.push_back(
          {"chart:symbol-type", type == KCScatter || chart_.Markers() ? "automatic" : "none"});
    std::vector<TKProperty> graphic;
    // A scatter chart without lines shows its symbols only.
    if (type == KCScatter && !chart_.Lines()) graphic.push_back({"draw:stroke", "none"});
    // clDefault leaves the colour to the reader. Otherwise a column gets just the fill colour,
    // while line and scatter series are drawn as strokes and need the stroke colour as well.
    if (series.Color() != clDefault) {
      const std::string color = ColorText(series.Color());
      graphic.push_back({"draw:fill-color", color});
      if (type == KCLine || type == KCScatter) graphic.push_back({"svg:stroke-color", color});
    }
    Style(SeriesStyle(index), properties, graphic);
  }

  // Serves the chart title and the axis titles; the latter pass an empty style, which drops the
  // style attribute.
  void WriteTitle(const std::string& text, const std::string& style) {
    out_.Start("chart:title", {{"chart:style-name", style, !style.empty()}}, kBlock);
    out_.Element("text:p", text, kOnNewLine);
    out_.End();
  }

  void WriteLegend() {
    const char* position = nullptr;
    switch (chart_.LegendPosition()) {
      case KENone:
        // No legend is expressed by leaving the element out altogether.
        return;
      case KERight:
        position = "end";
        break;
      case KELeft:
        position = "start";
        break;
      case KETop:
        position = "top";
        break;
      case KEBottom:
        position = "bottom";
        break;
    }
    out_.Empty("chart:legend",
               {{"chart:legend-position", position}, {"chart:style-name", kLegendStyle}},
               kOnNewLine);
  }

  void WritePlotArea() {
    // The ranges are declared free of labels because each series names its label cell and the x
    // axis its categories explicitly.
    out_.Start("chart:plot-area",
               {{"chart:style-name", kPlotStyle}, {"chart:data-source-has-labels", "none"}},
               kBlock);
    // Pies and doughnuts too: their categories stand on the x axis, as LibreOffice writes
    // them (it shows no doughnut without them).
    WriteAxis("x", "primary-x", kXAxisStyle, chart_.XAxis(), chart_.Type() != KCScatter);
    WriteAxis("y", "primary-y", kYAxisStyle, chart_.YAxis(), false);
    // The series stand after both axes and before wall and floor, as the schema orders the plot
    // area.
    for (std::size_t i = 0; i < SeriesCount(); ++i)
      WriteSeries(planned_.series[i], i);
    out_.Empty("chart:wall", {{"chart:style-name", kWallStyle}}, kOnNewLine);
    out_.Empty("chart:floor", kOnNewLine);
    out_.End();
  }

  void WriteAxis(const std::string& dimension, const std::string& name, const std::string& style,
                 const TKChartAxis& axis, bool categories) {
    // categories is true just for the x axis of charts other than scatter; a scatter chart gives
    // its x values per series, as chart:domain in WriteSeries.
    out_.Start("chart:axis",
               {{"chart:dimension", dimension}, {"chart:name", name}, {"chart:style-name", style}},
               kBlock);
    if (!axis.Title().empty() && HasAxes()) WriteTitle(axis.Title(), std::string());
    // One category range serves the whole chart, taken from the first series; the categories of
    // later series are not consulted here.
    const TKChartRange& range = planned_.series.front().series->Categories();
    if (categories && range.IsSet())
      out_.Empty("chart:categories",
                 {{"table:cell-range-address", plan_.Reference(range, position_)}}, kOnNewLine);
    // Hidden axes end here without grid lines; the element has to be closed on this path too.
    if (!HasAxes()) {
      out_.End();
      return;
    }
    if (axis.MajorGridlines())
      out_.Empty("chart:grid", {{"chart:style-name", kGridStyle}, {"chart:class", "major"}},
                 kOnNewLine);
    if (axis.MinorGridlines())
      out_.Empty("chart:grid", {{"chart:style-name", kGridStyle}, {"chart:class", "minor"}},
                 kOnNewLine);
    out_.End();
  }

  void WriteSeries(const TKPlannedSeries& planned, std::size_t index) {
    const TKChartSeries& series = *planned.series;
    TKAttributes& attrs = out_.NewList();
    attrs.Add("chart:style-name", SeriesStyle(index), false);
    attrs.Add("chart:values-cell-range-address", plan_.Reference(series.Values(), position_),
              false);
    // Without a name cell the series has no label address; its planned name still heads its column
    // in the local table.
    if (series.NameCell().IsSet())
      attrs.Add("chart:label-cell-address", plan_.Reference(series.NameCell(), position_), false);
    // A doughnut's rings are circle series.
    attrs.Add("chart:class", ChartClass(chart_.Type() == KCDoughnut ? KCPie : chart_.Type()),
              false);
    // Only a scatter series with an x range needs a child element; every other series is written
    // as an empty element.
    const bool domain = chart_.Type() == KCScatter && series.Categories().IsSet();
    if (!domain) {
      out_.Empty("chart:series", attrs, kOnNewLine);
      return;
    }
    out_.Start("chart:series", attrs, kBlock);
    out_.Empty("chart:domain",
               {{"table:cell-range-address", plan_.Reference(series.Categories(), position_)}},
               kOnNewLine);
    out_.End();
  }

  // The values as a table: the categories of the first series in the first column, one
  // column per series, the names in the header row.
  void WriteLocalTable() {
    // The longest series sets the number of rows. With series of 3 and 5 values there are 5 rows,
    // and the first series has empty cells in the last two. Categories beyond that count are not
    // written.
    std::size_t rows = 0;
    for (std::size_t i = 0; i < SeriesCount(); ++i)
      rows = std::max(rows, planned_.series[i].values.size());
    out_.Start("table:table", {{"table:name", "local-table"}}, kBlock);
    out_.Start("table:table-header-columns", kBlock);
    out_.Empty("table:table-column", kOnNewLine);
    out_.End();
    out_.Start("table:table-columns", kBlock);
    // One element stands for all series columns: three series give a repeat count of 3, which with
    // the header column matches the four cells of each row.
    out_.Empty(
        "table:table-column",
        {{"table:number-columns-repeated", DecimalText(static_cast<int64_t>(SeriesCount()))}},
        kOnNewLine);
    out_.End();
    out_.Start("table:table-header-rows", kBlock);
    out_.Start("table:table-row", kBlock);
    // The corner cell above the categories is empty, so that the names line up with their series
    // columns.
    TextCell("");
    for (std::size_t i = 0; i < SeriesCount(); ++i)
      TextCell(planned_.series[i].name);
    out_.End();
    out_.End();
    out_.Start("table:table-rows", kBlock);
    const std::vector<TKCachedPoint>& categories = planned_.series.front().categories;
    for (std::size_t r = 0; r < rows; ++r) {
      out_.Start("table:table-row", kBlock);
      // A row past the end of the categories is labelled with its number counted from 1, as text:
      // row index 3 shows "4".
      if (r < categories.size())
        PointCell(categories[r]);
      else
        TextCell(DecimalText(static_cast<int64_t>(r) + 1));
      for (std::size_t i = 0; i < SeriesCount(); ++i) {
        const std::vector<TKCachedPoint>& values = planned_.series[i].values;
        // A missing value still takes a cell, or the values of later series would slide one column
        // to the left.
        if (r < values.size())
          PointCell(values[r]);
        else
          out_.Empty("table:table-cell", kOnNewLine);
      }
      out_.End();
    }
    out_.End();
    out_.End();
  }

  void TextCell(const std::string& text) {
    // Empty text gives a cell without a type or paragraph, not an empty string value.
    if (text.empty()) {
      out_.Empty("table:table-cell", kOnNewLine);
      return;
    }
    out_.Start("table:table-cell", {{"office:value-type", "string"}}, kOnNewLine);
    out_.Element("text:p", text, kInline);
    out_.End();
  }

  void PointCell(const TKCachedPoint& point) {
    // Points that are not numeric go by their text, so one with empty text ends up as an empty
    // cell.
    if (!point.numeric) {
      TextCell(point.text);
      return;
    }
    // The same text serves as stored value and shown paragraph, so no number format touches the
    // local table.
    const std::string value = ShortestDecimalText(point.number);
    out_.Start("table:table-cell", {{"office:value-type", "float"}, {"office:value", value}},
               kOnNewLine);
    out_.Element("text:p", value, kInline);
    out_.End();
  }

  TKElementWriter out_;
  // The plan and the planned chart are held by reference and must outlive this object; chart_
  // refers to the chart that planned_ points to.
  const TKDrawingPlan& plan_;
  std::size_t position_;
  const TKPlannedChart& planned_;
  const TKChart& chart_;
};

}  // namespace

// Returns without a sign to the caller when the writer refuses the stream; nothing has been
// written then. Finish comes last, after Write has closed every element.
void WriteODSChartContent(TStream* stream, const TTextConverter& textConverter,
                          const std::string& codePageName, const std::string& bom,
                          const TKDrawingPlan& drawings, std::size_t position,
                          const TKPlannedChart& chart) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return;
  TKODSChartWriter(writer, drawings, position, chart).Write();
  writer.Finish();
}

// Takes no chart, because every style a chart uses is an automatic style of its content member.
// What remains is a root with an empty office:styles.
void WriteODSChartStyles(TStream* stream, const TTextConverter& textConverter,
                         const std::string& codePageName, const std::string& bom) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return;
  TKElementWriter out(writer);
  TKAttributes& attrs = out.NewList();
  AddODSNamespaces(attrs, TKODSNamespaceSet::Styles);
  out.Start("office:document-styles", attrs, kBlock | detail::kVerbatim);
  out.Empty("office:styles", kOnNewLine);
  out.End();
  writer.Finish();
}

}  // namespace kelvane
