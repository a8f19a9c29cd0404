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
#include "values.h"

namespace kelvane::python {

namespace {

constexpr int64_t kNaT = std::numeric_limits<int64_t>::min();

// How a frame's values are written, as pandas' to_excel arguments say.
struct FrameFormat {
  std::string naRep;
  std::string infRep = "inf";
  std::string floatFormat;  // a printf conversion of a double ("%.2f"), or empty
  ValueFormats formats;
};

// Whether format is one printf conversion of a double and nothing else, so that it can be
// applied here without Python.
bool IsFloatConversion(const std::string& format) {
  std::size_t i = 0;
  if (i >= format.size() || format[i++] != '%') return false;
  while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr)
    ++i;
  while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
    ++i;
  if (i < format.size() && format[i] == '.') {
    ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
      ++i;
  }
  return i + 1 == format.size() && std::strchr("eEfFgG", format[i]) != nullptr;
}

class ColumnWriter {
 public:
  ColumnWriter(SheetRef& ref, int32_t column, int32_t row, int32_t style, const FrameFormat& format)
      : ref_(ref),
        column_(column),
        row_(row),
        style_(style),
        format_(format),
        values_(*ref.book, format.formats) {}

  TKCell& Cell(int64_t i) const {
    return *ref_.sheet->Cell(column_, row_ + static_cast<int32_t>(i));
  }

  // A missing value: na_rep as text, or an empty cell.
  void Missing(TKCell& cell) {
    values_.StoreData(cell, format_.naRep.empty() ? ValueKind::kEmpty : ValueKind::kText,
                      format_.naRep.empty() ? std::string() : LiteralText(format_.naRep), style_);
  }

  void Float(TKCell& cell, double value) {
    if (std::isnan(value)) return Missing(cell);
    if (std::isinf(value)) {
      const std::string text = value > 0 ? format_.infRep : "-" + format_.infRep;
      return values_.StoreData(cell, ValueKind::kText, LiteralText(text), style_);
    }
    if (!format_.floatFormat.empty()) {
      char text[512];
      std::snprintf(text, sizeof text, format_.floatFormat.c_str(), value);
      value = std::strtod(text, nullptr);
    }
    values_.StoreData(cell, ValueKind::kNumber, NumberText(value), style_);
  }

  template <typename Number>
  void Numbers(const Number* data, int64_t count, int64_t stride) {
    const auto step = stride / static_cast<int64_t>(sizeof(Number));
    for (int64_t i = 0; i < count; ++i) {
      const Number value = data[i * step];
      TKCell& cell = Cell(i);
      if constexpr (std::is_floating_point_v<Number>) {
        Float(cell, static_cast<double>(value));
      } else if constexpr (std::is_same_v<Number, bool>) {
        values_.StoreData(cell, ValueKind::kBoolean, value ? "1" : "0", style_);
      } else if constexpr (std::is_signed_v<Number>) {
        values_.StoreData(cell, ValueKind::kNumber, NumberText(static_cast<int64_t>(value)),
                          style_);
      } else {
        values_.StoreData(cell, ValueKind::kNumber, NumberText(static_cast<uint64_t>(value)),
                          style_);
      }
    }
  }

  // Microseconds since 1970 (dates), or durations in microseconds.
  void Times(const int64_t* data, int64_t count, int64_t stride, ValueKind kind) {
    const int32_t style = values_.StyleFor(kind, style_);
    const auto step = stride / static_cast<int64_t>(sizeof(int64_t));
    for (int64_t i = 0; i < count; ++i) {
      const int64_t value = data[i * step];
      TKCell& cell = Cell(i);
      if (value == kNaT) {
        Missing(cell);
      } else if (kind == ValueKind::kDuration) {
        cell.SetCellType(KLNumber);
        cell.SetData(NumberText(static_cast<double>(value) / 86'400'000'000.0));
        cell.SetCellStyle(style);
      } else {
        cell.SetCellType(KLDateTime);
        cell.SetData(ISOFromMicroseconds(value, kind == ValueKind::kDateTime));
        cell.SetCellStyle(style);
      }
    }
  }

  // One Python value as pandas' formatter makes it: missing values as na_rep, infinities
  // as inf_rep, floats through float_format, values of other types as their str().
  void Object(PyObject* value, int64_t i) {
    TKCell& cell = Cell(i);
    if (PyFloat_Check(value)) return Float(cell, PyFloat_AS_DOUBLE(value));
    ValueKind kind = ValueKind::kEmpty;
    std::string data;
    if (!values_.Convert(value, kind, data)) {
      kind = ValueKind::kText;
      data = LiteralText(py::str(value).cast<std::string>());
    } else if (kind == ValueKind::kNumber && !PyLong_Check(value) && !format_.floatFormat.empty()) {
      return Float(cell, std::strtod(data.c_str(), nullptr));
    }
    if (kind == ValueKind::kEmpty) return Missing(cell);
    values_.StoreData(cell, kind, std::move(data), style_);
  }

 private:
  SheetRef& ref_;
  int32_t column_;
  int32_t row_;
  int32_t style_;
  const FrameFormat& format_;
  ValueWriter values_;
};

template <typename Number>
void WriteNumbers(ColumnWriter& writer, const py::array& array) {
  const auto* data = static_cast<const Number*>(array.data());
  const int64_t count = array.shape(0);
  const int64_t stride = array.strides(0);
  py::gil_scoped_release release;
  writer.Numbers(data, count, stride);
}

void WriteArray(SheetRef& ref, int64_t row, int64_t column, const py::array& array,
                const std::string& kind, int32_t style, const FrameFormat& format) {
  if (array.ndim() != 1) throw py::value_error("a column is a one-dimensional array");
  const int64_t count = array.shape(0);
  if (count == 0) return;
  CheckIndex(row + count - 1, 1'048'576, "row");
  CheckIndex(column, 16'384, "column");
  ref.Reach(static_cast<int32_t>(column), static_cast<int32_t>(row + count - 1));
  ColumnWriter writer(ref, static_cast<int32_t>(column), static_cast<int32_t>(row), style, format);
  const py::dtype dtype = array.dtype();
  const char code = dtype.kind();
  const auto size = dtype.itemsize();
  if (kind == "datetime" || kind == "date" || kind == "timedelta") {
    if (code != 'i' || size != 8) throw py::type_error("a time column is passed as int64");
    const ValueKind valueKind = kind == "datetime" ? ValueKind::kDateTime
                                : kind == "date"   ? ValueKind::kDate
                                                   : ValueKind::kDuration;
    const auto* data = static_cast<const int64_t*>(array.data());
    const int64_t stride = array.strides(0);
    writer.Times(data, count, stride, valueKind);  // styles may be added: with the GIL
    return;
  }
  switch (code) {
    case 'f':
      if (size == 8) return WriteNumbers<double>(writer, array);
      if (size == 4) return WriteNumbers<float>(writer, array);
      break;
    case 'b':
      return WriteNumbers<bool>(writer, array);
    case 'i':
      if (size == 8) return WriteNumbers<int64_t>(writer, array);
      if (size == 4) return WriteNumbers<int32_t>(writer, array);
      if (size == 2) return WriteNumbers<int16_t>(writer, array);
      if (size == 1) return WriteNumbers<int8_t>(writer, array);
      break;
    case 'u':
      if (size == 8) return WriteNumbers<uint64_t>(writer, array);
      if (size == 4) return WriteNumbers<uint32_t>(writer, array);
      if (size == 2) return WriteNumbers<uint16_t>(writer, array);
      if (size == 1) return WriteNumbers<uint8_t>(writer, array);
      break;
    case 'O': {
      const char* data = static_cast<const char*>(array.data());
      const int64_t stride = array.strides(0);
      for (int64_t i = 0; i < count; ++i)
        writer.Object(*reinterpret_cast<PyObject* const*>(data + i * stride), i);
      return;
    }
    default:
      break;
  }
  throw py::type_error("column " + ColumnLetters(static_cast<int32_t>(column), true) +
                       ": cannot write an array of dtype " +
                       py::str(py::handle(dtype)).cast<std::string>());
}

// A formatted cell of pandas: row, col, val, style, mergestart, mergeend.
struct Pending {
  int64_t row;
  int64_t column;
  py::object value;
  int32_t style;
  int64_t mergeRow;
  int64_t mergeColumn;
};

int64_t IntOr(const py::handle& value, int64_t fallback) {
  return value.is_none() ? fallback : value.cast<int64_t>();
}

void WriteCells(SheetRef& ref, const py::iterable& cells, int64_t startRow, int64_t startColumn,
                const py::function& styleOf, const ValueFormats& formats) {
  const py::str rowName("row"), colName("col"), valName("val"), styleName("style"),
      mergeStartName("mergestart"), mergeEndName("mergeend");
  std::vector<Pending> pending;
  int64_t lastRow = -1;
  int64_t lastColumn = -1;
  py::object lastStyle = py::none();
  int32_t lastIndex = -1;
  for (const py::handle cell : cells) {
    Pending item{startRow + cell.attr(rowName).cast<int64_t>(),
                 startColumn + cell.attr(colName).cast<int64_t>(),
                 py::reinterpret_borrow<py::object>(cell.attr(valName)),
                 -1,
                 -1,
                 -1};
    const py::object style = cell.attr(styleName);
    if (!style.is_none()) {
      if (!style.is(lastStyle) && !style.equal(lastStyle)) {
        lastIndex = styleOf(style).cast<int32_t>();
        lastStyle = style;
      }
      item.style = lastIndex;
    }
    const int64_t mergeStart = IntOr(cell.attr(mergeStartName), -1);
    const int64_t mergeEnd = IntOr(cell.attr(mergeEndName), -1);
    if (mergeStart >= 0 && mergeEnd >= 0) {
      item.mergeRow = startRow + mergeStart;
      item.mergeColumn = startColumn + mergeEnd;
    }
    CheckIndex(item.row, 1'048'576, "row");
    CheckIndex(item.column, 16'384, "column");
    lastRow = std::max({lastRow, item.row, item.mergeRow});
    lastColumn = std::max({lastColumn, item.column, item.mergeColumn});
    pending.push_back(std::move(item));
  }
  if (pending.empty()) return;
  ref.Reserve(static_cast<int32_t>(lastColumn + 1), static_cast<int32_t>(lastRow + 1));
  ValueFormats cellFormats = formats;
  cellFormats.textFallback = true;
  ValueWriter writer(*ref.book, cellFormats);
  for (const Pending& item : pending) {
    const auto c = static_cast<int32_t>(item.column);
    const auto r = static_cast<int32_t>(item.row);
    writer.Store(item.value.ptr(), *ref.sheet->Cell(c, r), item.style, c, r);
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
        if (floatFormat) {
          if (!IsFloatConversion(*floatFormat))
            throw py::value_error("float_format '" + *floatFormat +
                                  "' is not one printf conversion of a float");
          format.floatFormat = *floatFormat;
        }
        format.formats =
            FormatsOf(std::move(dateFormat), std::move(dateTimeFormat), std::move(durationFormat));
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
