// One column of a frame: its numpy buffer and how each element becomes a cell, as pandas'
// to_excel writes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kelvane/kelvane.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "book.h"
#include "values.h"

namespace kelvane::python {

/// How a frame's values are written, as pandas' to_excel arguments say.
struct FrameFormat {
  std::string naRep;
  std::string infRep = "inf";
  std::string floatFormat;  // a printf conversion of a double ("%.2f"), or empty
  ValueFormats formats;
};

/// One of pandas' formatted cells (an ExcelCell: row, col, val, style, mergestart,
/// mergeend), placed at the start row and column; merge -1 for none.
struct FormattedCell {
  int64_t row;
  int64_t column;
  py::object value;
  int32_t style;
  int64_t mergeRow;
  int64_t mergeColumn;
};

/// Reads pandas' formatted cells; styleOf gives a style dictionary's index. lastRow and
/// lastColumn grow to the farthest cell or merge end.
std::vector<FormattedCell> CollectCells(const py::iterable& cells, int64_t startRow,
                                        int64_t startColumn, const py::function& styleOf,
                                        int64_t& lastRow, int64_t& lastColumn);

/// Raises ValueError unless format is one printf conversion of a double and nothing else
/// (so that it can be applied without Python).
void CheckFloatConversion(const std::string& format);

/// A one-dimensional array whose elements are written into cells: floats (NaN as na_rep,
/// infinities as inf_rep, float_format applied), integers, booleans, times passed as int64
/// microseconds (kind "datetime", "date" or "timedelta"; NaT as na_rep) and Python objects
/// (as pandas' formatter makes them, other types as their str()). Every style the column can
/// need is made when it is created, so that filling cells adds none; an object column needs
/// the GIL to fill a cell, the others do not.
class ColumnValues {
 public:
  ColumnValues(Book& book, py::array array, const std::string& kind, int32_t style,
               const FrameFormat& format, int32_t column);

  int64_t Count() const { return count_; }
  bool NeedsGil() const { return code_ == 'O'; }
  /// Fills cell with element i (< Count()).
  void Fill(TKCell& cell, int64_t i);

 private:
  void Missing(TKCell& cell);
  void Float(TKCell& cell, double value);
  void Object(TKCell& cell, PyObject* value);

  py::array array_;
  const char* data_ = nullptr;
  int64_t stride_ = 0;
  int64_t count_ = 0;
  char code_ = 0;
  int size_ = 0;
  ValueKind timeKind_ = ValueKind::kEmpty;  // for an int64 time column
  int32_t style_;
  int32_t timeStyle_;
  FrameFormat format_;
  ValueWriter values_;
};

}  // namespace kelvane::python
