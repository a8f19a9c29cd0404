/*
 * Feeds a sheet from a Python iterable one row at a time while the workbook is saved. The binding
 * at the end fixes the row and column counts first, which may take the first row from the
 * iterator, and hands everything to a PyRowSource owned by the new sheet. During the save FillRow
 * takes the GIL and Fill pulls the next row, so rows have to be asked for in order; Restart begins
 * again when the iterable allows it. A Python exception is kept in the source until TakeError
 * collects it.
 */
#include "streamed.h"

#include <pybind11/stl.h>

#include <string>
#include <utility>

namespace kelvane::python {

namespace {

// Dates show through the date formats the writers choose for a streamed sheet; times and
// durations need a style with their format, made before the save reads the style table.
ValueFormats StreamedFormats() {
  // The duration format keeps its default; the two date formats are emptied.
  ValueFormats formats;
  formats.date.clear();
  formats.dateTime.clear();
  return formats;
}

}  // namespace

PyRowSource::PyRowSource(Book& book, py::object iterable, py::object iterator, py::object first,
                         int32_t columns, int32_t rows, int32_t style,
                         std::vector<int32_t> columnStyles)
    : book_(book),
      iterable_(std::move(iterable)),
      iterator_(std::move(iterator)),
      first_(std::move(first)),
      columns_(columns),
      rows_(rows),
      style_(style),
      columnStyles_(std::move(columnStyles)),
      writer_(book, StreamedFormats()) {
  // Read from the member, as the parameter has been moved from. Column styles {4, 7} with sheet
  // style 0 give the bases 4, 7 and 0, each asked for a time and a duration style.
  std::vector<int32_t> bases = columnStyles_;
  bases.push_back(style_);
  for (int32_t base : bases) {
    writer_.StyleFor(ValueKind::kTime, base);
    writer_.StyleFor(ValueKind::kDuration, base);
  }
}

std::optional<py::error_already_set> PythonRowSource::TakeError() {
  std::optional<py::error_already_set> error = std::move(error_);
  // A moved-from optional still counts as holding a value, so without the reset a second call
  // would return an emptied error.
  error_.reset();
  return error;
}

// Rows count from 0 in the code and from 1 in the message.
void PythonRowSource::Failed(int32_t row) {
  throw ERowSourceError("the rows of a sheet read from Python failed at row " +
                        std::to_string(row + 1));
}

PyRowSource::~PyRowSource() {
  // The references are dropped in the body because the members are destroyed after it, when the
  // GIL is no longer held.
  py::gil_scoped_acquire gil;
  DropError();
  first_ = py::object();
  iterator_ = py::object();
  iterable_ = py::object();
}

void PyRowSource::FillRow(int32_t row, std::span<TKCell> cells) {
  WithPython(row, [&] { Fill(row, cells); });
}

void PyRowSource::Fill(int32_t row, std::span<TKCell> cells) {
  py::object line;
  // The row taken early to count the columns is used up first; after that the iterator supplies
  // the rows.
  if (first_ && !first_.is_none()) {
    line = std::move(first_);
    first_ = py::object();
  } else {
    PyObject* next = PyIter_Next(iterator_.ptr());
    if (next == nullptr) {
      // A null result means either an exception or a normal end. An end here is an error too,
      // because the sheet has promised rows_ rows.
      if (PyErr_Occurred()) throw py::error_already_set();
      throw py::value_error("the rows ended after " + std::to_string(row) + " of the " +
                            std::to_string(rows_) + " the streamed sheet was given");
    }
    line = py::reinterpret_steal<py::object>(next);
  }
  // A list or tuple is used as it is, and any other iterable is copied into a list. The object
  // must outlive the loop below, which reads borrowed pointers from it.
  const py::object items = py::reinterpret_steal<py::object>(
      PySequence_Fast(line.ptr(), "each row of a streamed sheet is a sequence of values"));
  if (!items) throw py::error_already_set();
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(items.ptr());
  if (count > columns_)
    throw py::value_error("row " + std::to_string(row + 1) + " of a streamed sheet has " +
                          std::to_string(count) + " values, the sheet " + std::to_string(columns_) +
                          " columns");
  PyObject** values = PySequence_Fast_ITEMS(items.ptr());
  for (Py_ssize_t c = 0; c < count; ++c) {
    const auto column = static_cast<std::size_t>(c);
    // A column without its own style takes the style of the sheet.
    const int32_t style = column < columnStyles_.size() ? columnStyles_[column] : style_;
    writer_.Store(values[c], cells[column], style, static_cast<int32_t>(c), row);
  }
  // A short row is allowed: with 5 cells and 3 values, cells 3 and 4 get their style and no value.
  for (std::size_t c = static_cast<std::size_t>(count); c < cells.size(); ++c) {
    const int32_t style = c < columnStyles_.size() ? columnStyles_[c] : style_;
    cells[c].SetCellStyle(style);
  }
}

bool PyRowSource::Restart() {
  py::gil_scoped_acquire gil;
  // The held first row and the untouched iterator behind it still make up the full sequence.
  if (first_ && !first_.is_none()) return true;  // nothing taken yet but the first row
  py::object again = py::reinterpret_steal<py::object>(PyObject_GetIter(iterable_.ptr()));
  if (!again) {
    // The answer is false rather than an exception, so the Python error must not stay set.
    PyErr_Clear();
    return false;
  }
  if (again.is(iterable_)) return false;  // an iterator: its rows come only once
  iterator_ = std::move(again);
  // The new iterator delivers the first row itself, so no separate copy may remain.
  first_ = py::object();
  return true;
}

void BindStreamed(py::module_& m) {
  m.def(
      "add_streamed_sheet",
      [](const std::shared_ptr<Book>& book, const std::string& name, py::object iterable,
         std::optional<int64_t> rows, std::optional<int64_t> columns, int32_t style,
         std::vector<int32_t> columnStyles) {
        book->CheckIdle();
        py::object iterator = py::reinterpret_steal<py::object>(PyObject_GetIter(iterable.ptr()));
        if (!iterator) throw py::error_already_set();
        if (!rows) {
          const Py_ssize_t length = PyObject_Length(iterable.ptr());
          if (length < 0) {
            PyErr_Clear();
            throw py::type_error("the rows have no len(): give the number of rows with nrows=");
          }
          rows = length;
        }
        if (*rows < 0 || *rows > 2147483647) throw py::value_error("nrows is outside 0..2^31-1");
        // The first row, taken now, gives the column count when none is given.
        py::object first = py::none();
        if (*rows > 0) {
          PyObject* next = PyIter_Next(iterator.ptr());
          // No row and no error means the iterable is empty. First stays None, and if nrows
          // promised rows, Fill reports the shortage during the save.
          if (next == nullptr && PyErr_Occurred()) throw py::error_already_set();
          if (next != nullptr) first = py::reinterpret_steal<py::object>(next);
        }
        if (!columns) {
          if (first.is_none()) {
            // With no row to measure, the number of column styles gives the width.
            columns = static_cast<int64_t>(columnStyles.size());
          } else {
            const Py_ssize_t length = PyObject_Length(first.ptr());
            if (length < 0) throw py::error_already_set();
            columns = length;
          }
        }
        // Both counts are checked as 64-bit values, before the casts below narrow them.
        if (*columns < 0 || *columns > 16384) throw py::value_error("ncols is outside 0..16384");
        auto source = std::make_unique<PyRowSource>(
            *book, std::move(iterable), std::move(iterator), std::move(first),
            static_cast<int32_t>(*columns), static_cast<int32_t>(*rows), style,
            std::move(columnStyles));
        TKelvane& workbook = book->Workbook();
        TKSheet* sheet =
            workbook.Sheets().Add(std::make_unique<TKRowSourceSheet>(&workbook, std::move(source)));
        sheet->SetName(name);
        return SheetRef{book, sheet};
      },
      py::arg("book"), py::arg("name"), py::arg("rows"), py::arg("nrows"), py::arg("ncols"),
      py::arg("style"), py::arg("column_styles"));
}

}  // namespace kelvane::python
