// The rows of a streamed sheet, read from a Python iterable while the sheet is written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <kelvane/kelvane.h>
#include <pybind11/pybind11.h>

#include "book.h"
#include "values.h"

namespace kelvane::python {

/// A row source whose rows are read with Python's help: a Python exception met while a
/// row is filled is kept for the caller of the save (RaiseSourceError), and the sheet
/// reports a failed source meanwhile.
class PythonRowSource : public TKRowSource {
 public:
  /// The Python exception met while reading rows, once.
  std::optional<py::error_already_set> TakeError();

 protected:
  /// Runs fill with the GIL held; a Python exception it raises is kept and reported to the
  /// writer as ERowSourceError.
  template <typename Fill>
  void WithPython(int32_t row, Fill fill) {
    {
      py::gil_scoped_acquire gil;
      try {
        fill();
      } catch (py::error_already_set& error) {
        error_ = std::move(error);
      } catch (py::builtin_exception& error) {
        error.set_error();
        error_ = py::error_already_set();
      }
    }
    if (error_) Failed(row);
  }
  [[noreturn]] static void Failed(int32_t row);
  /// Drops the kept exception, with the GIL held.
  void DropError() { error_.reset(); }

 private:
  std::optional<py::error_already_set> error_;
};

/// A TKRowSource over an iterable of rows, each a sequence of at most ColumnCount values.
/// Rows are taken from the iterable one at a time (with the GIL, which the save releases
/// otherwise), so the sheet costs the memory of one row. A Python exception met while
/// reading is kept for the caller of the save and the sheet reports a failed source.
class PyRowSource : public PythonRowSource {
 public:
  /// first is the iterable's first row, already taken from iterator (None when it had none).
  PyRowSource(Book& book, py::object iterable, py::object iterator, py::object first,
              int32_t columns, int32_t rows, int32_t style, std::vector<int32_t> columnStyles);
  ~PyRowSource() override;

  int32_t ColumnCount() const override { return columns_; }
  int32_t RowCount() const override { return rows_; }
  void FillRow(int32_t row, std::span<TKCell> cells) override;
  /// Starts again when the iterable is a collection (iter() gives a new iterator each time).
  bool Restart() override;

 private:
  void Fill(int32_t row, std::span<TKCell> cells);

  Book& book_;
  py::object iterable_;
  py::object iterator_;
  py::object first_;
  int32_t columns_;
  int32_t rows_;
  int32_t style_;
  std::vector<int32_t> columnStyles_;
  ValueWriter writer_;
};

}  // namespace kelvane::python
