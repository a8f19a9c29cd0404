// One chart part (DrawingML): the plot of the chart's type with its series, each with the
// references of its name, categories and values and the values those cells held, the
// axes, the title and the legend.
#include <cmath>
#include <string>

#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/detail/xlsxparts.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane::xlsx {

namespace {

using detail::DecimalText;
using detail::kInline;
using detail::kOnNewLine;
using detail::TKElementWriter;
using savedetail::TKCachedPoint;
using savedetail::TKDrawingPlan;
using savedetail::TKPlannedChart;
using savedetail::TKPlannedSeries;

// Write binds these three to the prefixes c, a and r on the root element. The element names below
// carry the prefixes as literal text, so the bindings and the names have to change together.
const std::string kChartNamespace = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const std::string kMainNamespace = "http://schemas.openxmlformats.org/drawingml/2006/main";
const std::string kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The plot lists both ids, and an axis gives one as its own and the other as the axis it crosses,
// so the two must differ and be used alike everywhere. In a scatter chart kCategoryAxis is the id
// of the horizontal value axis.
const std::string kCategoryAxis = "10";
const std::string kValueAxis = "20";

std::string Number(double value) {
  return ShortestDecimalText(value);
}

void Value(TKElementWriter& out, const std::string& name, const std::string& value) {
  out.Empty(name, {{"val", value}}, kInline);
}

// A title or axis title: one paragraph of rich text.
void WriteTitle(TKElementWriter& out, const std::string& text) {
  out.Start("c:title", kInline);
  out.Start("c:tx", kInline);
  out.Start("c:rich", kInline);
  out.Empty("a:bodyPr", kInline);
  out.Empty("a:lstStyle", kInline);
  out.Start("a:p", kInline);
  out.Start("a:r", kInline);
  out.Element("a:t", text, kInline);
  out.End();
  out.End();
  out.End();
  out.End();
  // The four ends before this close a:r, a:p, c:rich and c:tx, so the overlay setting becomes a
  // child of c:title. Its value 0 keeps the plot from running under the title.
  Value(out, "c:overlay", "0");
  out.End();
}

// Blank points do not count against a numeric list: 2020, blank, 2022 is numeric, while 2020,
// "n/a" is not. An empty list is numeric too.
bool AllNumeric(const std::vector<TKCachedPoint>& points) {
  for (const TKCachedPoint& point : points)
    if (!point.numeric && !point.text.empty()) return false;
  return true;
}

// Writes the formula and the cached numbers behind it. The count covers all points, also those
// skipped for not being numeric, and idx is the position in the full list: 5, blank, 7 gives a
// count of 3 and points 0 and 2. Renumbering them would move the 7 to the second category.
void WriteNumberReference(TKElementWriter& out, const std::string& reference,
                          const std::vector<TKCachedPoint>& points) {
  out.Start("c:numRef", kInline);
  out.Element("c:f", reference, kInline);
  out.Start("c:numCache", kInline);
  out.Element("c:formatCode", "General", kInline);
  Value(out, "c:ptCount", DecimalText(static_cast<int64_t>(points.size())));
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!points[i].numeric) continue;
    out.Start("c:pt", {{"idx", DecimalText(static_cast<int64_t>(i))}}, kInline);
    out.Element("c:v", Number(points[i].number), kInline);
    out.End();
  }
  out.End();
  out.End();
}

// The text counterpart of WriteNumberReference, with the same count and numbering. A point goes by
// its text whether or not it is numeric, and one with empty text is left out.
void WriteTextReference(TKElementWriter& out, const std::string& reference,
                        const std::vector<TKCachedPoint>& points) {
  out.Start("c:strRef", kInline);
  out.Element("c:f", reference, kInline);
  out.Start("c:strCache", kInline);
  Value(out, "c:ptCount", DecimalText(static_cast<int64_t>(points.size())));
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].text.empty()) continue;
    out.Start("c:pt", {{"idx", DecimalText(static_cast<int64_t>(i))}}, kInline);
    out.Element("c:v", points[i].text, kInline);
    out.End();
  }
  out.End();
  out.End();
}

// Writes one chart from top to bottom in a single call of Write. The schema fixes the order of
// child elements, so the order of the calls in these methods is part of the format and not a
// matter of taste. The plan and the planned chart are held by reference and must outlive the
// writer; planned.chart is dereferenced at construction and must not be null.
class TKChartWriter {
 public:
  TKChartWriter(TKsspXMLWriter& writer, const TKDrawingPlan& plan, std::size_t position,
                const TKPlannedChart& planned)
      : out_(writer), plan_(plan), position_(position), planned_(planned), chart_(*planned.chart) {}

  void Write() {
    out_.Start("c:chartSpace",
               {{"xmlns:c", kChartNamespace},
                {"xmlns:a", kMainNamespace},
                {"xmlns:r", kRelationshipsNamespace}},
               kOnNewLine);
    Value(out_, "c:roundedCorners", "0");
    out_.Start("c:chart", kInline);
    if (!chart_.Title().empty())
      WriteTitle(out_, chart_.Title());
    else
      Value(out_, "c:autoTitleDeleted", "1");
    WritePlotArea();
    WriteLegend();
    Value(out_, "c:plotVisOnly", "1");
    // Blank cells leave a gap in the plot, which agrees with the caches, where they have no point.
    Value(out_, "c:dispBlanksAs", "gap");
    out_.End();
    out_.End();
  }

 private:
  bool HasAxes() const { return chart_.Type() != KCPie && chart_.Type() != KCDoughnut; }

  void WritePlotArea() {
    out_.Start("c:plotArea", kInline);
    out_.Empty("c:layout", kInline);
    WritePlot();
    // Both axes of a scatter chart are value axes, so the method runs twice with the two ids
    // swapped.
    if (chart_.Type() == KCScatter) {
      WriteValueAxis(kCategoryAxis, kValueAxis, chart_.XAxis(), "b");
      WriteValueAxis(kValueAxis, kCategoryAxis, chart_.YAxis(), "l");
    } else if (HasAxes()) {
      // Bars lie on their side: the categories go to the left edge and the values to the bottom,
      // the reverse of the other types. The ids stay as they are.
      const bool bar = chart_.Type() == KCBar;
      WriteCategoryAxis(bar ? "l" : "b");
      WriteValueAxis(kValueAxis, kCategoryAxis, chart_.YAxis(), bar ? "b" : "l");
    }
    out_.End();
  }

  static const char* PlotElement(TKChartType type) {
    switch (type) {
      case KCColumn:
      case KCBar:
        return "c:barChart";
      case KCLine:
        return "c:lineChart";
      case KCArea:
        return "c:areaChart";
      case KCPie:
        return "c:pieChart";
      case KCDoughnut:
        return "c:doughnutChart";
      case KCScatter:
        break;
    }
    return "c:scatterChart";
  }

  // The unstacked form has two names in the format: "clustered" belongs to bar and column plots,
  // while line and area plots take "standard".
  std::string Grouping() const {
    switch (chart_.Grouping()) {
      case KGStacked:
        return "stacked";
      case KGPercentStacked:
        return "percentStacked";
      case KGClustered:
        break;
    }
    return chart_.Type() == KCColumn || chart_.Type() == KCBar ? "clustered" : "standard";
  }

  void WritePlot() {
    const TKChartType type = chart_.Type();
    out_.Start(PlotElement(type), kInline);
    if (type == KCColumn || type == KCBar) Value(out_, "c:barDir", type == KCBar ? "bar" : "col");
    if (type == KCScatter) Value(out_, "c:scatterStyle", "lineMarker");
    if (HasAxes() && type != KCScatter) Value(out_, "c:grouping", Grouping());
    // Without axes the slices get a colour each; with axes a series keeps one colour for all its
    // points.
    Value(out_, "c:varyColors", HasAxes() ? "0" : "1");
    for (std::size_t i = 0; i < planned_.series.size(); ++i) {
      // A pie shows one series.
      if (type == KCPie && i > 0) break;
      WriteSeries(planned_.series[i], static_cast<int32_t>(i));
    }
    if (type == KCColumn || type == KCBar) {
      Value(out_, "c:gapWidth", "150");
      // Full overlap puts the stacked pieces of a category in one column; without it they would
      // stand side by side as steps.
      if (chart_.Grouping() != KGClustered) Value(out_, "c:overlap", "100");
    }
    // Allows markers for the plot as a whole; WriteMarker then decides on circle or none for the
    // series.
    if (type == KCLine) Value(out_, "c:marker", "1");
    if (type == KCPie || type == KCDoughnut) Value(out_, "c:firstSliceAng", "0");
    if (type == KCDoughnut) Value(out_, "c:holeSize", "50");
    if (HasAxes()) {
      Value(out_, "c:axId", kCategoryAxis);
      Value(out_, "c:axId", kValueAxis);
    }
    out_.End();
  }

  void WriteSeries(const TKPlannedSeries& planned, int32_t index) {
    const TKChartSeries& series = *planned.series;
    const TKChartType type = chart_.Type();
    out_.Start("c:ser", kInline);
    Value(out_, "c:idx", DecimalText(index));
    Value(out_, "c:order", DecimalText(index));
    WriteSeriesName(planned);
    WriteSeriesShape(series);
    if (type == KCColumn || type == KCBar) Value(out_, "c:invertIfNegative", "0");
    if (type == KCLine || type == KCScatter) WriteMarker(series);
    if (chart_.DataLabels()) WriteDataLabels();
    const bool scatter = type == KCScatter;
    // Without a category range the element is left out, and the reading program numbers the points
    // itself.
    if (series.Categories().IsSet()) {
      out_.Start(scatter ? "c:xVal" : "c:cat", kInline);
      const std::string reference = plan_.Reference(series.Categories(), position_);
      // One non-empty text among the categories turns the whole list into a text reference, as a
      // reference has a single kind of cache.
      if (AllNumeric(planned.categories))
        WriteNumberReference(out_, reference, planned.categories);
      else
        WriteTextReference(out_, reference, planned.categories);
      out_.End();
    }
    out_.Start(scatter ? "c:yVal" : "c:val", kInline);
    WriteNumberReference(out_, plan_.Reference(series.Values(), position_), planned.values);
    out_.End();
    if (type == KCLine || type == KCScatter) Value(out_, "c:smooth", "0");
    out_.End();
  }

  // A name cell takes precedence over a literal name and is written as a reference with a cache of
  // one point. With neither, the element is omitted.
  void WriteSeriesName(const TKPlannedSeries& planned) {
    const TKChartSeries& series = *planned.series;
    if (!series.NameCell().IsSet() && series.Name().empty()) return;
    out_.Start("c:tx", kInline);
    if (series.NameCell().IsSet())
      WriteTextReference(out_, plan_.Reference(series.NameCell(), position_),
                         {TKCachedPoint{planned.name, 0, false}});
    else
      out_.Element("c:v", series.Name(), kInline);
    out_.End();
  }

  void SolidFill(TGraphicsColor color) {
    out_.Start("a:solidFill", kInline);
    Value(out_, "a:srgbClr", ColorToHex(color));
    out_.End();
  }

  // The series' colour as a fill, or for lines as the line's; a scatter chart without
  // lines shows its points alone.
  void WriteSeriesShape(const TKChartSeries& series) {
    const TKChartType type = chart_.Type();
    const bool line = type == KCLine || type == KCScatter;
    const bool color = series.Color() != clDefault;
    const bool noLine = type == KCScatter && !chart_.Lines();
    // With no colour of its own and its line not hidden, the series is left to the automatic
    // formatting.
    if (!color && !noLine) return;
    out_.Start("c:spPr", kInline);
    if (!line) {
      SolidFill(series.Color());
    } else {
      // Line widths are in EMU, 12,700 to the point: 28575 / 12700 = 2.25 points.
      out_.Start("a:ln", {{"w", "28575"}}, kInline);
      if (noLine)
        out_.Empty("a:noFill", kInline);
      else
        SolidFill(series.Color());
      out_.End();
    }
    out_.End();
  }

  void WriteMarker(const TKChartSeries& series) {
    // Scatter points are shown regardless of Markers(), since with the lines off nothing else of
    // the series would be visible.
    const bool shown = chart_.Type() == KCScatter || chart_.Markers();
    out_.Start("c:marker", kInline);
    Value(out_, "c:symbol", shown ? "circle" : "none");
    if (shown) {
      Value(out_, "c:size", "5");
      // Fill and outline both take the series' colour. For a scatter chart without lines this is
      // where the colour appears, as WriteSeriesShape writes no fill for the line.
      if (series.Color() != clDefault) {
        out_.Start("c:spPr", kInline);
        SolidFill(series.Color());
        out_.Start("a:ln", kInline);
        SolidFill(series.Color());
        out_.End();
        out_.End();
      }
    }
    out_.End();
  }

  void WriteDataLabels() {
    out_.Start("c:dLbls", kInline);
    Value(out_, "c:showLegendKey", "0");
    Value(out_, "c:showVal", "1");
    Value(out_, "c:showCatName", "0");
    Value(out_, "c:showSerName", "0");
    Value(out_, "c:showPercent", "0");
    Value(out_, "c:showBubbleSize", "0");
    out_.End();
  }

  void WriteGridlines(const TKChartAxis& axis) {
    if (axis.MajorGridlines()) out_.Empty("c:majorGridlines", kInline);
    if (axis.MinorGridlines()) out_.Empty("c:minorGridlines", kInline);
  }

  void WriteScaling(const TKChartAxis& axis) {
    out_.Start("c:scaling", kInline);
    Value(out_, "c:orientation", "minMax");
    // A limit that is not finite means automatic scaling at that end: a minimum of 0 with a NaN
    // maximum writes c:min alone. The schema wants max before min.
    if (std::isfinite(axis.Maximum())) Value(out_, "c:max", Number(axis.Maximum()));
    if (std::isfinite(axis.Minimum())) Value(out_, "c:min", Number(axis.Minimum()));
    out_.End();
  }

  void WriteAxisLabels(const TKChartAxis& axis) {
    if (!axis.Title().empty()) WriteTitle(out_, axis.Title());
    if (!axis.NumberFormat().empty())
      out_.Empty("c:numFmt", {{"formatCode", axis.NumberFormat()}, {"sourceLinked", "0"}}, kInline);
    Value(out_, "c:majorTickMark", "out");
    Value(out_, "c:minorTickMark", "none");
    Value(out_, "c:tickLblPos", "nextTo");
  }

  void WriteCategoryAxis(const std::string& position) {
    const TKChartAxis& axis = chart_.XAxis();
    out_.Start("c:catAx", kInline);
    Value(out_, "c:axId", kCategoryAxis);
    WriteScaling(axis);
    Value(out_, "c:delete", "0");
    Value(out_, "c:axPos", position);
    WriteGridlines(axis);
    WriteAxisLabels(axis);
    Value(out_, "c:crossAx", kValueAxis);
    Value(out_, "c:crosses", "autoZero");
    Value(out_, "c:auto", "1");
    Value(out_, "c:lblAlgn", "ctr");
    Value(out_, "c:lblOffset", "100");
    out_.End();
  }

  void WriteValueAxis(const std::string& id, const std::string& crossing, const TKChartAxis& axis,
                      const std::string& position) {
    out_.Start("c:valAx", kInline);
    Value(out_, "c:axId", id);
    WriteScaling(axis);
    Value(out_, "c:delete", "0");
    Value(out_, "c:axPos", position);
    WriteGridlines(axis);
    WriteAxisLabels(axis);
    Value(out_, "c:crossAx", crossing);
    Value(out_, "c:crosses", "autoZero");
    // "between" sets the crossing half a category away from the points, leaving room for the outer
    // columns; "midCat" sets it on the points, as a scatter chart's numeric scale needs.
    Value(out_, "c:crossBetween", chart_.Type() == KCScatter ? "midCat" : "between");
    out_.End();
  }

  void WriteLegend() {
    const char* position = nullptr;
    switch (chart_.LegendPosition()) {
      case KENone:
        return;
      case KERight:
        position = "r";
        break;
      case KELeft:
        position = "l";
        break;
      case KETop:
        position = "t";
        break;
      case KEBottom:
        position = "b";
        break;
    }
    out_.Start("c:legend", kInline);
    Value(out_, "c:legendPos", position);
    Value(out_, "c:overlay", "0");
    out_.End();
  }

  TKElementWriter out_;
  const TKDrawingPlan& plan_;
  std::size_t position_;
  const TKPlannedChart& planned_;
  const TKChart& chart_;
};

}  // namespace

void WriteChart(TKsspXMLWriter& writer, const TKDrawingPlan& drawings, std::size_t position,
                const TKPlannedChart& chart) {
  TKChartWriter(writer, drawings, position, chart).Write();
}

}  // namespace kelvane::xlsx
