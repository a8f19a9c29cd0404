// One Worksheet element: the table of columns, rows and cells, the worksheet options and
// the page breaks. Elements that carry nothing are left out; the next one written gives
// its position with ss:Index.
#include <array>
#include <climits>

#include "kelvane/formula/formula.h"
#include "kelvane/model/detail/rowcells.h"
#include "kelvane/save/detail/sheetfeatures.h"
#include "kelvane/save/mergescanner.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/spreadsheetml/detail/datestyles.h"
#include "kelvane/spreadsheetml/detail/features.h"
#include "kelvane/spreadsheetml/detail/namedrange.h"
#include "kelvane/spreadsheetml/detail/xmlnames.h"
#include "kelvane/spreadsheetml/spreadsheetml.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xml/detail/elements.h"
#include "kelvane/xml/markup.h"

namespace kelvane {

namespace {

using detail::kBlock;
using detail::kOnNewLine;
using detail::kVerbatim;
using detail::TKElementWriter;

// Names used for every row and cell, made once instead of per call.
const std::string kRow = "Row";
const std::string kCell = "Cell";
const std::string kData = "ss:Data";
const std::string kComment = "Comment";
const std::string kIndex = "ss:Index";
const std::string kHeight = "ss:Height";
const std::string kStyleID = "ss:StyleID";
const std::string kAutoFitHeight = "ss:AutoFitHeight";
const std::string kHidden = "ss:Hidden";
const std::string kMergeAcross = "ss:MergeAcross";
const std::string kMergeDown = "ss:MergeDown";
const std::string kFormula = "ss:Formula";
const std::string kHRef = "ss:HRef";
const std::string kHRefScreenTip = "x:HRefScreenTip";
const std::string kType = "ss:Type";
const std::string kAuthor = "ss:Author";
const std::string kShowAlways = "ss:ShowAlways";
const std::string kXmlns = "xmlns";
const std::string kOne = "1";
const std::string kZero = "0";

// The 56 colours of the default palette, as 0xRRGGBB, at palette indexes 8 to 63: what
// TabColorIndex counts in.
constexpr std::array<uint32_t, 56> kPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
// Position 0 in kPalette is palette index 8, so a match at position 55, the last one, is returned
// as 63.
constexpr int32_t kFirstPaletteIndex = 8;

// The index of the palette colour nearest to color (the first of equally near ones).
int32_t PaletteIndex(TGraphicsColor color) {
  // The resolved colour holds red in its low byte while kPalette holds red in its high byte, so
  // the two are unpacked in opposite orders. A resolved 0x0000FF gives red 255, which matches
  // 0xFF0000 at position 2 and returns 10.
  const auto bgr = static_cast<uint32_t>(ResolveColor(color));
  const int32_t red = bgr & 0xFF, green = (bgr >> 8) & 0xFF, blue = (bgr >> 16) & 0xFF;
  int32_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    const int32_t dr = static_cast<int32_t>(kPalette[i] >> 16) - red;
    const int32_t dg = static_cast<int32_t>((kPalette[i] >> 8) & 0xFF) - green;
    const int32_t db = static_cast<int32_t>(kPalette[i] & 0xFF) - blue;
    const int64_t distance = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
    // The strict comparison keeps the earliest of equal entries. Yellow stands at positions 5 and
    // 26 of the table, and position 5 wins, giving index 13.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int32_t>(i);
    }
  }
  return kFirstPaletteIndex + best;
}

constexpr double kMMPerInch = 25.4;
constexpr double kDefaultColumnWidth = 48;
constexpr double kDefaultRowHeight = 12.75;
// Millimetres, like the margins it is compared with. A header or footer at this margin is written
// without x:Margin.
constexpr uint16_t kDefaultHeaderMargin = 13;

// Writes one sheet as a Worksheet element, in a single pass started by Write. Rows, cells, names
// and page breaks are opened lazily: flags record what has been opened or skipped, so that empty
// containers are avoided and ss:Index appears after a gap. Strings and attribute lists are members
// reused from cell to cell, so each step has to finish with them before the next one refills them.
class WorksheetWriter {
 public:
  // The sheet pointer is dereferenced here, so sheetIndex must name an existing sheet;
  // WriteSpreadsheetMLWorksheet tests that first. The counts are read once, so the workbook must
  // not change while it is being written.
  WorksheetWriter(TKsspXMLWriter& writer, const TKelvane& workbook, int32_t sheetIndex)
      : out_(writer),
        workbook_(workbook),
        sheet_(*workbook.Sheets().Sheet(sheetIndex)),
        sheetIndex_(sheetIndex),
        styleCount_(workbook.Styles().Count()),
        columnCount_(sheet_.ColumnCount()),
        rowCount_(sheet_.RowCount()),
        merges_(sheet_.MergeCells()),
        dateStyles_(workbook) {
    // The array is indexed by the cell type's own value, which needs the types from KLNumber to
    // KLError to be consecutive. Entries below KLNumber stay empty, and WriteData tests the range
    // before it uses one.
    for (int32_t type = KLNumber; type <= KLError; ++type)
      typeAttributes_[static_cast<std::size_t>(type)].Add(
          kType, CellTypeText(static_cast<TKCellType>(type)), false);
    styleIDs_.reserve(static_cast<std::size_t>(styleCount_));
    for (int32_t i = 0; i < styleCount_; ++i) {
      // Style 0 becomes "s20" and style 5 becomes "s25". These ids are references, so the style
      // definitions of the same document have to use the same offset of 20.
      std::string& id = styleIDs_.emplace_back(1, 's');
      detail::AppendDecimal(id, i + 20);
    }
  }

  // Each End closes the innermost open element, so every helper must leave the nesting as it found
  // it. The table has to be closed before the options, which are its siblings and not its
  // children.
  void Write(const std::string& sheetName) {
    WriteWorksheetStart(sheetName);
    WriteNames(sheetName);
    WriteTableStart();
    WriteColumns();
    WriteRows();
    out_.End();  // Table
    WriteWorksheetOptions();
    WritePageBreaks();
    sml::WriteWorksheetFeatures(out_, sheet_);
    out_.End();  // Worksheet
  }

 private:
  // The decimal text of value in a reused string.
  const std::string& Decimal(int64_t value) {
    // The result refers to number_ and holds only until the next call. Two results kept at the
    // same time would both show the later number.
    number_.clear();
    detail::AppendDecimal(number_, value);
    return number_;
  }

  bool ValidStyle(int32_t style) const { return style >= 0 && style < styleCount_; }
  // There is no range check here, so callers ask ValidStyle first. An index outside the range
  // means that no ss:StyleID is written.
  const std::string& StyleID(int32_t style) const {
    return styleIDs_[static_cast<std::size_t>(style)];
  }

  void WriteWorksheetStart(const std::string& sheetName) {
    out_.Start("Worksheet",
               {{"ss:Name", sheetName},
                {"ss:Protected", kOne, sheet_.Protected()},
                {"ss:RightToLeft", kOne, sheet_.RightToLeft()}},
               kBlock);
  }

  // The sheet's own names, its print area and its print titles, which the format holds as
  // names of the sheet.
  void WriteNames(const std::string& sheetName) {
    const TKDefinedNames& names = workbook_.DefinedNames();
    const TKSheetOptions& options = sheet_.SheetOptions();
    // The print area comes as a formula that still has to be converted, while the titles are
    // already in R1C1 notation. The empty test keeps a sheet without a print area out of the
    // conversion.
    std::string area = detail::PrintAreaFormula(sheetName, options);
    if (!area.empty()) area = FormulaToR1C1(area, 0, 0);
    const std::string titles = detail::PrintTitlesR1C1(sheetName, options);
    bool opened = false;
    // The first name written opens Names, and the flag decides at the end whether there is
    // anything to close. A sheet without names gets no element.
    auto write = [&](const std::string& name, const std::string& refersTo, bool hidden) {
      if (!opened) out_.Start("Names", kBlock);
      opened = true;
      sml::WriteNamedRange(out_, name, refersTo, hidden);
    };
    for (int32_t i = 0; i < names.Count(); ++i) {
      const TKDefinedName& name = names.Items(i);
      // Only names scoped to this sheet belong here. A name has no cell of its own, so its formula
      // is converted relative to row 0, column 0.
      if (name.Scope == sheetIndex_)
        write(name.Name, FormulaToR1C1(name.Formula, 0, 0), name.Hidden);
    }
    if (!area.empty()) write("Print_Area", area, false);
    if (!titles.empty()) write("Print_Titles", titles, false);
    const std::string filter = sml::FilterDatabaseRefersTo(sheet_, sheetName);
    if (!filter.empty()) write("_FilterDatabase", filter, true);
    if (opened) out_.End();
  }

  void WriteTableStart() {
    const double width = sheet_.DefaultColumnWidth();
    const double height = sheet_.DefaultRowHeight();
    // The counts cover the whole sheet, including rows and columns that are later left out as
    // empty. The default sizes are written only when they differ from 48 and 12.75.
    out_.Start("Table",
               {{"ss:ExpandedColumnCount", detail::DecimalText(sheet_.ColumnCount())},
                {"ss:ExpandedRowCount", detail::DecimalText(sheet_.RowCount())},
                {"ss:DefaultColumnWidth", FormatDecimals(width, 5),
                 !EqualAtHundredths(width, kDefaultColumnWidth)},
                {"ss:DefaultRowHeight", FormatDecimals(height, 5),
                 !EqualAtHundredths(height, kDefaultRowHeight)},
                {"x:FullRows", kOne},
                {"x:FullColumns", kOne}},
               kBlock);
  }

  void WriteColumns() {
    static const std::string kColumn = "Column";
    // Set while columns have been left out since the last one written. If columns 0 and 1 carry
    // nothing and column 2 is hidden, column 2 is written with ss:Index 3; a column 3 that also
    // carries something follows without an index.
    bool columnSkipped = false;
    for (int32_t c = 0; c < columnCount_; ++c) {
      TKAttributes& attributes = out_.NewList();
      const TKColOptions& column = *sheet_.Columns(c);
      if (!EqualAtHundredths(column.Width(), sheet_.DefaultColumnWidth()))
        attributes.Add("ss:Width", FormatDecimals(column.Width(), 5), false);
      if (ValidStyle(column.StyleID())) attributes.Add(kStyleID, StyleID(column.StyleID()), false);
      if (!column.AutoFit()) attributes.Add("ss:AutoFitWidth", kZero, false);
      if (column.Hidden()) attributes.Add(kHidden, kOne, false);
      // This test comes before ss:Index is added, because a position alone is no reason to write a
      // column. Skipped columns at the end of the sheet leave no trace.
      if (attributes.Count() == 0) {
        columnSkipped = true;
        continue;
      }
      if (columnSkipped) attributes.Insert(0, kIndex, Decimal(c + 1), false);
      out_.Empty(kColumn, attributes, kOnNewLine);
      columnSkipped = false;
    }
  }

  void WriteRows() {
    for (int32_t r = 0; r < rowCount_; ++r)
      WriteRow(r);
  }

  // A row with properties of its own is opened at once. Otherwise the prepared list waits in
  // rowAttributes_ until OpenRow is called for the first written cell, and a row where no cell is
  // written disappears. Since ss:Index is given on each row, skipped rows need no bookkeeping.
  void WriteRow(int32_t r) {
    TKAttributes& attributes = rowAttributes_;
    attributes.Clear();
    attributes.Add(kIndex, Decimal(r + 1), false);
    const TKRowOptions& row = *sheet_.Rows(r);
    if (!EqualAtHundredths(row.Height(), sheet_.DefaultRowHeight()))
      attributes.Add(kHeight, FormatDecimals(row.Height(), 5), false);
    if (ValidStyle(row.StyleID())) attributes.Add(kStyleID, StyleID(row.StyleID()), false);
    if (!row.AutoFit()) attributes.Add(kAutoFitHeight, kZero, false);
    if (row.Hidden()) attributes.Add(kHidden, kOne, false);

    // The list already holds ss:Index, so only a second attribute shows that the row has something
    // of its own to say.
    rowOpen_ = attributes.Count() > 1;
    const bool openedEarly = rowOpen_;
    if (openedEarly) out_.Start(kRow, rowAttributes_, kBlock);
    cellsWritten_ = 0;
    // Gaps are counted within one row. Without this reset, cells skipped at the end of the
    // previous row would put a needless index on the first cell of this one.
    cellSkipped_ = false;
    // The scanner has to be moved to this row before WriteCell asks it about columns.
    merges_.StartRow(r);
    const modeldetail::TRowCells cells(sheet_, r);
    for (int32_t c = 0; c < columnCount_; ++c)
      WriteCell(cells, c, r);
    // A row opened early needs closing even when it has no cells; one opened by OpenRow has at
    // least one cell written.
    if (openedEarly || cellsWritten_ > 0) out_.End();
  }

  // Opens the row before its first written cell; its list then holds ss:Index alone.
  void OpenRow() {
    // Called before each cell that is written, so it must do nothing once the row is open.
    if (rowOpen_) return;
    out_.Start(kRow, rowAttributes_, kBlock);
    rowOpen_ = true;
  }

  void CellWritten() {
    // Has to follow every written cell: the count tells WriteRow to close the row, and clearing
    // the flag lets the next adjacent cell go without ss:Index.
    ++cellsWritten_;
    cellSkipped_ = false;
  }

  // Collects the attributes first and then picks one of three outcomes: nothing, an empty Cell, or
  // a Cell with content. Nothing may reach the output before that choice, because it also decides
  // whether the row gets opened.
  void WriteCell(const modeldetail::TRowCells& cells, int32_t c, int32_t r) {
    cellAttributes_.Clear();
    // Kept for the later test on whether the index is the only attribute.
    const bool indexed = cellSkipped_;
    if (indexed) cellAttributes_.Add(kIndex, Decimal(c + 1), false);
    const int32_t corner = merges_.InLeftTopCorner(c);
    const int32_t covering = merges_.InMergeRange(c);
    // A cell inside a merge but not at its top left corner is not written. With columns 1 to 3
    // merged, column 1 carries ss:MergeAcross 2, columns 2 and 3 are skipped, and column 4, if
    // written, gets ss:Index 5.
    if (covering >= 0 && corner == -1) {
      cellSkipped_ = true;
      return;
    }
    if (corner >= 0) {
      const TRect area = sheet_.MergeCells().Items(corner);
      // Right and Bottom are inclusive and the format counts the additional cells, so the plain
      // difference is the value. An area one column wide or one row high leaves out that
      // attribute.
      if (area.Right - area.Left > 0)
        cellAttributes_.Add(kMergeAcross, Decimal(area.Right - area.Left), false);
      if (area.Bottom - area.Top > 0)
        cellAttributes_.Add(kMergeDown, Decimal(area.Bottom - area.Top), false);
    }

    const TKCell& cell = cells[c];
    const bool hasFormula = !cell.Formula().empty();
    if (hasFormula) cellAttributes_.Add(kFormula, FormulaToR1C1(cell.Formula(), c, r), false);
    if (!cell.HRef().empty()) {
      cellAttributes_.Add(kHRef, cell.HRef(), false);
      if (!cell.HRefScreenTip().empty())
        cellAttributes_.Add(kHRefScreenTip, cell.HRefScreenTip(), false);
    }
    // A formula without a stored result still gets a Data element, with empty text.
    const bool hasData = !cell.DataView().empty() || hasFormula;
    // ValueOf must run before the style is chosen, as it sets hasTime_ and may turn an unreadable
    // date into text. Without data it is not called, and value_ still holds an earlier cell's
    // text, which is why WriteData is called only under hasData.
    const TKCellType type = hasData ? ValueOf(cell) : KLString;
    if (type == KLDateTime && !cell.DataView().empty()) {
      // A date may need a style other than the cell's own, depending on whether it has a time of
      // day. A null result means that the cell's own style is used, if it is valid.
      const std::string* dateStyle = dateStyles_.DateStyleID(cell.CellStyle(), hasTime_);
      if (dateStyle != nullptr)
        cellAttributes_.Add(kStyleID, *dateStyle, false);
      else if (ValidStyle(cell.CellStyle()))
        cellAttributes_.Add(kStyleID, StyleID(cell.CellStyle()), false);
    } else if (ValidStyle(cell.CellStyle())) {
      cellAttributes_.Add(kStyleID, StyleID(cell.CellStyle()), false);
    }

    // The last column counts as having content even when it is empty, so its cell is written and
    // opens the row unless a merge covers it. In an empty row of four columns, the first three are
    // skipped and the fourth is a Cell with ss:Index 4 and no Data.
    const bool dataPart = hasData || c == columnCount_ - 1;
    commentAttributes_.Clear();
    const bool commentPart = cell.ShowComment();
    if (commentPart) {
      if (!cell.CommentAuthor().empty())
        commentAttributes_.Add(kAuthor, cell.CommentAuthor(), false);
      if (cell.AlwaysShowComment()) commentAttributes_.Add(kShowAlways, kOne, false);
    }

    if (!dataPart && !commentPart) {
      const int32_t count = cellAttributes_.Count();
      // An index added because of a gap does not make a cell worth writing. A cell holding only
      // that stays skipped and the gap grows; a style or a merge beside it is enough for an empty
      // Cell.
      if (count == 0 || (indexed && count == 1)) {
        cellSkipped_ = true;
        return;
      }
      OpenRow();
      out_.Empty(kCell, cellAttributes_, kOnNewLine);
      CellWritten();
      return;
    }

    OpenRow();
    out_.Start(kCell, cellAttributes_, kBlock);
    if (hasData) WriteData(value_, type);
    if (commentPart) WriteComment(cell);
    out_.End();  // Cell
    CellWritten();
  }

  // The type the cell's Data is written with, its text in value_: numbers, date-times and
  // booleans in the format's notation, whatever form Data has them in. A number or a date
  // the format cannot read stays text.
  TKCellType ValueOf(const TKCell& cell) {
    // The raw text is the starting value, and the types without a notation of their own keep it
    // unchanged.
    value_.assign(cell.DataView());
    hasTime_ = false;
    // Reached for a formula without a result: the type is kept and there is no text to convert.
    if (value_.empty()) return WrittenCellType(cell);
    switch (WrittenCellType(cell)) {
      case KLNumber:
        NumberDataText(cell.DataView(), value_);
        return KLNumber;
      case KLDateTime:
        return sml::DateTimeText(cell.Data(), value_, hasTime_) ? KLDateTime : KLString;
      case KLBoolean:
        value_ = TextToBool(value_, false) ? kOne : kZero;
        return KLBoolean;
      default:
        return WrittenCellType(cell);
    }
  }

  // The text arrives escaped from the markup scanner, so the writer must not escape it.
  // A cell's Data carries its ss:Type.
  void WriteData(const std::string& text, TKCellType type) {
    bool hasMarkup = false;
    const std::string& escaped = EscapedMarkupText(text, escaped_, hasMarkup);
    // Points at a list built for this cell unless the text is plain and its type has a prepared
    // list, which saves rebuilding the same single attribute for each cell.
    const TKAttributes* attributes = &markupAttributes_;
    if (hasMarkup) {
      markupAttributes_.Clear();
      markupAttributes_.Add(kType, CellTypeText(type), false);
      // Makes the HTML namespace the default inside this Data element, so that unprefixed
      // formatting tags in the text belong to it.
      markupAttributes_.Add(kXmlns, sml::kHtmlNamespace, false);
    } else if (type >= KLNumber && type <= KLError) {
      // Guards the array index; a type outside this range gets its list built below.
      attributes = &typeAttributes_[static_cast<std::size_t>(type)];
    } else {
      markupAttributes_.Clear();
      markupAttributes_.Add(kType, CellTypeText(type), false);
    }
    out_.Element(kData, escaped, *attributes, kOnNewLine | kVerbatim);
  }

  // A comment's Data has no type.
  void WriteCommentData(const std::string& text) {
    bool hasMarkup = false;
    const std::string& escaped = EscapedMarkupText(text, escaped_, hasMarkup);
    // The list is shared with WriteData, so a type left from the cell's own Data must be cleared.
    // WriteCell writes that Data before the comment, so the list is free by now.
    markupAttributes_.Clear();
    if (hasMarkup) markupAttributes_.Add(kXmlns, sml::kHtmlNamespace, false);
    out_.Element(kData, escaped, markupAttributes_, kOnNewLine | kVerbatim);
  }

  void WriteComment(const TKCell& cell) {
    // The author and the show-always flag were put in commentAttributes_ by WriteCell, which must
    // run first.
    out_.Start(kComment, commentAttributes_, kBlock);
    WriteCommentData(cell.Comment());
    out_.End();
  }

  void WriteWorksheetOptions() {
    // The default namespace changes here, so the elements below are written without a prefix.
    out_.Start("WorksheetOptions", {{kXmlns, sml::kExcelNamespace}}, kBlock);
    WritePageSetup();
    // Only switches fitting on; the page counts follow in Print.
    if (sheet_.SheetOptions().FitsToPages()) out_.Empty("FitToPage", kOnNewLine);
    WritePrint();
    WriteView();
    WritePanes();
    // clWindow stands for a tab without a colour of its own, and no element is written for it.
    if (sheet_.TabColor() != clWindow)
      // An index into the palette: readers take a colour value for an index past it.
      out_.Element("TabColorIndex", Decimal(PaletteIndex(sheet_.TabColor())), kOnNewLine);
    out_.End();
  }

  void WritePageSetup() {
    const TKSheetOptions& options = sheet_.SheetOptions();
    out_.Start("PageSetup", kBlock);

    // Collected first so that a sheet with ordinary orientation, centring and numbering gets no
    // Layout element.
    TKAttributes& attributes = out_.NewList();
    if (!options.PortraitOrientation()) attributes.Add("x:Orientation", "Landscape", false);
    if (options.CenterHorizontal()) attributes.Add("x:CenterHorizontal", kOne, false);
    if (options.CenterVertical()) attributes.Add("x:CenterVertical", kOne, false);
    if (options.StartPageNumber() != 1)
      attributes.Add("x:StartPageNumber", Decimal(options.StartPageNumber()), false);
    if (attributes.Count() > 0) out_.Empty("Layout", attributes, kOnNewLine);

    out_.Empty("PageMargins",
               {{"x:Bottom", Inches(options.MarginBottom(), 15)},
                {"x:Left", Inches(options.MarginLeft(), 15)},
                {"x:Right", Inches(options.MarginRight(), 15)},
                {"x:Top", Inches(options.MarginTop(), 15)}},
               kOnNewLine);

    WriteHeaderFooter("Header", options.HeaderData(), options.HeaderMargin());
    WriteHeaderFooter("Footer", options.FooterData(), options.FooterMargin());
    out_.End();  // PageSetup
  }

  // Dividing by a double keeps the fraction of the whole millimetres: 13 mm is about 0.51 inch.
  static std::string Inches(uint16_t millimetres, int32_t decimals) {
    return FormatDecimals(millimetres / kMMPerInch, decimals);
  }

  void WriteHeaderFooter(const std::string& element, const std::string& data, uint16_t margin) {
    // Without text nothing is written, so a margin that differs from the default is then dropped
    // as well.
    if (data.empty()) return;
    out_.Empty(element,
               {{"x:Margin", Inches(margin, 2), margin != kDefaultHeaderMargin}, {"x:Data", data}},
               kOnNewLine);
  }

  // The printer's settings: fitting (0 pages on an axis: as many as it needs), paper,
  // scale, and what is printed besides the cells.
  void WritePrint() {
    const TKSheetOptions& options = sheet_.SheetOptions();
    const bool scaled = options.PrintScale() != 100;
    // Lists every condition that writes something below, so that no empty Print appears. A new
    // setting in this method has to be added here too.
    if (options.PaperSize() == 0 && !options.FitsToPages() && !scaled &&
        !options.PrintGridLines() && !options.PrintHeadings())
      return;
    out_.Start("Print", kBlock);
    if (options.FitsToPages()) {
      out_.Element("FitWidth", Decimal(options.FitToPagesWide()), kOnNewLine);
      out_.Element("FitHeight", Decimal(options.FitToPagesTall()), kOnNewLine);
    }
    // Paper size 0 means that none was chosen, and then neither the size nor the printer
    // resolution is stated.
    if (options.PaperSize() != 0) {
      out_.Empty("ValidPrinterInfo", kOnNewLine);
      out_.Element("PaperSizeIndex", Decimal(options.PaperSize()), kOnNewLine);
    }
    if (scaled) out_.Element("Scale", Decimal(options.PrintScale()), kOnNewLine);
    if (options.PaperSize() != 0) {
      out_.Element("HorizontalResolution", "600", kOnNewLine);
      out_.Element("VerticalResolution", "600", kOnNewLine);
    }
    if (options.PrintGridLines()) out_.Empty("Gridlines", kOnNewLine);
    if (options.PrintHeadings()) out_.Empty("RowColHeadings", kOnNewLine);
    out_.End();
  }

  // Zoom, selection, visibility and what the window shows. A hidden sheet is never the
  // selected one.
  void WriteView() {
    const TKSheetOptions& options = sheet_.SheetOptions();
    if (options.Zoom() != 100) out_.Element("Zoom", Decimal(options.Zoom()), kOnNewLine);
    const TKSheetVisibility visibility = sheet_.Visibility();
    if (sheet_.Selected() && visibility == KSheetVisible) out_.Empty("Selected", kOnNewLine);
    // Any state other than visible or KSheetHidden is written as very hidden.
    if (visibility != KSheetVisible)
      out_.Element("Visible", visibility == KSheetHidden ? "SheetHidden" : "SheetVeryHidden",
                   kOnNewLine);
    if (options.ShowFormulas()) out_.Empty("DisplayFormulas", kOnNewLine);
    // The format names the absence of grid lines and headings, so these two tests are negated.
    if (!options.ShowGridLines()) out_.Empty("DoNotDisplayGridlines", kOnNewLine);
    if (!options.ShowHeadings()) out_.Empty("DoNotDisplayHeadings", kOnNewLine);
  }

  // The window's division and the cursor's pane. Panes are numbered 3 top left, 1 top
  // right, 2 bottom left, 0 bottom right; frozen divisions count rows and columns, split
  // ones are placed in 1/20 point.
  void WritePanes() {
    const TKSheetOptions& options = sheet_.SheetOptions();
    const bool divided = options.PaneState() != KPaneNone;
    // An undivided window with the cursor at A1 needs no pane information. With the cursor
    // elsewhere, a single pane numbered 3 is written to hold it.
    if (options.ActiveCol() == 0 && options.ActiveRow() == 0 && !divided) return;
    const bool frozen = options.PaneState() == KPaneFrozen;
    // A frozen division is a count and is used as it is; a split position is turned into
    // twentieths, so 30 points become 600. Zero on an axis means no division there, and the tests
    // below rely on that.
    const double rows = frozen ? options.FreezeRow() : options.SplitY() * 20;
    const double columns = frozen ? options.FreezeColumn() : options.SplitX() * 20;
    if (frozen) {
      out_.Empty("FreezePanes", kOnNewLine);
      out_.Empty("FrozenNoSplit", kOnNewLine);
    }
    if (rows > 0) {
      out_.Element("SplitHorizontal", FormatDecimals(rows, 0), kOnNewLine);
      out_.Element("TopRowBottomPane", Decimal(options.PaneTopLeftRow()), kOnNewLine);
    }
    if (columns > 0) {
      out_.Element("SplitVertical", FormatDecimals(columns, 0), kOnNewLine);
      out_.Element("LeftColumnRightPane", Decimal(options.PaneTopLeftColumn()), kOnNewLine);
    }
    const int32_t activePane = divided ? PaneNumber(options.ActivePane()) : 3;
    if (divided) out_.Element("ActivePane", Decimal(activePane), kOnNewLine);
    out_.Start("Panes", kBlock);
    if (divided) {
      // Every pane the division makes, the active one last with the cursor.
      for (const TKPane pane : {KPaneTopLeft, KPaneTopRight, KPaneBottomLeft, KPaneBottomRight}) {
        const bool right = pane == KPaneTopRight || pane == KPaneBottomRight;
        const bool below = pane == KPaneBottomLeft || pane == KPaneBottomRight;
        // A right pane needs a vertical division and a lower pane a horizontal one. With only the
        // top row frozen, panes 3 and 2 exist; if 2 is active, the loop writes 3 and the block
        // after it writes 2 with the cursor.
        const bool exists = (!right || columns > 0) && (!below || rows > 0);
        if (!exists || PaneNumber(pane) == activePane) continue;
        out_.Start("Pane", kBlock);
        out_.Element("Number", Decimal(PaneNumber(pane)), kOnNewLine);
        out_.End();
      }
    }
    out_.Start("Pane", kBlock);
    out_.Element("Number", Decimal(activePane), kOnNewLine);
    // A divided window states the cursor even at A1: a reader takes the active pane's
    // cursor, and an absent one there as no number, losing the whole view.
    if (options.ActiveRow() != 0 || divided)
      out_.Element("ActiveRow", Decimal(options.ActiveRow()), kOnNewLine);
    if (options.ActiveCol() != 0 || divided)
      out_.Element("ActiveCol", Decimal(options.ActiveCol()), kOnNewLine);
    out_.End();  // Pane
    out_.End();  // Panes
  }

  static int32_t PaneNumber(TKPane pane) {
    switch (pane) {
      case KPaneBottomRight:
        return 0;
      case KPaneTopRight:
        return 1;
      case KPaneBottomLeft:
        return 2;
      default:
        return 3;
    }
  }

  void WritePageBreaks() {
    breaksOpened_ = false;
    // Starts at 1 because a break at the first column would have nothing before it. The zero-based
    // index is written as it stands, unlike ss:Index, which adds one.
    for (int32_t c = 1; c < columnCount_; ++c)
      if (sheet_.Columns(c)->PageBreak()) WriteBreak("ColBreaks", "ColBreak", "Column", c);
    // The column group has to be closed before the rows are scanned; otherwise groupOpened_ would
    // still be set and row breaks would land inside ColBreaks.
    CloseBreakGroup();
    for (int32_t r = 1; r < rowCount_; ++r)
      if (sheet_.Rows(r)->PageBreak()) WriteBreak("RowBreaks", "RowBreak", "Row", r);
    CloseBreakGroup();
    if (breaksOpened_) out_.End();  // PageBreaks
  }

  void WriteBreak(const char* group, const char* element, const char* position, int32_t index) {
    // Two levels open on demand: PageBreaks once for the sheet, and a group once for each
    // direction that has a break. A sheet without breaks gets neither.
    if (!breaksOpened_) {
      out_.Start("PageBreaks", {{kXmlns, sml::kExcelNamespace}}, kBlock);
      breaksOpened_ = true;
    }
    if (!groupOpened_) {
      out_.Start(group, kBlock);
      groupOpened_ = true;
    }
    out_.Start(element, kBlock);
    out_.Element(position, Decimal(index), kOnNewLine);
    out_.End();
  }

  void CloseBreakGroup() {
    // Does nothing when the direction had no break, so WritePageBreaks can call it after either
    // loop without a test.
    if (groupOpened_) out_.End();
    groupOpened_ = false;
  }

  TKElementWriter out_;
  // Held by reference, as is the sheet, so the workbook must outlive this object.
  const TKelvane& workbook_;
  const TKSheet& sheet_;
  const int32_t sheetIndex_;
  const int32_t styleCount_;
  const int32_t columnCount_;
  const int32_t rowCount_;
  std::vector<std::string> styleIDs_;
  TKMergeScanner merges_;
  const sml::TKDateStyles dateStyles_;
  TKAttributes rowAttributes_;  // a row's list, until its first written cell opens it
  TKAttributes cellAttributes_;
  // One slot more than KLError, so that the type's value can be used directly as the index.
  std::array<TKAttributes, KLError + 1> typeAttributes_;  // ss:Type alone, one per cell type
  TKAttributes markupAttributes_;  // a Data element's list when it is built per cell
  TKAttributes commentAttributes_;
  std::string number_;
  std::string escaped_;
  std::string value_;     // the Data text of the cell being written
  bool hasTime_ = false;  // its date-time has a time of day
  int32_t cellsWritten_ = 0;
  // True when a cell of this row has been left out since the last one written, so the next one
  // needs ss:Index.
  bool cellSkipped_ = false;
  bool rowOpen_ = false;
  bool breaksOpened_ = false;
  bool groupOpened_ = false;
};

}  // namespace

void WriteSpreadsheetMLWorksheet(TKsspXMLWriter& writer, const TKelvane& workbook,
                                 int32_t sheetIndex, const std::string& sheetName) {
  // Tested before the writer object is made, because its constructor dereferences the sheet. For
  // an index without a sheet nothing is written and the caller gets no signal.
  const TKSheet* sheet = workbook.Sheets().Sheet(sheetIndex);
  if (sheet == nullptr) return;
  // A new object for each sheet, so no flags or cached counts carry over from one sheet to the
  // next.
  WorksheetWriter(writer, workbook, sheetIndex).Write(sheetName);
}

}  // namespace kelvane
