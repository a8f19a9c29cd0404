/*
 * Turns Python objects into the type, data text and style of a cell, and cells back into Python
 * objects. Store asks Convert for a kind and a text, falls back to str() or raises TypeError when
 * there is none, and hands the result to StoreData, which fills the cell and takes its style from
 * StyleFor. CellValue goes the other way and undoes the escaping of LiteralText. The datetime
 * macros read a static table, so ImportDateTime must run before them; the ValueWriter constructor
 * and CellValue call it. Code that touches Python objects here needs the GIL.
 */
#include "values.h"

// The datetime C API keeps its table in a static of each file that includes it: this file
// is the only one that reads datetime objects.
#include <datetime.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kelvane::python {

namespace {

constexpr int64_t kMicrosecondsPerDay = 86'400'000'000;

// Year, month and day of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  // Counting from 0000-03-01 makes a year start in March, so the leap day comes last and one
  // formula covers the month lengths. Day 0 becomes 719468: era 4, day 135080 of the era, year
  // 369, day 306 of that year, shifted month 10, which is 1 January 1970.
  days += 719468;
  // Rounds down for negative counts too; plain division would put them in era 0 and make dayOfEra
  // negative before its unsigned cast.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shifted = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  month = shifted < 10 ? shifted + 3 : shifted - 9;
  year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// Digits come out lowest first, so they are buffered and appended in reverse after the padding: 5
// at width 2 gives 05, while a value longer than width keeps all its digits.
void AppendDigits(std::string& text, int64_t value, int width) {
  char digits[24];
  int count = 0;
  auto rest = static_cast<uint64_t>(value < 0 ? -value : value);
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  for (int i = count; i < width; ++i)
    text.push_back('0');
  while (count > 0)
    text.push_back(digits[--count]);
}

std::string DateTimeText(int64_t year, unsigned month, unsigned day, int hour, int minute,
                         int second, int microsecond, bool withTime) {
  std::string text;
  text.reserve(26);
  AppendDigits(text, year, 4);
  text.push_back('-');
  AppendDigits(text, month, 2);
  text.push_back('-');
  AppendDigits(text, day, 2);
  if (!withTime) return text;
  text.push_back('T');
  AppendDigits(text, hour, 2);
  text.push_back(':');
  AppendDigits(text, minute, 2);
  text.push_back(':');
  AppendDigits(text, second, 2);
  // A zero fraction is left out; any other takes six digits, so 5 microseconds append .000005.
  if (microsecond != 0) {
    text.push_back('.');
    AppendDigits(text, microsecond, 6);
  }
  return text;
}

// Matches the whole type name or its part after a dot, so a type is recognised without importing
// its module: pandas.NAType would match NAType, MyNAType would not.
bool TypeNamed(PyObject* value, const char* name) {
  const char* full = Py_TYPE(value)->tp_name;
  const std::size_t fullLength = std::strlen(full);
  const std::size_t length = std::strlen(name);
  return fullLength >= length && std::strcmp(full + fullLength - length, name) == 0 &&
         (fullLength == length || full[fullLength - length - 1] == '.');
}

// decimal.Decimal, and numpy's generic scalar type when numpy is loaded.
PyObject* DecimalType() {
  // The reference is released into the static and kept for the life of the process. If the import
  // throws, the static stays uninitialised and the next call tries again.
  static PyObject* type = [] {
    py::object decimal = py::module_::import("decimal").attr("Decimal");
    return decimal.release().ptr();
  }();
  return type;
}

PyObject* NumpyGeneric() {
  static PyObject* type = nullptr;
  if (type == nullptr) {
    // Looks numpy up among the loaded modules without importing it. While it is absent nothing is
    // cached, so an import made later is still noticed.
    PyObject* modules = PyImport_GetModuleDict();
    PyObject* numpy = PyDict_GetItemString(modules, "numpy");
    if (numpy == nullptr) return nullptr;
    type = PyObject_GetAttrString(numpy, "generic");
    if (type == nullptr) throw py::error_already_set();
  }
  return type;
}

std::string Utf8(PyObject* text) {
  Py_ssize_t size = 0;
  const char* bytes = PyUnicode_AsUTF8AndSize(text, &size);
  // A str with lone surrogates has no UTF-8 form and raises here. The bytes belong to the str
  // object, hence the copy.
  if (bytes == nullptr) throw py::error_already_set();
  return std::string(bytes, static_cast<std::size_t>(size));
}

}  // namespace

void ImportDateTime() {
  if (PyDateTimeAPI == nullptr) {
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) throw py::error_already_set();
  }
}

std::string LiteralText(std::string_view text) {
  if (text.find_first_of("&<") == std::string_view::npos) return std::string(text);
  std::string result;
  result.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '&')
      result.append("&amp;");
    else if (c == '<')
      result.append("&lt;");
    else
      result.push_back(c);
  }
  return result;
}

std::string PlainText(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each reference is decoded once and its result is not scanned again, so the escaped form of a
    // literal "&lt;" comes back as those four characters and not as "<". The loop's own increment
    // skips the last character of the reference.
    if (text.substr(i, 5) == "&amp;") {
      result.push_back('&');
      i += 4;
    } else if (text.substr(i, 4) == "&lt;") {
      result.push_back('<');
      i += 3;
    } else {
      result.push_back(text[i]);
    }
  }
  return result;
}

std::string NumberText(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

std::string NumberText(int64_t value) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

std::string NumberText(uint64_t value) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

std::string ISOFromMicroseconds(int64_t microseconds, bool withTime) {
  int64_t days = microseconds / kMicrosecondsPerDay;
  int64_t rest = microseconds % kMicrosecondsPerDay;
  // Division truncates towards zero, so a time before 1970 is moved to the day below: -1 becomes
  // day -1 with 86399999999 left, 1969-12-31T23:59:59.999999.
  if (rest < 0) {
    rest += kMicrosecondsPerDay;
    --days;
  }
  int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days, year, month, day);
  const int64_t seconds = rest / 1'000'000;
  return DateTimeText(year, month, day, static_cast<int>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                      static_cast<int>(rest % 1'000'000), withTime);
}

ValueWriter::ValueWriter(Book& book, ValueFormats formats)
    : book_(book), formats_(std::move(formats)) {
  ImportDateTime();
}

int32_t ValueWriter::StyleFor(ValueKind kind, int32_t base) {
  const std::string* format = nullptr;
  switch (kind) {
    case ValueKind::kDate:
      format = &formats_.date;
      break;
    case ValueKind::kDateTime:
      format = &formats_.dateTime;
      break;
    case ValueKind::kTime:
      format = &formats_.time;
      break;
    case ValueKind::kDuration:
      format = &formats_.duration;
      break;
    default:
      return base;
  }
  if (format->empty()) return base;
  // The cache holds one style per kind for a single base and is emptied when the base changes, so
  // a run of dates over one base asks the book once. The marker is -2 because -1 already means no
  // style; lastBase_ starts at -2 too, so the first real base fills the array before it is read.
  if (base != lastBase_) {
    lastBase_ = base;
    std::fill(std::begin(kindStyles_), std::end(kindStyles_), -2);
  }
  int32_t& style = kindStyles_[static_cast<int>(kind)];
  if (style == -2) style = book_.StyleWithFormat(base, *format);
  return style;
}

// The order of the tests matters: bool is a subclass of int and datetime of date, so True would
// otherwise be stored as a number. For kEmpty data is left untouched, and callers must go by kind.
bool ValueWriter::Convert(PyObject* value, ValueKind& kind, std::string& data) {
  if (value == Py_None) {
    kind = ValueKind::kEmpty;
    return true;
  }
  if (PyBool_Check(value)) {
    kind = ValueKind::kBoolean;
    data = value == Py_True ? "1" : "0";
    return true;
  }
  if (PyLong_Check(value)) {
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
    // -1 is both a valid value and the error result, so only a pending exception tells them apart.
    if (overflow == 0 && number == -1 && PyErr_Occurred()) throw py::error_already_set();
    kind = ValueKind::kNumber;
    if (overflow == 0) {
      data = NumberText(static_cast<int64_t>(number));
    } else {
      // Beyond 64 bits: a double keeps its magnitude; beyond a double's range, no number.
      const double approximate = PyLong_AsDouble(value);
      // 2**64 still goes through as a double, but 10**400 overflows one and is written as its
      // digits in a text cell. The pending OverflowError must be cleared, or a later Python call
      // would trip over it.
      if (approximate == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        kind = ValueKind::kText;
        data = py::str(value).cast<std::string>();
      } else {
        data = NumberText(approximate);
      }
    }
    return true;
  }
  if (PyFloat_Check(value)) {
    const double number = PyFloat_AS_DOUBLE(value);
    kind = std::isfinite(number) ? ValueKind::kNumber : ValueKind::kEmpty;
    if (kind == ValueKind::kNumber) data = NumberText(number);
    return true;
  }
  if (PyUnicode_Check(value)) {
    kind = ValueKind::kText;
    data = LiteralText(Utf8(value));
    return true;
  }
  if (PyDate_Check(value)) {
    // pandas' NaT is an instance of datetime, so it has to be caught before its fields are read as
    // a date.
    if (TypeNamed(value, "NaTType")) {
      kind = ValueKind::kEmpty;
      return true;
    }
    const bool withTime = PyDateTime_Check(value);
    kind = withTime ? ValueKind::kDateTime : ValueKind::kDate;
    // An aware date-time is written as its wall-clock time: the formats hold no zone.
    data = DateTimeText(PyDateTime_GET_YEAR(value), PyDateTime_GET_MONTH(value),
                        PyDateTime_GET_DAY(value), withTime ? PyDateTime_DATE_GET_HOUR(value) : 0,
                        withTime ? PyDateTime_DATE_GET_MINUTE(value) : 0,
                        withTime ? PyDateTime_DATE_GET_SECOND(value) : 0,
                        withTime ? PyDateTime_DATE_GET_MICROSECOND(value) : 0, withTime);
    return true;
  }
  if (PyTime_Check(value)) {
    kind = ValueKind::kTime;
    // A time is stored as a fraction of a day: 18:00 is 64800 seconds, so 0.75.
    const double seconds =
        PyDateTime_TIME_GET_HOUR(value) * 3600.0 + PyDateTime_TIME_GET_MINUTE(value) * 60.0 +
        PyDateTime_TIME_GET_SECOND(value) + PyDateTime_TIME_GET_MICROSECOND(value) / 1e6;
    data = NumberText(seconds / 86400.0);
    return true;
  }
  if (PyDelta_Check(value)) {
    kind = ValueKind::kDuration;
    // A timedelta keeps its sign in the days alone: minus six hours is -1 day and 64800 seconds,
    // which sums to -0.25.
    const double days =
        PyDateTime_DELTA_GET_DAYS(value) +
        (PyDateTime_DELTA_GET_SECONDS(value) + PyDateTime_DELTA_GET_MICROSECONDS(value) / 1e6) /
            86400.0;
    data = NumberText(days);
    return true;
  }
  const int isDecimal = PyObject_IsInstance(value, DecimalType());
  if (isDecimal < 0) throw py::error_already_set();
  if (isDecimal == 1) {
    py::handle decimal(value);
    if (!decimal.attr("is_finite")().cast<bool>()) {
      kind = ValueKind::kEmpty;
    } else {
      kind = ValueKind::kNumber;
      // The decimal's own text is used, so digits beyond a double's precision are kept.
      data = py::str(decimal).cast<std::string>();
    }
    return true;
  }
  if (PyObject* generic = NumpyGeneric(); generic != nullptr) {
    const int isNumpy = PyObject_IsInstance(value, generic);
    if (isNumpy < 0) throw py::error_already_set();
    if (isNumpy == 1) {
      py::handle scalar(value);
      py::object plain;
      // Date and duration scalars are cast to microseconds first, because item() on a nanosecond
      // scalar gives a plain integer instead of a datetime or timedelta.
      const char kindCode = scalar.attr("dtype").attr("kind").cast<std::string>().at(0);
      if (kindCode == 'M')
        plain = scalar.attr("astype")("datetime64[us]").attr("item")();
      else if (kindCode == 'm')
        plain = scalar.attr("astype")("timedelta64[us]").attr("item")();
      else
        plain = scalar.attr("item")();
      // NaT gives None; a date-time outside datetime's range an integer, which is no date.
      if ((kindCode == 'M' || kindCode == 'm') && PyLong_Check(plain.ptr())) return false;
      // item() can return a numpy scalar again, as it does for longdouble; converting that once
      // more would never end.
      if (PyObject_IsInstance(plain.ptr(), generic) == 1) return false;
      return Convert(plain.ptr(), kind, data);
    }
  }
  if (TypeNamed(value, "NAType")) {
    kind = ValueKind::kEmpty;
    return true;
  }
  return false;
}

void ValueWriter::StoreData(TKCell& cell, ValueKind kind, std::string data, int32_t style) {
  switch (kind) {
    // An empty value becomes a string cell without data, so that the style below still applies.
    case ValueKind::kEmpty:
      cell.SetCellType(KLString);
      data.clear();
      break;
    case ValueKind::kText:
      cell.SetCellType(KLString);
      break;
    case ValueKind::kBoolean:
      cell.SetCellType(KLBoolean);
      break;
    case ValueKind::kDate:
    case ValueKind::kDateTime:
      cell.SetCellType(KLDateTime);
      break;
    case ValueKind::kNumber:
    // Times and durations are plain numbers of days; only the format StyleFor adds makes them show
    // as times.
    case ValueKind::kTime:
    case ValueKind::kDuration:
      cell.SetCellType(KLNumber);
      break;
  }
  cell.SetData(std::move(data));
  cell.SetCellStyle(StyleFor(kind, style));
}

void ValueWriter::Store(PyObject* value, TKCell& cell, int32_t style, int32_t column, int32_t row) {
  ValueKind kind = ValueKind::kEmpty;
  std::string data;
  if (!Convert(value, kind, data)) {
    if (!formats_.textFallback)
      throw py::type_error("cell " + CellName(column, row) + ": cannot write a value of type '" +
                           std::string(Py_TYPE(value)->tp_name) + "'");
    kind = ValueKind::kText;
    data = LiteralText(py::str(value).cast<std::string>());
  }
  StoreData(cell, kind, std::move(data), style);
}

py::object CellValue(const TKCell& cell) {
  ImportDateTime();
  const std::string data = cell.Data();
  switch (cell.CellType()) {
    case KLNumber: {
      if (!IsNumberData(data)) break;
      const double number = TextToFloat(data, 0);
      // Text without a decimal sign or exponent becomes an int while it stays below about 2**53,
      // up to which a double holds each integer exactly: "5" gives 5, "5.0" gives 5.0.
      if (data.find_first_of(".,eE") == std::string::npos && std::abs(number) < 9.007e15)
        return py::int_(static_cast<long long>(number));
      return py::float_(number);
    }
    case KLBoolean:
      if (data.empty()) return py::none();
      return py::bool_(TextToBool(data, false));
    case KLDateTime: {
      int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micro = 0;
      char fraction[16] = {};
      const int read = std::sscanf(data.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%6[0-9]", &year, &month,
                                   &day, &hour, &minute, &second, fraction);
      if (read < 3) break;
      if (read == 3 && data.size() == 10)
        return py::reinterpret_steal<py::object>(PyDate_FromDate(year, month, day));
      // Pads the fraction on the right to microseconds: "25" becomes "2500000", cut to "250000".
      if (read >= 7) micro = std::atoi((std::string(fraction) + "00000").substr(0, 6).c_str());
      PyObject* result = PyDateTime_FromDateAndTime(year, month, day, hour, minute, second, micro);
      if (result == nullptr) throw py::error_already_set();
      return py::reinterpret_steal<py::object>(result);
    }
    default:
      break;
  }
  // Also reached by number cells whose data is no number and date cells with fewer than three
  // fields read: their text is returned.
  if (data.empty()) return py::none();
  return py::str(PlainText(data));
}

}  // namespace kelvane::python
