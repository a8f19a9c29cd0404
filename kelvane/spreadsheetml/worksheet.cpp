// One Worksheet element: the table of columns, rows and cells, the worksheet options and
// the page breaks. Elements that carry nothing are left out; the next one written gives
// its position with ss:Index.
#include <array>
#include <climits>

#include "kelvane/formula/formula.h"
#include "kelvane/save/mergescanner.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/spreadsheetml/detail/xmlnames.h"
#include "kelvane/spreadsheetml/spreadsheetml.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xml/markup.h"

namespace kelvane {

namespace {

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
constexpr int32_t kFirstPaletteIndex = 8;

// The index of the palette colour nearest to color (the first of equally near ones).
int32_t PaletteIndex(TGraphicsColor color) {
  const auto bgr = static_cast<uint32_t>(ResolveColor(color));
  const int32_t red = bgr & 0xFF, green = (bgr >> 8) & 0xFF, blue = (bgr >> 16) & 0xFF;
  int32_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    const int32_t dr = static_cast<int32_t>(kPalette[i] >> 16) - red;
    const int32_t dg = static_cast<int32_t>((kPalette[i] >> 8) & 0xFF) - green;
    const int32_t db = static_cast<int32_t>(kPalette[i] & 0xFF) - blue;
    const int64_t distance = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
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
constexpr uint16_t kDefaultHeaderMargin = 13;

class WorksheetWriter {
 public:
  WorksheetWriter(TKsspXMLWriter& writer, const TKelvane& workbook, const TKSheet& sheet)
      : writer_(writer),
        sheet_(sheet),
        styleCount_(workbook.Styles().Count()),
        columnCount_(sheet.ColumnCount()),
        rowCount_(sheet.RowCount()),
        merges_(sheet.MergeCells()) {
    for (int32_t type = KLNumber; type <= KLError; ++type)
      typeAttributes_[static_cast<std::size_t>(type)].Add(
          kType, CellTypeText(static_cast<TKCellType>(type)), false);
    styleIDs_.reserve(static_cast<std::size_t>(styleCount_));
    for (int32_t i = 0; i < styleCount_; ++i) {
      std::string& id = styleIDs_.emplace_back(1, 's');
      detail::AppendDecimal(id, i + 20);
    }
  }

  void Write(const std::string& sheetName) {
    WriteWorksheetStart(sheetName);
    WriteTableStart();
    WriteColumns();
    WriteRows();
    writer_.WriteEndTag();  // Table
    WriteWorksheetOptions();
    WritePageBreaks();
    writer_.WriteEndTag();  // Worksheet
  }

 private:
  // The decimal text of value in a reused string.
  const std::string& Decimal(int64_t value) {
    number_.clear();
    detail::AppendDecimal(number_, value);
    return number_;
  }

  bool ValidStyle(int32_t style) const { return style >= 0 && style < styleCount_; }
  const std::string& StyleID(int32_t style) const {
    return styleIDs_[static_cast<std::size_t>(style)];
  }

  void WriteWorksheetStart(const std::string& sheetName) {
    TKAttributes& attributes = writer_.Attributes();
    attributes.Clear();
    attributes.Add("ss:Name", sheetName, false);
    if (sheet_.Protected()) attributes.Add("ss:Protected", kOne, false);
    if (sheet_.RightToLeft()) attributes.Add("ss:RightToLeft", kOne, false);
    writer_.WriteStartTag("Worksheet", true, true, true);
  }

  void WriteTableStart() {
    TKAttributes& attributes = writer_.Attributes();
    attributes.Clear();
    attributes.Add("ss:ExpandedColumnCount", Decimal(sheet_.ColumnCount()), false);
    attributes.Add("ss:ExpandedRowCount", Decimal(sheet_.RowCount()), false);
    if (!EqualAtHundredths(sheet_.DefaultColumnWidth(), kDefaultColumnWidth))
      attributes.Add("ss:DefaultColumnWidth", FormatDecimals(sheet_.DefaultColumnWidth(), 5),
                     false);
    if (!EqualAtHundredths(sheet_.DefaultRowHeight(), kDefaultRowHeight))
      attributes.Add("ss:DefaultRowHeight", FormatDecimals(sheet_.DefaultRowHeight(), 5), false);
    attributes.Add("x:FullRows", kOne, false);
    attributes.Add("x:FullColumns", kOne, false);
    writer_.WriteStartTag("Table", true, true, true);
  }

  void WriteColumns() {
    static const std::string kColumn = "Column";
    TKAttributes& attributes = writer_.Attributes();
    bool columnSkipped = false;
    for (int32_t c = 0; c < columnCount_; ++c) {
      attributes.Clear();
      const TKColOptions& column = *sheet_.Columns(c);
      if (!EqualAtHundredths(column.Width(), sheet_.DefaultColumnWidth()))
        attributes.Add("ss:Width", FormatDecimals(column.Width(), 5), false);
      if (ValidStyle(column.StyleID())) attributes.Add(kStyleID, StyleID(column.StyleID()), false);
      if (!column.AutoFit()) attributes.Add("ss:AutoFitWidth", kZero, false);
      if (column.Hidden()) attributes.Add(kHidden, kOne, false);
      if (attributes.Count() == 0) {
        columnSkipped = true;
        continue;
      }
      if (columnSkipped) attributes.Insert(0, kIndex, Decimal(c + 1), false);
      writer_.WriteEmptyTag(kColumn);
      columnSkipped = false;
    }
  }

  void WriteRows() {
    for (int32_t r = 0; r < rowCount_; ++r)
      WriteRow(r);
  }

  void WriteRow(int32_t r) {
    TKAttributes& attributes = writer_.Attributes();
    attributes.Clear();
    attributes.Add(kIndex, Decimal(r + 1), false);
    const TKRowOptions& row = *sheet_.Rows(r);
    if (!EqualAtHundredths(row.Height(), sheet_.DefaultRowHeight()))
      attributes.Add(kHeight, FormatDecimals(row.Height(), 5), false);
    if (ValidStyle(row.StyleID())) attributes.Add(kStyleID, StyleID(row.StyleID()), false);
    if (!row.AutoFit()) attributes.Add(kAutoFitHeight, kZero, false);
    if (row.Hidden()) attributes.Add(kHidden, kOne, false);

    rowOpen_ = attributes.Count() > 1;
    const bool openedEarly = rowOpen_;
    if (openedEarly) writer_.WriteStartTag(kRow, true, true, true);
    cellsWritten_ = 0;
    cellSkipped_ = false;
    merges_.StartRow(r);
    for (int32_t c = 0; c < columnCount_; ++c)
      WriteCell(c, r);
    if (openedEarly || cellsWritten_ > 0) writer_.WriteEndTag();
  }

  // Opens the row before its first written cell; its attribute list holds ss:Index alone.
  void OpenRow() {
    if (rowOpen_) return;
    writer_.WriteStartTag(kRow, true, true, true);
    rowOpen_ = true;
  }

  void CellWritten() {
    ++cellsWritten_;
    cellSkipped_ = false;
  }

  void WriteCell(int32_t c, int32_t r) {
    cellAttributes_.Clear();
    const bool indexed = cellSkipped_;
    if (indexed) cellAttributes_.Add(kIndex, Decimal(c + 1), false);
    const int32_t corner = merges_.InLeftTopCorner(c);
    const int32_t covering = merges_.InMergeRange(c);
    if (covering >= 0 && corner == -1) {
      cellSkipped_ = true;
      return;
    }
    if (corner >= 0) {
      const TRect area = sheet_.MergeCells().Items(corner);
      if (area.Right - area.Left > 0)
        cellAttributes_.Add(kMergeAcross, Decimal(area.Right - area.Left), false);
      if (area.Bottom - area.Top > 0)
        cellAttributes_.Add(kMergeDown, Decimal(area.Bottom - area.Top), false);
    }

    const TKCell& cell = *sheet_.Cell(c, r);
    const bool hasFormula = !cell.Formula().empty();
    if (hasFormula) cellAttributes_.Add(kFormula, FormulaToR1C1(cell.Formula(), c, r), false);
    if (!cell.HRef().empty()) {
      cellAttributes_.Add(kHRef, cell.HRef(), false);
      if (!cell.HRefScreenTip().empty())
        cellAttributes_.Add(kHRefScreenTip, cell.HRefScreenTip(), false);
    }
    if (ValidStyle(cell.CellStyle()))
      cellAttributes_.Add(kStyleID, StyleID(cell.CellStyle()), false);

    const bool hasData = !cell.Data().empty() || hasFormula;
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
      if (count == 0 || (indexed && count == 1)) {
        cellSkipped_ = true;
        return;
      }
      OpenRow();
      writer_.WriteEmptyTag(kCell, &cellAttributes_, true, true);
      CellWritten();
      return;
    }

    OpenRow();
    writer_.WriteStartTag(kCell, &cellAttributes_, true, true, true);
    if (hasData) WriteData(cell.Data(), WrittenCellType(cell));
    if (commentPart) WriteComment(cell);
    writer_.WriteEndTag();  // Cell
    CellWritten();
  }

  // The text arrives escaped from the markup scanner, so the writer must not escape it.
  // A cell's Data carries its ss:Type.
  void WriteData(const std::string& text, TKCellType type) {
    bool hasMarkup = false;
    const std::string& escaped = EscapedMarkupText(text, escaped_, hasMarkup);
    const TKAttributes* attributes = &markupAttributes_;
    if (hasMarkup) {
      markupAttributes_.Clear();
      markupAttributes_.Add(kType, CellTypeText(type), false);
      markupAttributes_.Add(kXmlns, sml::kHtmlNamespace, false);
    } else if (type >= KLNumber && type <= KLError) {
      attributes = &typeAttributes_[static_cast<std::size_t>(type)];
    } else {
      markupAttributes_.Clear();
      markupAttributes_.Add(kType, CellTypeText(type), false);
    }
    writer_.WriteElement(kData, escaped, attributes, true, false, false);
  }

  // A comment's Data has no type.
  void WriteCommentData(const std::string& text) {
    bool hasMarkup = false;
    const std::string& escaped = EscapedMarkupText(text, escaped_, hasMarkup);
    markupAttributes_.Clear();
    if (hasMarkup) markupAttributes_.Add(kXmlns, sml::kHtmlNamespace, false);
    writer_.WriteElement(kData, escaped, &markupAttributes_, true, false, false);
  }

  void WriteComment(const TKCell& cell) {
    writer_.WriteStartTag(kComment, &commentAttributes_, true, true, true);
    WriteCommentData(cell.Comment());
    writer_.WriteEndTag();
  }

  void WriteWorksheetOptions() {
    TKAttributes& attributes = writer_.Attributes();
    attributes.Clear();
    attributes.Add(kXmlns, sml::kExcelNamespace, false);
    writer_.WriteStartTag("WorksheetOptions", true, true, true);
    attributes.Clear();
    WritePageSetup();
    WritePrint();
    if (sheet_.Selected()) writer_.WriteEmptyTag("Selected");
    WritePanes();
    if (sheet_.TabColor() != clWindow)
      // An index into the palette: readers take a colour value for an index past it.
      writer_.WriteElement("TabColorIndex", Decimal(PaletteIndex(sheet_.TabColor())));
    writer_.WriteEndTag();
  }

  void WritePageSetup() {
    const TKSheetOptions& options = sheet_.SheetOptions();
    TKAttributes& attributes = writer_.Attributes();
    writer_.WriteStartTag("PageSetup", true, true, true);

    if (!options.PortraitOrientation()) attributes.Add("x:Orientation", "Landscape", false);
    if (options.CenterHorizontal()) attributes.Add("x:CenterHorizontal", kOne, false);
    if (options.CenterVertical()) attributes.Add("x:CenterVertical", kOne, false);
    if (options.StartPageNumber() != 1)
      attributes.Add("x:StartPageNumber", Decimal(options.StartPageNumber()), false);
    if (attributes.Count() > 0) writer_.WriteEmptyTag("Layout");

    attributes.Clear();
    attributes.Add("x:Bottom", Inches(options.MarginBottom(), 15), false);
    attributes.Add("x:Left", Inches(options.MarginLeft(), 15), false);
    attributes.Add("x:Right", Inches(options.MarginRight(), 15), false);
    attributes.Add("x:Top", Inches(options.MarginTop(), 15), false);
    writer_.WriteEmptyTag("PageMargins");

    WriteHeaderFooter("Header", options.HeaderData(), options.HeaderMargin());
    WriteHeaderFooter("Footer", options.FooterData(), options.FooterMargin());
    writer_.WriteEndTag();  // PageSetup
  }

  static std::string Inches(uint16_t millimetres, int32_t decimals) {
    return FormatDecimals(millimetres / kMMPerInch, decimals);
  }

  void WriteHeaderFooter(const std::string& element, const std::string& data, uint16_t margin) {
    TKAttributes& attributes = writer_.Attributes();
    attributes.Clear();
    if (data.empty()) return;
    if (margin != kDefaultHeaderMargin) attributes.Add("x:Margin", Inches(margin, 2), false);
    attributes.Add("x:Data", data, false);
    writer_.WriteEmptyTag(element);
  }

  void WritePrint() {
    const TKSheetOptions& options = sheet_.SheetOptions();
    writer_.Attributes().Clear();
    if (options.PaperSize() == 0) return;
    writer_.WriteStartTag("Print", true, true, true);
    writer_.WriteEmptyTag("ValidPrinterInfo");
    writer_.WriteElement("PaperSizeIndex", Decimal(options.PaperSize()));
    writer_.WriteElement("HorizontalResolution", "600");
    writer_.WriteElement("VerticalResolution", "600");
    writer_.WriteEndTag();
  }

  void WritePanes() {
    const TKSheetOptions& options = sheet_.SheetOptions();
    if (options.ActiveCol() == 0 && options.ActiveRow() == 0) return;
    writer_.WriteStartTag("Panes", true, true, true);
    writer_.WriteStartTag("Pane", true, true, true);
    writer_.WriteElement("Number", "3");
    if (options.ActiveRow() != 0) writer_.WriteElement("ActiveRow", Decimal(options.ActiveRow()));
    if (options.ActiveCol() != 0) writer_.WriteElement("ActiveCol", Decimal(options.ActiveCol()));
    writer_.WriteEndTag();  // Pane
    writer_.WriteEndTag();  // Panes
  }

  void WritePageBreaks() {
    cellAttributes_.Clear();
    cellAttributes_.Add(kXmlns, sml::kExcelNamespace, false);
    writer_.Attributes().Clear();
    breaksOpened_ = false;
    for (int32_t c = 1; c < columnCount_; ++c)
      if (sheet_.Columns(c)->PageBreak()) WriteBreak("ColBreaks", "ColBreak", "Column", c);
    CloseBreakGroup();
    for (int32_t r = 1; r < rowCount_; ++r)
      if (sheet_.Rows(r)->PageBreak()) WriteBreak("RowBreaks", "RowBreak", "Row", r);
    CloseBreakGroup();
    if (breaksOpened_) writer_.WriteEndTag();  // PageBreaks
  }

  void WriteBreak(const char* group, const char* element, const char* position, int32_t index) {
    if (!breaksOpened_) {
      writer_.WriteStartTag("PageBreaks", &cellAttributes_, true, true, true);
      breaksOpened_ = true;
    }
    if (!groupOpened_) {
      writer_.WriteStartTag(group, true, true, true);
      groupOpened_ = true;
    }
    writer_.WriteStartTag(element, true, true, true);
    writer_.WriteElement(position, Decimal(index));
    writer_.WriteEndTag();
  }

  void CloseBreakGroup() {
    if (groupOpened_) writer_.WriteEndTag();
    groupOpened_ = false;
  }

  TKsspXMLWriter& writer_;
  const TKSheet& sheet_;
  const int32_t styleCount_;
  const int32_t columnCount_;
  const int32_t rowCount_;
  std::vector<std::string> styleIDs_;
  TKMergeScanner merges_;
  TKAttributes cellAttributes_;
  std::array<TKAttributes, KLError + 1> typeAttributes_;  // ss:Type alone, one per cell type
  TKAttributes markupAttributes_;  // a Data element's list when it is built per cell
  TKAttributes commentAttributes_;
  std::string number_;
  std::string escaped_;
  int32_t cellsWritten_ = 0;
  bool cellSkipped_ = false;
  bool rowOpen_ = false;
  bool breaksOpened_ = false;
  bool groupOpened_ = false;
};

}  // namespace

void WriteSpreadsheetMLWorksheet(TKsspXMLWriter& writer, const TKelvane& workbook,
                                 int32_t sheetIndex, const std::string& sheetName) {
  const TKSheet* sheet = workbook.Sheets().Sheet(sheetIndex);
  if (sheet == nullptr) return;
  WorksheetWriter(writer, workbook, *sheet).Write(sheetName);
}

}  // namespace kelvane
