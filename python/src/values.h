// Python values into cells: numbers, texts, booleans, dates and times, numpy and pandas
// scalars.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <kelvane/kelvane.h>
#include <pybind11/pybind11.h>

#include "book.h"

namespace kelvane::python {

/// How values of the types that need a number format show, and what happens to the rest.
struct ValueFormats {
  std::string date = "yyyy-mm-dd";
  std::string dateTime = "yyyy-mm-dd hh:mm:ss";
  std::string time = "hh:mm:ss";
  std::string duration = "[h]:mm:ss";
  /// Values of other types are written as str(value) (pandas' engines do so) instead of
  /// raising TypeError.
  bool textFallback = false;
};

/// The kinds a cell's value is stored as.
enum class ValueKind { kEmpty, kNumber, kText, kBoolean, kDate, kDateTime, kTime, kDuration };

/// Stores Python values into cells of one book.
class ValueWriter {
 public:
  ValueWriter(Book& book, ValueFormats formats);

  /// Stores value into cell with the given style (-1: none): None, NaN and infinities, NaT
  /// and NA leave the cell empty (with the style). Raises TypeError naming the cell for a
  /// value of another type, unless textFallback.
  void Store(PyObject* value, TKCell& cell, int32_t style, int32_t column, int32_t row);
  /// Stores a value of a known kind whose data text is ready.
  void StoreData(TKCell& cell, ValueKind kind, std::string data, int32_t style);
  /// The style a value of kind shows through in a cell of style base.
  int32_t StyleFor(ValueKind kind, int32_t base);
  /// The kind and data text of value; false when its type is none the writer knows.
  bool Convert(PyObject* value, ValueKind& kind, std::string& data);

  const ValueFormats& Formats() const { return formats_; }

 private:
  Book& book_;
  ValueFormats formats_;
  // Styles made for each kind from the last base style asked for.
  int32_t lastBase_ = -2;
  int32_t kindStyles_[8] = {};
};

/// A text as a cell shows it written: "&" and "<" as entity references, since the writers
/// read tags and references in a text cell as rich text.
std::string LiteralText(std::string_view text);
/// The reverse of LiteralText for the entity references it makes.
std::string PlainText(std::string_view text);
/// The shortest decimal text that reads back as value (finite).
std::string NumberText(double value);
std::string NumberText(int64_t value);
std::string NumberText(uint64_t value);
/// ISO 8601 text yyyy-mm-ddThh:mm:ss[.ffffff] of a count of microseconds since 1970.
std::string ISOFromMicroseconds(int64_t microseconds, bool withTime);
/// The value of a cell as Python reads it: float or int, bool, str, datetime or date, None.
py::object CellValue(const TKCell& cell);

/// Makes the datetime C API usable in this module (once, with the GIL held).
void ImportDateTime();

}  // namespace kelvane::python
