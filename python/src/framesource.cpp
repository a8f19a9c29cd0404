// A sheet streamed from a frame's column buffers while it is saved: the frame's cells never
// exist as a model, so the save costs the frame, one row and the writer's own buffers.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "book.h"
#include "columns.h"
#include "streamed.h"
#include "values.h"

namespace kelvane::python {

namespace {

// A cell made ahead of the save (pandas' header and hierarchical index cells).
struct FixedCell {
  // The result of a conversion kept as plain C++ data, so replaying it during the save needs
  // neither the Python value nor the GIL.
  int32_t column;
  TKCellType type;
  std::string data;
  int32_t style;
};

// A column buffer placed at a sheet column from a row on.
struct PlacedColumn {
  // Value i of the buffer belongs to sheet row firstRow + i.
  int32_t column;
  int32_t firstRow;
  std::unique_ptr<ColumnValues> values;
};

// Rows put together on demand from two stores: fixed cells grouped by row, and column buffers with
// their start rows. AddCells and AddColumn fill the stores and enlarge the reported size before
// the source becomes a sheet; FillRow then reads them without changing them, which is why a second
// pass can start at any time.
class FrameRowSource : public PythonRowSource {
 public:
  ~FrameRowSource() override {
    // The held error and the column buffers refer to Python objects, so they are let go inside
    // this body. Members are destroyed after the body ends, when the GIL taken here has been given
    // back.
    py::gil_scoped_acquire gil;
    DropError();
    placed_.clear();
  }

  int32_t ColumnCount() const override { return columnCount_; }
  int32_t RowCount() const override { return rowCount_; }

  void FillRow(int32_t row, std::span<TKCell> cells) override {
    // Looked up with find because operator[] would add an empty entry for each row that has no
    // fixed cells. Fixed cells go in first, so a column buffer covering the same cell is applied
    // after them.
    if (const auto fixed = fixed_.find(row); fixed != fixed_.end()) {
      for (const FixedCell& cell : fixed->second) {
        TKCell& target = cells[static_cast<std::size_t>(cell.column)];
        target.SetCellType(cell.type);
        target.SetData(cell.data);
        target.SetCellStyle(cell.style);
      }
    }
    const auto fill = [&] {
      for (const PlacedColumn& placed : placed_) {
        // A column with firstRow 2 and 3 values gives i = 0, 1, 2 for rows 2 to 4. Row 1 gives -1
        // and row 5 gives 3, and both are skipped.
        const int64_t i = static_cast<int64_t>(row) - placed.firstRow;
        if (i >= 0 && i < placed.values->Count())
          placed.values->Fill(cells[static_cast<std::size_t>(placed.column)], i);
      }
    };
    // A single column that needs Python makes the whole row run under the GIL; a frame of plain
    // buffers is filled without taking it.
    if (needsGil_)
      WithPython(row, fill);
    else
      fill();
  }
  bool Restart() override { return true; }  // the buffers can be read again

  // Converts the cells now, while the GIL is held and the book can still take new styles, and
  // keeps just the results.
  void AddCells(Book& book, const py::iterable& cells, int64_t startRow, int64_t startColumn,
                const py::function& styleOf, ValueFormats formats) {
    int64_t lastRow = -1;
    int64_t lastColumn = -1;
    const std::vector<FormattedCell> collected =
        CollectCells(cells, startRow, startColumn, styleOf, lastRow, lastColumn);
    formats.textFallback = true;
    ValueWriter writer(book, formats);
    for (const FormattedCell& item : collected) {
      const auto c = static_cast<int32_t>(item.column);
      const auto r = static_cast<int32_t>(item.row);
      // A scratch cell lets ValueWriter do the same conversion as for a cell of a sheet; its type,
      // data and style are then copied out.
      TKCell cell;
      writer.Store(item.value.ptr(), cell, item.style, c, r);
      // Cells are appended in input order. If the same position comes twice, FillRow sets both in
      // turn and the later one stays.
      fixed_[r].push_back(FixedCell{c, cell.CellType(), cell.Data(), cell.CellStyle()});
      if (item.mergeRow >= 0)
        merges_.push_back(TRect{c, r, static_cast<int32_t>(item.mergeColumn),
                                static_cast<int32_t>(item.mergeRow)});
    }
    // With no cells both indexes are still -1, and Grow then leaves the size as it was.
    Grow(lastColumn, lastRow);
  }

  void AddColumn(std::unique_ptr<ColumnValues> values, int64_t row, int64_t column) {
    CheckIndex(column, 16'384, "column");
    // An empty column still has its start row checked: row 5 with no values tests 5 + 1 - 1 = 5
    // rather than 4.
    CheckIndex(row + std::max<int64_t>(values->Count(), 1) - 1, 1'048'576, "row");
    // The values are asked for their needs and their count before the push_back below moves them
    // away.
    needsGil_ = needsGil_ || values->NeedsGil();
    Grow(column, row + values->Count() - 1);
    placed_.push_back(
        PlacedColumn{static_cast<int32_t>(column), static_cast<int32_t>(row), std::move(values)});
  }

  const std::vector<TRect>& Merges() const { return merges_; }

 private:
  // Takes the last used indexes and stores counts. The size can grow but not shrink, so columns
  // and cells may be added in any order.
  void Grow(int64_t lastColumn, int64_t lastRow) {
    columnCount_ = std::max(columnCount_, static_cast<int32_t>(lastColumn + 1));
    rowCount_ = std::max(rowCount_, static_cast<int32_t>(lastRow + 1));
  }

  std::map<int32_t, std::vector<FixedCell>> fixed_;
  std::vector<PlacedColumn> placed_;
  std::vector<TRect> merges_;
  bool needsGil_ = false;
  int32_t columnCount_ = 0;
  int32_t rowCount_ = 0;
};

// The source as Python holds it until it becomes a sheet.
struct FrameSource {
  // Shared ownership keeps the book alive for as long as Python holds this source.
  std::shared_ptr<Book> book;
  std::unique_ptr<FrameRowSource> source;

  // The pointer is null once add_frame_sheet has moved the source into the workbook, so later
  // additions raise an error instead of changing a sheet that already exists.
  FrameRowSource& Open() {
    if (!source) throw std::runtime_error("the frame source is already a sheet");
    return *source;
  }
};

ValueFormats Formats(std::string date, std::string dateTime, std::string duration) {
  ValueFormats formats;
  formats.date = std::move(date);
  formats.dateTime = std::move(dateTime);
  formats.duration = std::move(duration);
  return formats;
}

}  // namespace

void BindFrameSource(py::module_& m) {
  py::class_<FrameSource>(m, "FrameSource", "The cells of a frame sheet, read when it is saved.")
      .def(py::init([](std::shared_ptr<Book> book) {
        book->CheckIdle();
        return FrameSource{std::move(book), std::make_unique<FrameRowSource>()};
      }))
      .def(
          "add_cells",
          [](FrameSource& self, const py::iterable& cells, int64_t startRow, int64_t startColumn,
             const py::function& styleOf, std::string dateFormat, std::string dateTimeFormat,
             std::string durationFormat) {
            self.Open().AddCells(*self.book, cells, startRow, startColumn, styleOf,
                                 Formats(std::move(dateFormat), std::move(dateTimeFormat),
                                         std::move(durationFormat)));
          },
          py::arg("cells"), py::arg("startrow"), py::arg("startcol"), py::arg("style_of"),
          py::arg("date_format"), py::arg("datetime_format"), py::arg("duration_format"))
      .def(
          "add_column",
          [](FrameSource& self, int64_t row, int64_t column, const py::array& array,
             const std::string& kind, int32_t style, std::string naRep, std::string infRep,
             std::optional<std::string> floatFormat, std::string dateFormat,
             std::string dateTimeFormat, std::string durationFormat) {
            FrameFormat format;
            format.naRep = std::move(naRep);
            format.infRep = std::move(infRep);
            if (floatFormat) {
              CheckFloatConversion(*floatFormat);
              format.floatFormat = *floatFormat;
            }
            format.formats = Formats(std::move(dateFormat), std::move(dateTimeFormat),
                                     std::move(durationFormat));
            format.formats.textFallback = true;
            // Checked here as well as in AddColumn, because the cast below comes first: column
            // 4'294'967'296 would otherwise be narrowed to 0 and pass.
            CheckIndex(column, 16'384, "column");
            self.Open().AddColumn(
                std::make_unique<ColumnValues>(*self.book, array, kind, style, format,
                                               static_cast<int32_t>(column)),
                row, column);
          },
          py::arg("row"), py::arg("column"), py::arg("array"), py::arg("kind"), py::arg("style"),
          py::arg("na_rep"), py::arg("inf_rep"), py::arg("float_format"), py::arg("date_format"),
          py::arg("datetime_format"), py::arg("duration_format"));

  m.def(
      "add_frame_sheet",
      [](FrameSource& frame, const std::string& name) {
        std::shared_ptr<Book> book = frame.book;
        book->CheckIdle();
        // Moving the pointer out marks the frame source as used, even if a later step throws. A
        // second call finds null and stops at the next line.
        std::unique_ptr<FrameRowSource> source = std::move(frame.source);
        if (!source) throw std::runtime_error("the frame source is already a sheet");
        // Copied, because the source belongs to the new sheet after the Add below and the merges
        // are applied only once that sheet exists.
        const std::vector<TRect> merges = source->Merges();
        TKelvane& workbook = book->Workbook();
        TKSheet* sheet =
            workbook.Sheets().Add(std::make_unique<TKRowSourceSheet>(&workbook, std::move(source)));
        sheet->SetName(name);
        for (const TRect& rect : merges)
          sheet->MergeCells().AddRect(rect);
        return SheetRef{book, sheet};
      },
      py::arg("source"), py::arg("name"));
}

}  // namespace kelvane::python
