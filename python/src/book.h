// The workbook behind kelvane.Workbook and the handle of one of its sheets.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <kelvane/kelvane.h>
#include <pybind11/pybind11.h>

namespace kelvane::python {

namespace py = pybind11;

/// A workbook with the styles made from its own for the number formats of dates, times and
/// durations: a value of such a type in a cell of style s shows through the style "s with
/// that format", made once per pair.
class Book {
 public:
  TKelvane& Workbook() { return workbook_; }
  const TKelvane& Workbook() const { return workbook_; }

  /// The style that is base (an index of the table, or -1 for none) with format as its
  /// number format; base itself when its own format is not "General".
  int32_t StyleWithFormat(int32_t base, const std::string& format);
  /// Appends a copy of style to the table; returns its index.
  int32_t AddStyle(const TKStyle& style);

  /// Saves run without the GIL: while one runs, the book refuses changes (Python threads
  /// may call it meanwhile).
  bool Saving() const { return saving_.load() > 0; }
  /// Raises while a save runs.
  void CheckIdle() const;
  class SaveScope {
   public:
    explicit SaveScope(const Book& book) : book_(book) { ++book_.saving_; }
    ~SaveScope() { --book_.saving_; }
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;

   private:
    const Book& book_;
  };

 private:
  mutable std::atomic<int> saving_{0};
  TKelvane workbook_;
  std::map<std::pair<int32_t, std::string>, int32_t> formatted_;
};

/// A sheet of a Book, which the handle keeps alive (a workbook's sheets are never removed).
struct SheetRef {
  std::shared_ptr<Book> book;
  TKSheet* sheet = nullptr;

  /// The sheet, for a change: raises while the book is being saved.
  TKSheet* Edit() const;
  /// The cell at (column, row) for reading, nullptr outside the grid; raises for a streamed
  /// sheet, whose cells exist only while it is saved.
  const TKCell* Read(int32_t column, int32_t row) const;
  /// Grows the grid to hold (column, row): columns first, so that a grid filled row by row
  /// keeps its rows' cells side by side.
  void Reach(int32_t column, int32_t row) const;
  /// Grows the grid to at least columns x rows.
  void Reserve(int32_t columns, int32_t rows) const;
};

/// "B3" for column 1, row 2.
std::string CellName(int32_t column, int32_t row);
/// Raises ValueError unless 0 <= index < limit, naming what the index is.
void CheckIndex(int64_t index, int64_t limit, const char* what);

void BindBook(py::module_& module);
void BindSave(py::module_& module);
void BindFrame(py::module_& module);
void BindStreamed(py::module_& module);
void BindFrameSource(py::module_& module);
/// Adds insert_image and insert_chart to the SheetRef class BindBook made.
void BindDrawings(py::module_& module);

}  // namespace kelvane::python
