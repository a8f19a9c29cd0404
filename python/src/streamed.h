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

/// A TKRowSource over an iterable of rows, each a sequence of at most ColumnCount values.
/// Rows are taken from the iterable one at a time (with the GIL, which the save releases
/// otherwise), so the sheet costs the memory of one row. A Python exception met while
/// reading is kept for the caller of the save and the sheet reports a failed source.
class PyRowSource : public TKRowSource {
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

  /// The Python exception met while reading rows, once.
  std::optional<py::error_already_set> TakeError();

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
  std::optional<py::error_already_set> error_;
};

}  // namespace kelvane::python
