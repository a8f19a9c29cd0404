/*
 * Turns the columns and header cells that a frame is written from into workbook cells.
 * CollectCells reads the formatted cell objects into a pending list and widens the caller's
 * bounds, while a ColumnValues takes one numpy array, checks its dtype and makes the styles it
 * needs up front. Fill then picks a path per element: time columns first, then the dtype's kind.
 * Missing and Float are shared ends of those paths, so a NaN from a float array and one inside an
 * object array give the same cell. A float format has to pass CheckFloatConversion before Float
 * uses it.
 */
#include "columns.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kelvane::python {

namespace {

// numpy marks a missing time with the smallest int64, so this value must be tested before any
// arithmetic or date conversion.
constexpr int64_t kNaT = std::numeric_limits<int64_t>::min();
// 24 * 60 * 60 * 1,000,000; dividing by it gives a duration in days, so 43,200,000,000
// microseconds become 0.5.
constexpr double kMicrosecondsPerDay = 86'400'000'000.0;

// Copies the bytes instead of casting the pointer, because a strided numpy buffer need not be
// aligned for Number. The stride is in bytes and may differ from the element size, as in a slice
// or one column of a larger block.
template <typename Number>
Number Element(const char* data, int64_t stride, int64_t i) {
  Number value;
  std::memcpy(&value, data + i * stride, sizeof value);
  return value;
}

// One attribute of a formatted cell, read from its __dict__ when it has one (pandas'
// cells do), which is quicker than a lookup through its class; a new reference.
py::object Attribute(PyObject* cell, PyObject* dict, PyObject* name) {
  if (dict != nullptr) {
    // The lookup gives a borrowed reference, hence the borrow. A null without an error set just
    // means the key is absent, and the ordinary attribute lookup below takes over.
    if (PyObject* value = PyDict_GetItemWithError(dict, name); value != nullptr)
      return py::reinterpret_borrow<py::object>(value);
    if (PyErr_Occurred()) throw py::error_already_set();
  }
  PyObject* value = PyObject_GetAttr(cell, name);
  if (value == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(value);
}

// None gives the fallback. Since -1 is also a legal number, a conversion has failed only if an
// exception is set as well.
int64_t IntOr(const py::object& value, int64_t fallback) {
  if (value.is_none()) return fallback;
  const long long number = PyLong_AsLongLong(value.ptr());
  if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
  return number;
}

}  // namespace

// Cells keep the order of the iterable. The bounds are only ever raised, so the caller must
// initialise them and can carry them across several calls.
std::vector<FormattedCell> CollectCells(const py::iterable& cells, int64_t startRow,
                                        int64_t startColumn, const py::function& styleOf,
                                        int64_t& lastRow, int64_t& lastColumn) {
  const py::str rowName("row"), colName("col"), valName("val"), styleName("style"),
      mergeStartName("mergestart"), mergeEndName("mergeend");
  std::vector<FormattedCell> pending;
  py::object lastStyle = py::none();
  int32_t lastIndex = -1;
  const py::iterator iterator = py::iter(cells);
  while (PyObject* next = PyIter_Next(iterator.ptr())) {
    const auto cell = py::reinterpret_steal<py::object>(next);
    // The slot is null for an object without an instance dictionary, and may itself hold null;
    // both end in dict being null, which Attribute accepts.
    PyObject** slot = _PyObject_GetDictPtr(next);
    PyObject* dict = slot != nullptr ? *slot : nullptr;
    FormattedCell item{startRow + IntOr(Attribute(next, dict, rowName.ptr()), 0),
                       startColumn + IntOr(Attribute(next, dict, colName.ptr()), 0),
                       Attribute(next, dict, valName.ptr()),
                       -1,
                       -1,
                       -1};
    const py::object style = Attribute(next, dict, styleName.ptr());
    if (!style.is_none()) {
      // Remembers just the previous style, which suits runs of cells styled alike. Identity is
      // tested first since it is cheaper than comparing dictionaries. A cell without a style keeps
      // -1 and leaves the remembered one in place.
      if (!style.is(lastStyle) && !style.equal(lastStyle)) {
        lastIndex = styleOf(style).cast<int32_t>();
        lastStyle = style;
      }
      item.style = lastIndex;
    }
    const int64_t mergeStart = IntOr(Attribute(next, dict, mergeStartName.ptr()), -1);
    const int64_t mergeEnd = IntOr(Attribute(next, dict, mergeEndName.ptr()), -1);
    // mergestart is the last row of the merge and mergeend its last column, both relative to the
    // start like row and col. With startRow 2 and startColumn 1, mergestart 0 and mergeend 3 give
    // a merge ending at row 2, column 4.
    if (mergeStart >= 0 && mergeEnd >= 0) {
      item.mergeRow = startRow + mergeStart;
      item.mergeColumn = startColumn + mergeEnd;
    }
    CheckIndex(item.row, 1'048'576, "row");
    CheckIndex(item.column, 16'384, "column");
    // An unmerged cell has -1 for its merge ends, which cannot win the maximum.
    lastRow = std::max({lastRow, item.row, item.mergeRow});
    lastColumn = std::max({lastColumn, item.column, item.mergeColumn});
    pending.push_back(std::move(item));
  }
  // PyIter_Next returns null both at the end and on failure; without this test an exception in the
  // iterable would pass for a shorter list.
  if (PyErr_Occurred()) throw py::error_already_set();
  return pending;
}

// Walks the parts of a conversion in order: '%', flags, width, precision, letter. For "%.2f" i
// stops at 3, the last character, so it passes; "%.2f%%" fails because text follows the letter. A
// '*' is refused too, as it would make snprintf read an argument that Float does not pass.
void CheckFloatConversion(const std::string& format) {
  std::size_t i = 0;
  bool valid = i < format.size() && format[i++] == '%';
  while (valid && i < format.size() && std::strchr("-+ #0", format[i]) != nullptr)
    ++i;
  while (valid && i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
    ++i;
  if (valid && i < format.size() && format[i] == '.') {
    ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
      ++i;
  }
  valid = valid && i + 1 == format.size() && std::strchr("eEfFgG", format[i]) != nullptr;
  if (!valid)
    throw py::value_error("float_format '" + format + "' is not one printf conversion of a float");
}

ColumnValues::ColumnValues(Book& book, py::array array, const std::string& kind, int32_t style,
                           const FrameFormat& format, int32_t column)
    : array_(std::move(array)),
      style_(style),
      timeStyle_(style),
      format_(format),
      values_(book, format.formats) {
  if (array_.ndim() != 1) throw py::value_error("a column is a one-dimensional array");
  data_ = static_cast<const char*>(array_.data());
  stride_ = array_.strides(0);
  count_ = array_.shape(0);
  const py::dtype dtype = array_.dtype();
  code_ = dtype.kind();
  size_ = static_cast<int>(dtype.itemsize());
  // Time columns return early with the one style they need, so the dtype test below applies to the
  // rest.
  if (kind == "datetime" || kind == "date" || kind == "timedelta") {
    if (code_ != 'i' || size_ != 8) throw py::type_error("a time column is passed as int64");
    timeKind_ = kind == "datetime" ? ValueKind::kDateTime
                : kind == "date"   ? ValueKind::kDate
                                   : ValueKind::kDuration;
    timeStyle_ = values_.StyleFor(timeKind_, style_);
    return;
  }
  // Fill relies on this list: its default branches take whatever size is left to be 8 bytes, and
  // any kind left to be object pointers. A half-precision float, 2 bytes wide, is refused here.
  const bool known =
      (code_ == 'f' && (size_ == 8 || size_ == 4)) || code_ == 'b' ||
      ((code_ == 'i' || code_ == 'u') && (size_ == 1 || size_ == 2 || size_ == 4 || size_ == 8)) ||
      (code_ == 'O' && size_ == static_cast<int>(sizeof(PyObject*)));
  if (!known)
    throw py::type_error("column " + ColumnLetters(column, true) +
                         ": cannot write an array of dtype " +
                         py::str(py::handle(dtype)).cast<std::string>());
  if (code_ == 'O') {
    // Objects may be dates, times or durations: their styles exist before any cell asks.
    for (ValueKind k :
         {ValueKind::kDate, ValueKind::kDateTime, ValueKind::kTime, ValueKind::kDuration})
      values_.StyleFor(k, style_);
  }
}

void ColumnValues::Missing(TKCell& cell) {
  if (format_.naRep.empty())
    values_.StoreData(cell, ValueKind::kEmpty, std::string(), style_);
  else
    values_.StoreData(cell, ValueKind::kText, LiteralText(format_.naRep), style_);
}

// NaN and infinities leave before the float format is applied, so they come out as na_rep and
// inf_rep whatever the format.
void ColumnValues::Float(TKCell& cell, double value) {
  if (std::isnan(value)) return Missing(cell);
  if (std::isinf(value)) {
    const std::string text = value > 0 ? format_.infRep : "-" + format_.infRep;
    return values_.StoreData(cell, ValueKind::kText, LiteralText(text), style_);
  }
  if (!format_.floatFormat.empty()) {
    char text[512];
    std::snprintf(text, sizeof text, format_.floatFormat.c_str(), value);
    // The formatted text is parsed back, so the cell stays a number, merely rounded: 3.14159 with
    // "%.2f" becomes "3.14" and is stored as 3.14.
    value = std::strtod(text, nullptr);
  }
  values_.StoreData(cell, ValueKind::kNumber, NumberText(value), style_);
}

// Floats go straight to Float. Other values go through Convert, and those it declines are written
// as their str(). Non-integer numbers return to Float so that the float format reaches them, while
// Python ints keep all their digits.
void ColumnValues::Object(TKCell& cell, PyObject* value) {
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

void ColumnValues::Fill(TKCell& cell, int64_t i) {
  // kEmpty here means that this is not a time column. A missing time takes the plain style, the
  // others timeStyle_.
  if (timeKind_ != ValueKind::kEmpty) {
    const auto value = Element<int64_t>(data_, stride_, i);
    if (value == kNaT) return Missing(cell);
    if (timeKind_ == ValueKind::kDuration) {
      cell.SetCellType(KLNumber);
      cell.SetData(NumberText(static_cast<double>(value) / kMicrosecondsPerDay));
    } else {
      cell.SetCellType(KLDateTime);
      cell.SetData(ISOFromMicroseconds(value, timeKind_ == ValueKind::kDateTime));
    }
    cell.SetCellStyle(timeStyle_);
    return;
  }
  switch (code_) {
    case 'f':
      return Float(cell, size_ == 8 ? Element<double>(data_, stride_, i)
                                    : static_cast<double>(Element<float>(data_, stride_, i)));
    case 'b':
      return values_.StoreData(cell, ValueKind::kBoolean, data_[i * stride_] != 0 ? "1" : "0",
                               style_);
    case 'i': {
      int64_t value = 0;
      switch (size_) {
        case 1:
          value = Element<int8_t>(data_, stride_, i);
          break;
        case 2:
          value = Element<int16_t>(data_, stride_, i);
          break;
        case 4:
          value = Element<int32_t>(data_, stride_, i);
          break;
        default:
          value = Element<int64_t>(data_, stride_, i);
          break;
      }
      return values_.StoreData(cell, ValueKind::kNumber, NumberText(value), style_);
    }
    // Kept apart from the signed case so that values above the int64 maximum do not turn negative.
    case 'u': {
      uint64_t value = 0;
      switch (size_) {
        case 1:
          value = Element<uint8_t>(data_, stride_, i);
          break;
        case 2:
          value = Element<uint16_t>(data_, stride_, i);
          break;
        case 4:
          value = Element<uint32_t>(data_, stride_, i);
          break;
        default:
          value = Element<uint64_t>(data_, stride_, i);
          break;
      }
      return values_.StoreData(cell, ValueKind::kNumber, NumberText(value), style_);
    }
    default:
      return Object(cell, Element<PyObject*>(data_, stride_, i));
  }
}

}  // namespace kelvane::python
