// Columns of a frame written from their numpy buffers, and the formatted cells pandas hands
// an Excel writer engine.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "book.h"
#include "columns.h"
#include "values.h"

namespace kelvane::python {

namespace {

// Writes one buffer down a column, value i going to row + i. The column is checked before it is
// narrowed to 32 bits, and an empty array returns before the sheet is touched.
void WriteArray(SheetRef& ref, int64_t row, int64_t column, const py::array& array,
                const std::string& kind, int32_t style, const FrameFormat& format) {
  CheckIndex(column, 16'384, "column");
  ColumnValues values(*ref.book, array, kind, style, format, static_cast<int32_t>(column));
  const int64_t count = values.Count();
  if (count == 0) return;
  // The index of the last value is what must fit: row 1'048'570 with 10 values gives 1'048'579,
  // which is past the limit.
  CheckIndex(row + count - 1, 1'048'576, "row");
  ref.Reach(static_cast<int32_t>(column), static_cast<int32_t>(row + count - 1));
  TKSheet* sheet = ref.sheet;
  const auto c = static_cast<int32_t>(column);
  const auto first = static_cast<int32_t>(row);
  const auto fill = [&] {
    for (int64_t i = 0; i < count; ++i)
      values.Fill(*sheet->Cell(c, first + static_cast<int32_t>(i)), i);
  };
  // One loop serves both cases. Values that need Python are filled with the GIL held; for the
  // others it is released so that other Python threads can run during a long column.
  if (values.NeedsGil()) {
    fill();
  } else {
    py::gil_scoped_release release;
    fill();
  }
}

void WriteCells(SheetRef& ref, const py::iterable& cells, int64_t startRow, int64_t startColumn,
                const py::function& styleOf, const ValueFormats& formats) {
  int64_t lastRow = -1;
  int64_t lastColumn = -1;
  // The cells are gathered before the first one is stored, because Reserve needs the last column
  // and row of the whole set. Both start at -1, below any valid index.
  const std::vector<FormattedCell> pending =
      CollectCells(cells, startRow, startColumn, styleOf, lastRow, lastColumn);
  if (pending.empty()) return;
  // Indexes become counts here: last column 3 and last row 9 reserve 4 columns and 10 rows.
  ref.Reserve(static_cast<int32_t>(lastColumn + 1), static_cast<int32_t>(lastRow + 1));
  // The caller's formats are const, so the flag is set on a copy.
  ValueFormats cellFormats = formats;
  cellFormats.textFallback = true;
  ValueWriter writer(*ref.book, cellFormats);
  for (const FormattedCell& item : pending) {
    const auto c = static_cast<int32_t>(item.column);
    const auto r = static_cast<int32_t>(item.row);
    writer.Store(item.value.ptr(), *ref.sheet->Cell(c, r), item.style, c, r);
    // A negative mergeRow marks a cell without a merge. Otherwise the rectangle runs from the cell
    // itself to the merge corner, column before row: a cell at row 0, column 1 merged to row 0,
    // column 3 gives (1, 0, 3, 0).
    if (item.mergeRow >= 0)
      ref.sheet->MergeCells().AddRectXY(c, r, static_cast<int32_t>(item.mergeColumn),
                                        static_cast<int32_t>(item.mergeRow));
  }
}

ValueFormats FormatsOf(std::string date, std::string dateTime, std::string duration) {
  ValueFormats formats;
  formats.date = std::move(date);
  formats.dateTime = std::move(dateTime);
  formats.duration = std::move(duration);
  return formats;
}

}  // namespace

void BindFrame(py::module_& m) {
  m.def(
      "write_array",
      [](SheetRef& ref, int64_t row, int64_t column, const py::array& array,
         const std::string& kind, int32_t style, std::string naRep, std::string infRep,
         std::optional<std::string> floatFormat, std::string dateFormat, std::string dateTimeFormat,
         std::string durationFormat) {
        FrameFormat format;
        format.naRep = std::move(naRep);
        format.infRep = std::move(infRep);
        // Without a float format the field keeps its default. A given one is checked before it is
        // stored, and so before any cell is written.
        if (floatFormat) {
          CheckFloatConversion(*floatFormat);
          format.floatFormat = *floatFormat;
        }
        format.formats =
            FormatsOf(std::move(dateFormat), std::move(dateTimeFormat), std::move(durationFormat));
        // Set after the assignment above, which replaces the whole struct and would reset the
        // flag.
        format.formats.textFallback = true;
        WriteArray(ref, row, column, array, kind, style, format);
      },
      py::arg("sheet"), py::arg("row"), py::arg("column"), py::arg("array"), py::arg("kind"),
      py::arg("style"), py::arg("na_rep"), py::arg("inf_rep"), py::arg("float_format"),
      py::arg("date_format"), py::arg("datetime_format"), py::arg("duration_format"),
      "Writes a one-dimensional array down a column from (row, column).");
  m.def(
      "write_cells",
      [](SheetRef& ref, const py::iterable& cells, int64_t startRow, int64_t startColumn,
         const py::function& styleOf, std::string dateFormat, std::string dateTimeFormat,
         std::string durationFormat) {
        // No textFallback is set here, since WriteCells sets it on its own copy.
        WriteCells(
            ref, cells, startRow, startColumn, styleOf,
            FormatsOf(std::move(dateFormat), std::move(dateTimeFormat), std::move(durationFormat)));
      },
      py::arg("sheet"), py::arg("cells"), py::arg("startrow"), py::arg("startcol"),
      py::arg("style_of"), py::arg("date_format"), py::arg("datetime_format"),
      py::arg("duration_format"),
      "Writes pandas' formatted cells (row, col, val, style, mergestart, mergeend).");
}

}  // namespace kelvane::python
