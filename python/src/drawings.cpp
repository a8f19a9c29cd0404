// Pictures and charts of a sheet: the calls behind Sheet.insert_image and Sheet.insert_chart.
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "book.h"

namespace kelvane::python {

namespace {

// (first_row, first_col, last_row, last_col) and the index of the sheet (-1: the chart's).
using Range = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>;

// Reorders row-first Python coordinates into the column-first order of the library: (1, 0, 5, 2,
// -1) becomes sheet -1 with left 0, top 1, right 2, bottom 5.
TKChartRange RangeOf(const Range& range) {
  const auto [top, left, bottom, right, sheet] = range;
  return TKChartRange{sheet, {left, top, right, bottom}};
}

// What Python gives for one series.
struct SeriesFields {
  Range values;
  std::optional<Range> categories;
  std::optional<std::string> name;
  std::optional<Range> nameCell;
  std::optional<int32_t> color;
};

// What Python gives for one axis: title, number format, minimum, maximum, grid lines.
using AxisFields =
    std::tuple<std::string, std::string, std::optional<double>, std::optional<double>, bool, bool>;

// A bound given as None is not set at all, so the axis keeps its own state for it; 0.0 is a real
// bound, since the test is on presence and not on the value.
void FillAxis(TKChartAxis& axis, const AxisFields& fields) {
  const auto& [title, format, minimum, maximum, major, minor] = fields;
  axis.SetTitle(title);
  axis.SetNumberFormat(format);
  if (minimum) axis.SetMinimum(*minimum);
  if (maximum) axis.SetMaximum(*maximum);
  axis.SetMajorGridlines(major);
  axis.SetMinorGridlines(minor);
}

// The placement shared by pictures and charts. It raises before touching the object when the
// position is invalid.
void Anchor(TKDrawingObject& object, int64_t row, int64_t column, double dx, double dy,
            int32_t mode, const std::string& name, const std::string& description) {
  CheckIndex(row, 1'048'576, "row");
  CheckIndex(column, 16'384, "column");
  // Written as a negated comparison so that NaN is refused as well; dx < 0 would let it through.
  if (!(dx >= 0) || !(dy >= 0)) throw py::value_error("offsets are points >= 0");
  // The library takes the column first, the reverse of this function's parameters. Both indexes
  // have passed CheckIndex, so narrowing them to int32_t loses nothing.
  object.SetAnchor(static_cast<int32_t>(column), static_cast<int32_t>(row), dx, dy);
  object.SetAnchorMode(static_cast<TKAnchorMode>(mode));
  object.SetName(name);
  object.SetDescription(description);
}

}  // namespace

void BindDrawings(py::module_& m) {
  // Looks up the class already registered in the module, so BindBook must have run on m before;
  // otherwise the attribute lookup raises.
  auto sheet = py::reinterpret_borrow<py::class_<SheetRef>>(m.attr("SheetRef"));
  sheet.def("insert_image", [](SheetRef& ref, py::bytes data, int64_t row, int64_t column,
                               double dx, double dy, std::optional<std::pair<double, double>> scale,
                               std::optional<std::pair<double, double>> size, int32_t mode,
                               std::string name, std::string description, std::string url) {
    // The picture is completed in a local object and joins the sheet last, so bytes that fail to
    // load with an exception, or a bad anchor, leave no half-made drawing behind.
    TKImage image;
    image.LoadFromBytes(std::string(data));
    Anchor(image, row, column, dx, dy, mode, name, description);
    if (scale) image.SetScale(scale->first, scale->second);
    // Applied after the scale, so when both are given the two calls are made in this order.
    if (size) image.SetSize(size->first, size->second);
    image.SetHRef(std::move(url));
    // Read before the move below, which may leave image without its information. Python receives
    // the pair (width, height).
    const auto pixels = std::make_tuple(image.Info().Width, image.Info().Height);
    ref.sheet->Drawings().AddImage() = std::move(image);
    return pixels;
  });
  sheet.def(
      "insert_chart",
      [](SheetRef& ref, int32_t type, int32_t grouping, int64_t row, int64_t column, double dx,
         double dy, double width, double height, int32_t mode, std::string name,
         std::string description, std::string title, int32_t legend, bool labels, bool markers,
         bool lines, const AxisFields& xAxis, const AxisFields& yAxis,
         const std::vector<std::tuple<Range, std::optional<Range>, std::optional<std::string>,
                                      std::optional<Range>, std::optional<int32_t>>>& series) {
        // Built aside like the picture: an exception in any step up to the final move leaves the
        // sheet's charts as they were.
        TKChart chart;
        Anchor(chart, row, column, dx, dy, mode, name, description);
        chart.SetType(static_cast<TKChartType>(type));
        chart.SetGrouping(static_cast<TKChartGrouping>(grouping));
        chart.SetSize(width, height);
        chart.SetTitle(std::move(title));
        chart.SetLegendPosition(static_cast<TKLegendPosition>(legend));
        chart.SetDataLabels(labels);
        chart.SetMarkers(markers);
        chart.SetLines(lines);
        FillAxis(chart.XAxis(), xAxis);
        FillAxis(chart.YAxis(), yAxis);
        // Each tuple holds values, categories, name, name cell and color, in that order. Just the
        // values are required; an entry that is None skips its setter.
        for (const auto& [values, categories, seriesName, nameCell, color] : series) {
          // The reference is used within this pass alone, so the next AddSeries may move the
          // stored series without harm.
          TKChartSeries& added = chart.AddSeries();
          added.SetValues(RangeOf(values));
          if (categories) added.SetCategories(RangeOf(*categories));
          if (seriesName) added.SetName(*seriesName);
          if (nameCell) {
            // The name comes from a single cell, so the top left corner of the range is used and
            // its other corner ignored: (0, 2, 0, 2, -1) names column 2, row 0.
            const TKChartRange cell = RangeOf(*nameCell);
            added.SetNameCell(cell.Cells.Left, cell.Cells.Top, cell.Sheet);
          }
          if (color) added.SetColor(*color);
        }
        ref.sheet->Drawings().AddChart() = std::move(chart);
      });
  // A pair in the order (images, charts), read from the sheet at each access.
  sheet.def_property_readonly("drawing_counts", [](const SheetRef& ref) {
    return std::make_tuple(ref.sheet->Drawings().ImageCount(), ref.sheet->Drawings().ChartCount());
  });
}

}  // namespace kelvane::python
