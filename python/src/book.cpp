/*
 * Exposes a workbook and its sheets to Python through pybind11, as a Book and as SheetRef handles
 * that share ownership of it. Python calls give zero-based positions as row, then column; they are
 * checked as 64-bit numbers against the grid, narrowed to 32 bits and passed on as column, then
 * row. Sheet changes go through SheetRef::Edit, which refuses them while the workbook is being
 * saved, and cell writes first grow the sheet to reach their position. Values are stored by a
 * ValueWriter together with a style index, which comes from the workbook's style table that
 * Book::AddStyle extends.
 */
#include "book.h"

#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "values.h"

namespace kelvane::python {

namespace {

// The grid of the .xlsx format, the smallest of the three: cell positions beyond it are
// refused before a sheet grows.
constexpr int64_t kMaxRows = 1'048'576;
// Both limits are exclusive for zero-based positions: the last accepted row is 1'048'575 and the
// last accepted column 16'383.
constexpr int64_t kMaxColumns = 16'384;

// One edge of a style: line type, weight and colour.
using Edge = std::tuple<int32_t, int32_t, int32_t>;

// The style settings of one add_style call. That binding fills the struct by position, so the
// order of the members must match its brace list; two neighbours of the same type that swapped
// places would still compile. An empty optional means that the style keeps what it already has.
struct StyleFields {
  std::optional<std::string> fontName;
  int32_t fontSize = 0;
  int32_t fontStyle = 0;  // bits of TFontStyle
  std::optional<int32_t> fontColor;
  std::optional<int32_t> bgColor;
  int32_t pattern = KPNone;
  std::optional<int32_t> patternColor;
  // The position in the list is the edge number given to TKBorder::Edge. An empty element leaves
  // its edge alone, the list may be short, and elements past kEdgeCount are ignored.
  std::vector<std::optional<Edge>> edges;  // left, top, right, bottom, diagonals
  int32_t horizontal = KHAutomatic;
  int32_t vertical = KVAutomatic;
  bool wrap = false;
  int32_t indent = 0;
  int32_t rotate = 0;
  bool shrink = false;
  bool verticalText = false;
  std::string numberFormat = "General";
  bool protect = true;
  bool hideFormula = false;
};

// Lays the fields over a style that already has its base values. Optional fields and a font size
// of 0 or less leave the base value in place; the other fields overwrite it, even when they hold
// their defaults.
void FillStyle(TKStyle& style, const StyleFields& fields) {
  TFont& font = style.Font();
  if (fields.fontName) font.SetName(*fields.fontName);
  if (fields.fontSize > 0) font.SetSize(fields.fontSize);
  TFontStyles fontStyle;
  // Each enumerator is used as a bit number, so a mask of (1 << fsBold) | (1 << fsUnderline)
  // includes just those two. The set starts empty and is assigned whole, so a mask of 0 clears the
  // styles the base font had.
  for (TFontStyle s : {fsBold, fsItalic, fsStrikeOut, fsUnderline})
    if ((fields.fontStyle >> s) & 1) fontStyle.Include(s);
  font.SetStyle(fontStyle);
  if (fields.fontColor) font.SetColor(*fields.fontColor);
  if (fields.bgColor) style.SetBGColor(*fields.bgColor);
  style.SetCellPattern(static_cast<TKCellPattern>(fields.pattern));
  if (fields.patternColor) style.SetPatternColor(*fields.patternColor);
  for (std::size_t i = 0; i < fields.edges.size() && i < TKBorder::kEdgeCount; ++i) {
    if (!fields.edges[i]) continue;
    TKBorderStyle* edge = style.Border().Edge(static_cast<int32_t>(i));
    edge->SetLineStyle(static_cast<TKBorderType>(std::get<0>(*fields.edges[i])));
    edge->SetWeight(static_cast<uint8_t>(std::get<1>(*fields.edges[i])));
    edge->SetColor(std::get<2>(*fields.edges[i]));
  }
  TKAlignment& alignment = style.Alignment();
  alignment.SetHorizontal(static_cast<TKHorizontalAlignment>(fields.horizontal));
  alignment.SetVertical(static_cast<TKVerticalAlignment>(fields.vertical));
  alignment.SetWrapText(fields.wrap);
  alignment.SetIndent(fields.indent);
  alignment.SetRotate(fields.rotate);
  alignment.SetShrinkToFit(fields.shrink);
  alignment.SetVerticalText(fields.verticalText);
  style.SetNumberFormat(fields.numberFormat);
  style.SetProtect(fields.protect);
  style.SetHideFormula(fields.hideFormula);
}

// Gives the cell for writing, growing the sheet if it is too small. The checks come before the
// casts because a large number could otherwise wrap into the grid: 4'294'967'296 would turn into
// row 0. Reach also refuses the call during a save, so callers need no check of their own.
TKCell& CellAt(const SheetRef& ref, int64_t row, int64_t column) {
  CheckIndex(row, kMaxRows, "row");
  CheckIndex(column, kMaxColumns, "column");
  ref.Reach(static_cast<int32_t>(column), static_cast<int32_t>(row));
  return *ref.sheet->Cell(static_cast<int32_t>(column), static_cast<int32_t>(row));
}

// Stores one value with its style. The writer is made for this single cell; WriteLine does the
// same work with one writer for the whole line.
void WriteValue(SheetRef& ref, int64_t row, int64_t column, py::handle value, int32_t style) {
  TKCell& cell = CellAt(ref, row, column);
  ValueWriter writer(*ref.book, ValueFormats{});
  writer.Store(value.ptr(), cell, style, static_cast<int32_t>(column), static_cast<int32_t>(row));
}

// Writes values along a row (across) or down a column, one cell each.
void WriteLine(SheetRef& ref, int64_t row, int64_t column, py::iterable values, int32_t style,
               bool across) {
  // PySequence_Fast returns a list or tuple as it is and collects any other iterable into a new
  // list, so a generator is used up before a position is checked. The result is a new reference,
  // which items takes over; null means that a Python error is already set.
  const py::sequence items = py::reinterpret_steal<py::sequence>(
      PySequence_Fast(values.ptr(), "write_row and write_column take an iterable of values"));
  if (!items) throw py::error_already_set();
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(items.ptr());
  // An empty iterable ends here, before the position checks, so it neither fails nor grows the
  // sheet.
  if (count == 0) return;
  // The last position is inclusive: 3 values down from row 5 end at row 5 + 3 - 1 = 7. The sum is
  // made in 64 bits, before narrowing.
  const int64_t lastRow = across ? row : row + count - 1;
  const int64_t lastColumn = across ? column + count - 1 : column;
  // Both ends need checking. From row -1, 3 values would end at row 1, which passes as a last row
  // though the first is outside. With all checks done before the loop, a line that does not fit
  // writes none of its cells.
  CheckIndex(row, kMaxRows, "row");
  CheckIndex(column, kMaxColumns, "column");
  CheckIndex(lastRow, kMaxRows, "last row");
  CheckIndex(lastColumn, kMaxColumns, "last column");
  // One step to the far end makes room for the whole line, so the loop does not resize the sheet
  // cell by cell.
  ref.Reach(static_cast<int32_t>(lastColumn), static_cast<int32_t>(lastRow));
  ValueWriter writer(*ref.book, ValueFormats{});
  PyObject** item = PySequence_Fast_ITEMS(items.ptr());
  for (Py_ssize_t i = 0; i < count; ++i) {
    const auto c = static_cast<int32_t>(across ? column + i : column);
    const auto r = static_cast<int32_t>(across ? row : row + i);
    // Edit() is asked again for each cell, so if a save has begun in the meantime the line stops
    // with an error, and the cells before it stay written.
    writer.Store(item[i], *ref.Edit()->Cell(c, r), style, c, r);
  }
}

// Stores a formula together with the value given for it. The value takes the same way as in
// WriteValue, style included, and the formula is then set on the same cell.
void WriteFormula(SheetRef& ref, int64_t row, int64_t column, std::string formula, py::handle value,
                  int32_t style) {
  if (formula.empty()) throw py::value_error("a formula must not be empty");
  // The leading sign is optional for the caller: "SUM(A1:A2)" becomes "=SUM(A1:A2)", while "=A1"
  // stays as it is. Reading front() relies on the empty string having been refused above.
  if (formula.front() != '=') formula.insert(formula.begin(), '=');
  TKCell& cell = CellAt(ref, row, column);
  ValueWriter writer(*ref.book, ValueFormats{});
  writer.Store(value.ptr(), cell, style, static_cast<int32_t>(column), static_cast<int32_t>(row));
  cell.SetFormula(std::move(formula));
}

// Merges the cells between two opposite corners, both inclusive and given in either order.
// Positions outside the grid are refused before the sheet is touched; unlike a cell write, this
// does not call Reach to grow the sheet.
void Merge(SheetRef& ref, int64_t firstRow, int64_t firstColumn, int64_t lastRow,
           int64_t lastColumn) {
  for (const auto& [index, limit, what] : {std::tuple{firstRow, kMaxRows, "first row"},
                                           {lastRow, kMaxRows, "last row"},
                                           {firstColumn, kMaxColumns, "first column"},
                                           {lastColumn, kMaxColumns, "last column"}})
    CheckIndex(index, limit, what);
  // Sorts the corners: rows 5 to 2 and columns 3 to 7 give Left 3, Top 2, Right 7, Bottom 5.
  const TRect rect{static_cast<int32_t>(std::min(firstColumn, lastColumn)),
                   static_cast<int32_t>(std::min(firstRow, lastRow)),
                   static_cast<int32_t>(std::max(firstColumn, lastColumn)),
                   static_cast<int32_t>(std::max(firstRow, lastRow))};
  const std::string range = CellName(rect.Left, rect.Top) + ":" + CellName(rect.Right, rect.Bottom);
  // AddRect reports its outcome as a number, with 0 for success. The other results become a Python
  // ValueError that names the range in sorted form, whatever order the caller used.
  switch (ref.Edit()->MergeCells().AddRect(rect)) {
    case 0:
      return;
    case 2:
      throw py::value_error("merged range " + range + " shares a cell with another merged range");
    case 3:
      throw py::value_error("merged range " + range + " is a single cell");
    default:
      throw py::value_error("merged range " + range + " is not valid");
  }
}

// Turns the colour that stands for "not set" into an empty optional, which Python sees as None. A
// colour set explicitly to that same value therefore also reads back as None.
std::optional<int32_t> OptionalColor(TGraphicsColor color, TGraphicsColor none) {
  if (color == none) return std::nullopt;
  return color;
}

}  // namespace

// Makes a cell's name for messages. Rows count from 0 here and from 1 in the name, so row 0 ends
// in "1"; the row is widened first so that adding 1 cannot overflow.
std::string CellName(int32_t column, int32_t row) {
  return ColumnLetters(column, true) + std::to_string(static_cast<int64_t>(row) + 1);
}

// The limit itself is refused: column 16384 with a limit of 16384 gives "column 16384 is outside
// 0..16383". Python receives the exception as a ValueError.
void CheckIndex(int64_t index, int64_t limit, const char* what) {
  if (index < 0 || index >= limit)
    throw py::value_error(std::string(what) + " " + std::to_string(index) + " is outside 0.." +
                          std::to_string(limit - 1));
}

// Finds a style like base but with the given number format. A base that already has a format other
// than "General" is returned unchanged, so an explicit choice wins. Otherwise a copy is added once
// and remembered: if base 3 first yields style 12 for a format, later calls with the same pair
// return 12 and the style table does not grow.
int32_t Book::StyleWithFormat(int32_t base, const std::string& format) {
  TKStyles& styles = workbook_.Styles();
  const bool known = IsStyleIndex(styles, base);
  const TKStyle& baseStyle = known ? styles.Items(base) : styles.DefaultStyle();
  if (baseStyle.NumberFormat() != "General") return base;
  // Unknown bases all take the default style, so they share the key -1 and with it one copy per
  // format.
  const auto key = std::make_pair(known ? base : -1, format);
  if (const auto found = formatted_.find(key); found != formatted_.end()) return found->second;
  const int32_t index = AddStyle(baseStyle);
  styles.Items(index).SetNumberFormat(format);
  formatted_.emplace(key, index);
  return index;
}

// Throws while a save is running, which Python sees as a RuntimeError. Call it before changing
// anything, so that a refused call leaves the workbook as it was.
void Book::CheckIdle() const {
  if (Saving()) throw std::runtime_error("the workbook cannot change while it is being saved");
}

// Appends a copy of the style and returns its index, which is the old count: with 5 styles the new
// one gets index 5. Equal styles are not looked for, so each call adds an entry.
int32_t Book::AddStyle(const TKStyle& style) {
  CheckIdle();
  TKStyles& styles = workbook_.Styles();
  const int32_t index = styles.Count();
  styles.SetCount(index + 1);
  styles.Items(index).Assign(&style);
  return index;
}

// The way to a sheet for changing it. Code that writes should take the pointer from here rather
// than from the sheet member, which skips the check for a running save.
TKSheet* SheetRef::Edit() const {
  book->CheckIdle();
  return sheet;
}

// Looks a cell up without changing the sheet. as_const selects the const overload of Cell, and the
// result may be null, which callers must handle. No save check is needed for reading, but streamed
// sheets are refused with a TypeError.
const TKCell* SheetRef::Read(int32_t column, int32_t row) const {
  if (sheet->StreamsRows())
    throw py::type_error(
        "the cells of a streamed sheet are made while it is saved: they cannot be read");
  return std::as_const(*sheet).Cell(column, row);
}

// Turns a position into a size: column 4 and row 9 need 5 columns and 10 rows. Callers have
// checked the position against the grid, so adding 1 cannot overflow.
void SheetRef::Reach(int32_t column, int32_t row) const {
  Reserve(column + 1, row + 1);
}

// Takes counts, not positions. Each dimension only grows, so a smaller request never cuts off
// existing rows or columns.
void SheetRef::Reserve(int32_t columns, int32_t rows) const {
  TKSheet* edited = Edit();
  if (edited->ColumnCount() < columns) edited->SetColumnCount(columns);
  if (edited->RowCount() < rows) edited->SetRowCount(rows);
}

// Registers both classes with the module. Book is held by shared_ptr because each SheetRef stores
// one too: a sheet handle keeps its workbook alive even after Python has dropped the Book object.
void BindBook(py::module_& m) {
  py::class_<Book, std::shared_ptr<Book>>(m, "Book", "The C++ workbook behind kelvane.Workbook.")
      .def(py::init<>())
      .def("add_sheet",
           [](const std::shared_ptr<Book>& book, const std::string& name) {
             book->CheckIdle();
             TKSheets& sheets = book->Workbook().Sheets();
             // The new sheet is the last one after the count has gone up, so with 2 sheets before,
             // it is found at index 2.
             sheets.SetCount(sheets.Count() + 1);
             TKSheet* sheet = sheets.Sheet(sheets.Count() - 1);
             sheet->SetName(name);
             return SheetRef{book, sheet};
           })
      .def_property_readonly("sheet_count",
                             [](const Book& book) { return book.Workbook().Sheets().Count(); })
      .def("sheet",
           [](const std::shared_ptr<Book>& book, int32_t index) {
             TKSheet* sheet = book->Workbook().Sheets().Sheet(index);
             if (sheet == nullptr) throw py::index_error("no sheet " + std::to_string(index));
             return SheetRef{book, sheet};
           })
      .def(
          "add_style",
          [](Book& book, std::optional<std::string> fontName, int32_t fontSize, int32_t fontStyle,
             std::optional<int32_t> fontColor, std::optional<int32_t> bgColor, int32_t pattern,
             std::optional<int32_t> patternColor, std::vector<std::optional<Edge>> edges,
             int32_t horizontal, int32_t vertical, bool wrap, int32_t indent, int32_t rotate,
             bool shrink, bool verticalText, std::string numberFormat, bool protect,
             bool hideFormula) {
            // The values are matched to StyleFields by position alone; a new member has to be
            // added at the same place in both.
            StyleFields fields{std::move(fontName),
                               fontSize,
                               fontStyle,
                               fontColor,
                               bgColor,
                               pattern,
                               patternColor,
                               std::move(edges),
                               horizontal,
                               vertical,
                               wrap,
                               indent,
                               rotate,
                               shrink,
                               verticalText,
                               std::move(numberFormat),
                               protect,
                               hideFormula};
            // The default style is copied first so that fields left out keep its values. The style
            // is completed as a local object and only then added, so an error while filling it
            // leaves the style table unchanged.
            TKStyle style;
            style.Assign(&book.Workbook().Styles().DefaultStyle());
            FillStyle(style, fields);
            return book.AddStyle(style);
          },
          py::arg("font_name"), py::arg("font_size"), py::arg("font_style"), py::arg("font_color"),
          py::arg("bg_color"), py::arg("pattern"), py::arg("pattern_color"), py::arg("edges"),
          py::arg("horizontal"), py::arg("vertical"), py::arg("wrap"), py::arg("indent"),
          py::arg("rotate"), py::arg("shrink"), py::arg("vertical_text"), py::arg("number_format"),
          py::arg("protect"), py::arg("hide_formula"))
      .def(
          "define_name",
          [](Book& book, const std::string& name, std::string formula, int32_t scope, bool hidden) {
            book.CheckIdle();
            // As in WriteFormula the equals sign may be left out, but here an empty formula is
            // allowed and passed on as it is.
            if (!formula.empty() && formula.front() != '=') formula.insert(formula.begin(), '=');
            book.Workbook().DefinedNames().Add(name, formula, scope, hidden);
          },
          py::arg("name"), py::arg("formula"), py::arg("scope"), py::arg("hidden"))
      .def("style_number_format",
           [](const Book& book, int32_t index) {
             return book.Workbook().Styles().Items(index).NumberFormat();
           })
      .def("style_with_format", &Book::StyleWithFormat)
      .def_property_readonly("style_count",
                             [](const Book& book) { return book.Workbook().Styles().Count(); })
#define KELVANE_TEXT_PROPERTY(name, Getter)                                                 \
  def_property(                                                                             \
      name, [](const Book& book) { return book.Workbook().DocumentProperties().Getter(); }, \
      [](Book& book, std::string value) {                                                   \
        book.Workbook().DocumentProperties().Set##Getter(std::move(value));                 \
      })
      .KELVANE_TEXT_PROPERTY("author", Author)
      .KELVANE_TEXT_PROPERTY("last_author", LastAuthor)
      .KELVANE_TEXT_PROPERTY("company", Company)
      .KELVANE_TEXT_PROPERTY("version", Version)
#undef KELVANE_TEXT_PROPERTY
      .def_property(
          "created",
          [](const Book& book) { return book.Workbook().DocumentProperties().Created(); },
          [](Book& book, double value) {
            book.CheckIdle();
            book.Workbook().DocumentProperties().SetCreated(value);
          });

  // A SheetRef is a handle, not the sheet: asking a Book twice for the same index gives two
  // handles to one sheet. The plain getters read ref.sheet directly and so also work during a
  // save, while the setters go through Edit().
  py::class_<SheetRef>(m, "SheetRef", "A sheet of a Book.")
      .def_property(
          "name", [](const SheetRef& ref) { return ref.sheet->Name(); },
          [](SheetRef& ref, std::string name) { ref.Edit()->SetName(std::move(name)); })
      .def_property_readonly("row_count", [](const SheetRef& ref) { return ref.sheet->RowCount(); })
      .def_property_readonly("column_count",
                             [](const SheetRef& ref) { return ref.sheet->ColumnCount(); })
      .def_property_readonly("streamed",
                             [](const SheetRef& ref) { return ref.sheet->StreamsRows(); })
      .def_property(
          "tab_color",
          [](const SheetRef& ref) { return OptionalColor(ref.sheet->TabColor(), clWindow); },
          [](SheetRef& ref, std::optional<int32_t> color) {
            // None is stored as clWindow, the same value that the getter turns back into None.
            ref.Edit()->SetTabColor(color.value_or(clWindow));
          })
      .def_property(
          "protected", [](const SheetRef& ref) { return ref.sheet->Protected(); },
          [](SheetRef& ref, bool value) { ref.Edit()->SetProtected(value); })
      .def_property(
          "right_to_left", [](const SheetRef& ref) { return ref.sheet->RightToLeft(); },
          [](SheetRef& ref, bool value) { ref.Edit()->SetRightToLeft(value); })
      .def_property(
          "selected", [](const SheetRef& ref) { return ref.sheet->Selected(); },
          [](SheetRef& ref, bool value) { ref.Edit()->SetSelected(value); })
      .def_property(
          "default_column_width",
          [](const SheetRef& ref) { return ref.sheet->DefaultColumnWidth(); },
          [](SheetRef& ref, double value) { ref.Edit()->SetDefaultColumnWidth(value); })
      .def_property(
          "default_row_height", [](const SheetRef& ref) { return ref.sheet->DefaultRowHeight(); },
          [](SheetRef& ref, double value) { ref.Edit()->SetDefaultRowHeight(value); })
      .def("reserve",
           [](SheetRef& ref, int64_t columns, int64_t rows) {
             // The arguments are counts, so the position checked is one less: 16'384 columns pass
             // as column 16'383. A count of 0 or less in either argument makes the whole call do
             // nothing, even if the other is positive.
             if (columns <= 0 || rows <= 0) return;
             CheckIndex(columns - 1, kMaxColumns, "column");
             CheckIndex(rows - 1, kMaxRows, "row");
             ref.Reserve(static_cast<int32_t>(columns), static_cast<int32_t>(rows));
           })
      .def("write", &WriteValue)
      .def("write_line", &WriteLine)
      .def("write_formula", &WriteFormula)
      .def("value",
           [](const SheetRef& ref, int32_t row, int32_t column) -> py::object {
             // Python gives the row first and Read takes the column first, so the arguments change
             // places here. A missing cell reads as None.
             const TKCell* cell = ref.Read(column, row);
             return cell == nullptr ? py::none() : CellValue(*cell);
           })
      .def("formula",
           [](const SheetRef& ref, int32_t row, int32_t column) -> py::object {
             const TKCell* cell = ref.Read(column, row);
             // A missing cell and a cell without a formula both give None, so Python never
             // receives an empty string.
             if (cell == nullptr || cell->Formula().empty()) return py::none();
             return py::str(cell->Formula());
           })
      .def("style",
           [](const SheetRef& ref, int32_t row, int32_t column) {
             const TKCell* cell = ref.Read(column, row);
             // A missing cell has no style of its own, which is reported as -1.
             return cell == nullptr ? -1 : cell->CellStyle();
           })
      .def("merge", &Merge)
      .def("freeze_panes",
           [](SheetRef& ref, int64_t row, int64_t column) {
             // CheckIndex refuses its limit, so 1 is added to make kMaxPaneRow and kMaxPaneColumn
             // themselves valid.
             CheckIndex(row, kMaxPaneRow + 1, "row");
             CheckIndex(column, kMaxPaneColumn + 1, "column");
             ref.Edit()->SheetOptions().SetFreezePanes(static_cast<int32_t>(column),
                                                       static_cast<int32_t>(row));
           })
      .def_property_readonly("frozen",
                             [](const SheetRef& ref) {
                               const TKSheetOptions& options = ref.sheet->SheetOptions();
                               // The pair is row, then column, the same order that freeze_panes
                               // takes.
                               return std::make_tuple(options.FreezeRow(), options.FreezeColumn());
                             })
      .def_property_readonly("merged_ranges",
                             [](const SheetRef& ref) {
                               std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> ranges;
                               const TKMergeCells& merged = ref.sheet->MergeCells();
                               for (int32_t i = 0; i < merged.Count(); ++i) {
                                 const TRect r = merged.Items(i);
                                 // The order is first row, first column, last row, last column, as
                                 // merge takes them, so a returned tuple can serve as its
                                 // arguments.
                                 ranges.emplace_back(r.Top, r.Left, r.Bottom, r.Right);
                               }
                               return ranges;
                             })
      .def("set_comment",
           [](SheetRef& ref, int64_t row, int64_t column, std::string text, std::string author,
              bool visible) {
             // CellAt grows the sheet when needed, so a comment can be put on a position that
             // nothing has been written to.
             TKCell& cell = CellAt(ref, row, column);
             cell.SetComment(std::move(text));
             cell.SetCommentAuthor(std::move(author));
             cell.SetShowComment(true);
             // The visible argument decides only whether the comment is shown all the time;
             // SetShowComment is set to true either way.
             cell.SetAlwaysShowComment(visible);
           })
      .def("set_link",
           [](SheetRef& ref, int64_t row, int64_t column, std::string url, std::string tip) {
             TKCell& cell = CellAt(ref, row, column);
             cell.SetHRef(std::move(url));
             cell.SetHRefScreenTip(std::move(tip));
           })
      .def("set_column",
           [](SheetRef& ref, int64_t column, std::optional<double> width,
              std::optional<bool> hidden, std::optional<int32_t> style) {
             CheckIndex(column, kMaxColumns, "column");
             // Written as a negated condition so that NaN and infinities are refused along with
             // negative numbers. It runs before the sheet grows, so a bad width changes nothing.
             if (width && !(std::isfinite(*width) && *width >= 0))
               throw py::value_error("a column width is a finite number of points >= 0");
             const auto c = static_cast<int32_t>(column);
             // Column c exists only once the count is at least c + 1, so the sheet is widened
             // before its options are fetched.
             if (ref.Edit()->ColumnCount() <= c) ref.Edit()->SetColumnCount(c + 1);
             TKColOptions* options = ref.Edit()->Columns(c);
             if (width) {
               options->SetWidth(*width);
               // A given width also switches automatic fitting off for the column. Without a width
               // both settings stay as they were, as do hidden and style when they are None.
               options->SetAutoFit(false);
             }
             if (hidden) options->SetHidden(*hidden);
             if (style) options->SetStyleID(*style);
           })
      .def("column_width",
           [](const SheetRef& ref, int32_t column) { return ref.sheet->ColumnWidths(column); })
      .def("set_row",
           [](SheetRef& ref, int64_t row, std::optional<double> height, std::optional<bool> hidden,
              std::optional<int32_t> style, std::optional<bool> pageBreak) {
             CheckIndex(row, kMaxRows, "row");
             if (height && !(std::isfinite(*height) && *height >= 0))
               throw py::value_error("a row height is a finite number of points >= 0");
             const auto r = static_cast<int32_t>(row);
             // A streamed sheet is not grown here, since its rows are made during the save; its
             // options are asked for with the row count as it is.
             if (!ref.Edit()->StreamsRows() && ref.Edit()->RowCount() <= r)
               ref.Edit()->SetRowCount(r + 1);
             TKRowOptions* options = ref.Edit()->Rows(r);
             // Rows may have no options to offer for this position, so the null result must be
             // caught before the setters below use it.
             if (options == nullptr) throw py::value_error("no row " + std::to_string(row));
             if (height) {
               options->SetHeight(*height);
               options->SetAutoFit(false);
             }
             if (hidden) options->SetHidden(*hidden);
             if (style) options->SetStyleID(*style);
             if (pageBreak) options->SetPageBreak(*pageBreak);
           })
      .def("row_height",
           [](const SheetRef& ref, int32_t row) { return ref.sheet->RowHeights(row); })
      .def("column_hidden",
           [](const SheetRef& ref, int32_t column) {
             const TKColOptions* options = std::as_const(*ref.sheet).Columns(column);
             // A column without options counts as visible; the const lookup is used because this
             // only asks a question. row_hidden works the same way.
             return options != nullptr && options->Hidden();
           })
      .def("row_hidden",
           [](const SheetRef& ref, int32_t row) {
             const TKRowOptions* options = std::as_const(*ref.sheet).Rows(row);
             return options != nullptr && options->Hidden();
           })
#define KELVANE_PAGE_OPTION(name, Type, Getter)                                     \
  def_property(                                                                     \
      name, [](const SheetRef& ref) { return ref.sheet->SheetOptions().Getter(); }, \
      [](SheetRef& ref, Type value) { ref.Edit()->SheetOptions().Set##Getter(std::move(value)); })
      .KELVANE_PAGE_OPTION("active_column", uint16_t, ActiveCol)
      .KELVANE_PAGE_OPTION("active_row", uint16_t, ActiveRow)
      .KELVANE_PAGE_OPTION("margin_left", uint16_t, MarginLeft)
      .KELVANE_PAGE_OPTION("margin_right", uint16_t, MarginRight)
      .KELVANE_PAGE_OPTION("margin_top", uint16_t, MarginTop)
      .KELVANE_PAGE_OPTION("margin_bottom", uint16_t, MarginBottom)
      .KELVANE_PAGE_OPTION("header_margin", uint16_t, HeaderMargin)
      .KELVANE_PAGE_OPTION("footer_margin", uint16_t, FooterMargin)
      .KELVANE_PAGE_OPTION("portrait", bool, PortraitOrientation)
      .KELVANE_PAGE_OPTION("center_horizontally", bool, CenterHorizontal)
      .KELVANE_PAGE_OPTION("center_vertically", bool, CenterVertical)
      .KELVANE_PAGE_OPTION("first_page_number", int32_t, StartPageNumber)
      .KELVANE_PAGE_OPTION("header", std::string, HeaderData)
      .KELVANE_PAGE_OPTION("footer", std::string, FooterData)
      .KELVANE_PAGE_OPTION("paper_size", uint8_t, PaperSize)
      .KELVANE_PAGE_OPTION("zoom", uint16_t, Zoom)
      .KELVANE_PAGE_OPTION("show_grid_lines", bool, ShowGridLines)
      .KELVANE_PAGE_OPTION("show_headings", bool, ShowHeadings)
      .KELVANE_PAGE_OPTION("show_formulas", bool, ShowFormulas)
      .KELVANE_PAGE_OPTION("print_scale", uint16_t, PrintScale)
      .KELVANE_PAGE_OPTION("print_grid_lines", bool, PrintGridLines)
      .KELVANE_PAGE_OPTION("print_headings", bool, PrintHeadings)
#undef KELVANE_PAGE_OPTION
      .def("fit_to_pages",
           [](SheetRef& ref, uint16_t wide, uint16_t tall) {
             ref.Edit()->SheetOptions().SetFitToPages(wide, tall);
           })
      .def("split_panes",
           [](SheetRef& ref, double x, double y) {
             // NaN fails every comparison and isfinite as well, so the negated form refuses it
             // together with infinities and negative positions.
             if (!(std::isfinite(x) && std::isfinite(y) && x >= 0 && y >= 0))
               throw py::value_error("split positions are finite numbers of points >= 0");
             ref.Edit()->SheetOptions().SetSplitPanes(x, y);
           })
      .def("print_area",
           [](SheetRef& ref, int64_t firstRow, int64_t firstColumn, int64_t lastRow,
              int64_t lastColumn) {
             for (const auto& [index, limit, what] : {std::tuple{firstRow, kMaxRows, "first row"},
                                                      {lastRow, kMaxRows, "last row"},
                                                      {firstColumn, kMaxColumns, "first column"},
                                                      {lastColumn, kMaxColumns, "last column"}})
               CheckIndex(index, limit, what);
             // As with merge, the two corners may come in any order and both belong to the area:
             // rows 9 to 0 give Top 0 and Bottom 9.
             ref.Edit()->SheetOptions().SetPrintArea(
                 TRect{static_cast<int32_t>(std::min(firstColumn, lastColumn)),
                       static_cast<int32_t>(std::min(firstRow, lastRow)),
                       static_cast<int32_t>(std::max(firstColumn, lastColumn)),
                       static_cast<int32_t>(std::max(firstRow, lastRow))});
           })
      .def("print_titles",
           [](SheetRef& ref, std::optional<std::pair<int64_t, int64_t>> rows,
              std::optional<std::pair<int64_t, int64_t>> columns) {
             TKSheetOptions& options = ref.Edit()->SheetOptions();
             // Rows and columns are independent: None for one leaves its current titles in place,
             // so a call can set either alone.
             if (rows) {
               CheckIndex(rows->first, kMaxRows, "first title row");
               CheckIndex(rows->second, kMaxRows, "last title row");
               options.SetPrintTitleRows(static_cast<int32_t>(rows->first),
                                         static_cast<int32_t>(rows->second));
             }
             if (columns) {
               CheckIndex(columns->first, kMaxColumns, "first title column");
               CheckIndex(columns->second, kMaxColumns, "last title column");
               options.SetPrintTitleColumns(static_cast<int32_t>(columns->first),
                                            static_cast<int32_t>(columns->second));
             }
           })
      .def_property(
          "visibility",
          [](const SheetRef& ref) { return static_cast<int>(ref.sheet->Visibility()); },
          [](SheetRef& ref, int value) {
            // Visibility crosses to Python as the enumerator's number, in the same form the getter
            // returns.
            ref.Edit()->SetVisibility(static_cast<TKSheetVisibility>(value));
          });
}

}  // namespace kelvane::python
