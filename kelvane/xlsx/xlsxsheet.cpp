// One worksheet part, its elements in the order the format fixes: properties, dimension,
// view, row defaults, columns, the cells row by row, protection, merged areas, links,
// page set-up, breaks and the comment drawing.
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "kelvane/formula/formula.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/detail/xlsxparts.h"

namespace kelvane::xlsx {

namespace {

const std::string kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Names used for every row and cell, made once.
const std::string kRowTag = "row";
const std::string kCellTag = "c";
const std::string kValueTag = "v";
const std::string kFormulaTag = "f";
const std::string kR = "r";
const std::string kS = "s";
const std::string kT = "t";
const std::string kHt = "ht";
const std::string kCustomHeight = "customHeight";
const std::string kCustomFormat = "customFormat";
const std::string kHidden = "hidden";
const std::string kOne = "1";
const std::string kZero = "0";
const std::string kTypeString = "s";
const std::string kTypeBoolean = "b";
const std::string kTypeError = "e";
const std::string kTypeFormulaString = "str";

constexpr double kMMPerInch = 25.4;
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// The width of a digit of the standard font in pixels, the unit of column widths.
constexpr double kDigitWidth = 7;

// The error values a cell can hold.
bool IsErrorValue(const std::string& text) {
  static constexpr std::array<std::string_view, 8> kErrors = {
      "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA"};
  for (const std::string_view error : kErrors)
    if (text == error) return true;
  return false;
}

// A text that is already a number in the format's own notation, written as it is.
bool IsPlainNumber(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && text[i] == '-') ++i;
  const std::size_t digits = i;
  while (i < n && text[i] >= '0' && text[i] <= '9')
    ++i;
  if (i == digits || i - digits > 15) return false;
  if (i < n && text[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9')
      ++i;
    if (i == fraction || i - fraction > 15) return false;
  }
  return i == n;
}

// The number text of a number cell; false when the text is no number.
bool NumberText(const std::string& data, std::string& out) {
  if (IsPlainNumber(data)) {
    out = data;
    return true;
  }
  const double value = TextToFloat(data, std::nan(""));
  if (!std::isfinite(value)) return false;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.assign(buffer, result.ptr);
  return true;
}

using detail::DecimalText;

// Shortest text that reads back as value.
std::string Real(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Lengths to inches, rounded to a hundredth of a millimetre's worth of digits.
std::string Inches(uint16_t mm) {
  return FormatDecimals(mm / kMMPerInch, 6);
}

// A column width in points as the format counts it: digits of the standard font, in
// 1/256 steps.
std::string ColumnWidthText(double points) {
  const double characters = std::floor(points * kPixelsPerPoint / kDigitWidth * 256) / 256;
  return FormatDecimals(characters, 8);
}

// A header or footer text that begins with its section: text before any &L, &C or &R is
// centred, and readers that split the sections expect the code.
std::string SectionedText(const std::string& text) {
  if (text.size() >= 2 && text[0] == '&' && (text[1] == 'L' || text[1] == 'C' || text[1] == 'R'))
    return text;
  return "&C" + text;
}

std::string CellRef(int32_t column, int32_t row) {
  return ColumnLetters(column, true) + DecimalText(int64_t{row} + 1);
}

class TKWorksheetWriter {
 public:
  TKWorksheetWriter(TKsspXMLWriter& writer, const TKelvane& workbook, TKSheetPart& part,
                    TKSharedStrings& strings, TKCellFormats& formats)
      : writer_(writer),
        attrs_(writer.Attributes()),
        workbook_(workbook),
        sheet_(*part.sheet),
        part_(part),
        strings_(strings),
        formats_(formats) {
    columnLetters_.reserve(static_cast<std::size_t>(sheet_.ColumnCount()));
    for (int32_t c = 0; c < sheet_.ColumnCount(); ++c)
      columnLetters_.push_back(ColumnLetters(c, true));
  }

  void Write(bool selected) {
    attrs_.Add("xmlns", kMainNamespace, false);
    attrs_.Add("xmlns:r", kRelationshipsNamespace, false);
    writer_.WriteStartTag("worksheet", true, false, false);
    attrs_.Clear();
    WriteSheetProperties();
    WriteDimension();
    WriteSheetView(selected);
    WriteFormat();
    WriteColumns();
    WriteSheetData();
    WriteProtection();
    WriteMergedAreas();
    WriteLinks();
    WritePageSetUp();
    WriteBreaks("rowBreaks", sheet_.RowCount(), 16383,
                [this](int32_t r) { return sheet_.Rows(r)->PageBreak(); });
    WriteBreaks("colBreaks", sheet_.ColumnCount(), 1048575,
                [this](int32_t c) { return sheet_.Columns(c)->PageBreak(); });
    if (!part_.comments.empty()) {
      attrs_.Add("r:id", "rId" + DecimalText(static_cast<int64_t>(part_.externalLinks.size()) + 2),
                 false);
      writer_.WriteEmptyTag("legacyDrawing", false, true);
      attrs_.Clear();
    }
    writer_.WriteEndTag();
  }

 private:
  void WriteSheetProperties() {
    if (sheet_.TabColor() == clWindow) return;
    writer_.WriteStartTag("sheetPr", false, false, false);
    attrs_.Add("rgb", "FF" + ColorToHex(sheet_.TabColor()), false);
    writer_.WriteEmptyTag("tabColor", false, true);
    attrs_.Clear();
    writer_.WriteEndTag();
  }

  void WriteDimension() {
    std::string ref = "A1";
    if (sheet_.ColumnCount() > 0 && sheet_.RowCount() > 0 &&
        (sheet_.ColumnCount() > 1 || sheet_.RowCount() > 1))
      ref.append(":").append(CellRef(sheet_.ColumnCount() - 1, sheet_.RowCount() - 1));
    attrs_.Add("ref", ref, false);
    writer_.WriteEmptyTag("dimension", false, true);
    attrs_.Clear();
  }

  void WriteSheetView(bool selected) {
    writer_.WriteStartTag("sheetViews", false, false, false);
    if (selected) attrs_.Add("tabSelected", kOne, false);
    if (sheet_.RightToLeft()) attrs_.Add("rightToLeft", kOne, false);
    attrs_.Add("workbookViewId", kZero, false);
    const TKSheetOptions& options = sheet_.SheetOptions();
    const bool active = options.ActiveCol() != 0 || options.ActiveRow() != 0;
    if (!active) {
      writer_.WriteEmptyTag("sheetView", false, true);
      attrs_.Clear();
    } else {
      writer_.WriteStartTag("sheetView", false, false, true);
      attrs_.Clear();
      const std::string cell = CellRef(options.ActiveCol(), options.ActiveRow());
      attrs_.Add("activeCell", cell, false);
      attrs_.Add("sqref", cell, false);
      writer_.WriteEmptyTag("selection", false, true);
      attrs_.Clear();
      writer_.WriteEndTag();
    }
    writer_.WriteEndTag();
  }

  void WriteFormat() {
    attrs_.Add("defaultColWidth", ColumnWidthText(sheet_.DefaultColumnWidth()), false);
    attrs_.Add("defaultRowHeight", FormatDecimals(sheet_.DefaultRowHeight(), 2), false);
    attrs_.Add(kCustomHeight, kOne, false);
    writer_.WriteEmptyTag("sheetFormatPr", false, true);
    attrs_.Clear();
  }

  // One col element per run of columns with the same width, visibility and style.
  void WriteColumns() {
    const int32_t count = sheet_.ColumnCount();
    if (count == 0) return;
    writer_.WriteStartTag("cols", false, false, false);
    for (int32_t first = 0; first < count;) {
      const TKColOptions& column = *sheet_.Columns(first);
      int32_t last = first;
      while (last + 1 < count) {
        const TKColOptions& next = *sheet_.Columns(last + 1);
        if (next.Width() != column.Width() || next.Hidden() != column.Hidden() ||
            formats_.StyleFormat(next.StyleID()) != formats_.StyleFormat(column.StyleID()))
          break;
        ++last;
      }
      attrs_.Add("min", DecimalText(first + 1), false);
      attrs_.Add("max", DecimalText(last + 1), false);
      attrs_.Add("width", ColumnWidthText(column.Width()), false);
      const int32_t style = formats_.StyleFormat(column.StyleID());
      if (style != 0) attrs_.Add("style", DecimalText(style), false);
      if (column.Hidden()) attrs_.Add(kHidden, kOne, false);
      attrs_.Add("customWidth", kOne, false);
      writer_.WriteEmptyTag("col", false, true);
      attrs_.Clear();
      first = last + 1;
    }
    writer_.WriteEndTag();
  }

  void WriteSheetData() {
    const int32_t rows = sheet_.RowCount();
    const int32_t columns = sheet_.ColumnCount();
    writer_.WriteStartTag("sheetData", false, false, false);
    for (int32_t r = 0; r < rows; ++r) {
      const TKRowOptions& row = *sheet_.Rows(r);
      rowNumber_ = DecimalText(int64_t{r} + 1);
      row_ = r;
      const bool customHeight =
          !row.AutoFit() || !EqualAtHundredths(row.Height(), sheet_.DefaultRowHeight());
      const int32_t style = formats_.StyleFormat(row.StyleID());
      bool rowOpened = false;
      auto openRow = [&] {
        attrs_.Add(kR, rowNumber_, false);
        if (style != 0) {
          attrs_.Add(kS, DecimalText(style), false);
          attrs_.Add(kCustomFormat, kOne, false);
        }
        if (customHeight) {
          attrs_.Add(kHt, FormatDecimals(row.Height(), 2), false);
          attrs_.Add(kCustomHeight, kOne, false);
        }
        if (row.Hidden()) attrs_.Add(kHidden, kOne, false);
        writer_.WriteStartTag(kRowTag, false, false, false);
        attrs_.Clear();
        rowOpened = true;
      };
      if (customHeight || style != 0 || row.Hidden()) openRow();
      for (int32_t c = 0; c < columns; ++c) {
        const TKCell& cell = *sheet_.Cell(c, r);
        if (!cell.HRef().empty()) AddLink(c, r, part_.Keep(cell));
        if (cell.ShowComment()) {
          part_.comments.emplace_back(c, r);
          part_.commentCells.push_back(&part_.Keep(cell));
        }
        if (cell.DataView().empty() && cell.Formula().empty() &&
            formats_.StyleFormat(cell.CellStyle()) == 0)
          continue;
        if (!rowOpened) openRow();
        WriteCell(cell, c);
      }
      if (rowOpened) writer_.WriteEndTag();
    }
    writer_.WriteEndTag();
  }

  void AddLink(int32_t c, int32_t r, const TKCell& cell) {
    links_.push_back({CellRef(c, r), &cell});
    if (cell.HRef()[0] != '#') part_.externalLinks.push_back(links_.back());
  }

  void StartCell(int32_t c, int32_t style, const std::string* type) {
    ref_.assign(columnLetters_[static_cast<std::size_t>(c)]).append(rowNumber_);
    attrs_.Add(kR, ref_, false);
    if (style != 0) attrs_.Add(kS, DecimalText(style), false);
    if (type != nullptr) attrs_.Add(kT, *type, false);
    writer_.WriteStartTag(kCellTag, false, false, false);
    attrs_.Clear();
  }

  void WriteCell(const TKCell& cell, int32_t c) {
    int32_t style = formats_.StyleFormat(cell.CellStyle());
    const std::string data = cell.Data();
    const bool formula = !cell.Formula().empty();
    const std::string* type = nullptr;
    value_.clear();
    if (!data.empty()) {
      switch (cell.CellType()) {
        case KLNumber:
          if (!NumberText(data, value_)) type = TextType(formula);
          break;
        case KLBoolean:
          type = &kTypeBoolean;
          value_ = TextToBool(data, false) ? kOne : kZero;
          break;
        case KLDateTime: {
          double serial = 0;
          if (DateSerial(data, serial)) {
            value_ = Real(serial);
            style = formats_.DateFormat(cell.CellStyle(), serial != std::floor(serial));
          } else {
            type = TextType(formula);
          }
          break;
        }
        case KLError:
          type = IsErrorValue(data) ? &kTypeError : TextType(formula);
          break;
        case KLString:
          type = TextType(formula);
          break;
      }
      if (type == &kTypeString) {
        value_ = DecimalText(strings_.Index(cell.DataView(), style, streamed_));
      } else if (type == &kTypeFormulaString || (type == &kTypeError)) {
        value_ = data;
      }
    }
    if (!formula && value_.empty()) {
      ref_.assign(columnLetters_[static_cast<std::size_t>(c)]).append(rowNumber_);
      attrs_.Add(kR, ref_, false);
      if (style != 0) attrs_.Add(kS, DecimalText(style), false);
      writer_.WriteEmptyTag(kCellTag, false, true);
      attrs_.Clear();
      return;
    }
    StartCell(c, style, type);
    if (formula) {
      formula_ = FormulaToA1(cell.Formula(), c, row_);
      if (!formula_.empty() && formula_[0] == '=') formula_.erase(0, 1);
      writer_.WriteElement(kFormulaTag, formula_, nullptr, false, false, true);
    }
    if (!value_.empty()) writer_.WriteElement(kValueTag, value_, nullptr, false, false, true);
    writer_.WriteEndTag();
  }

  // Texts are shared strings; the text result of a formula is the cell's own.
  static const std::string* TextType(bool formula) {
    return formula ? &kTypeFormulaString : &kTypeString;
  }

  void WriteProtection() {
    if (!sheet_.Protected()) return;
    attrs_.Add("sheet", kOne, false);
    attrs_.Add("objects", kOne, false);
    attrs_.Add("scenarios", kOne, false);
    writer_.WriteEmptyTag("sheetProtection", false, true);
    attrs_.Clear();
  }

  void WriteMergedAreas() {
    const TKMergeCells& merges = sheet_.MergeCells();
    if (merges.Count() == 0) return;
    attrs_.Add("count", DecimalText(merges.Count()), false);
    writer_.WriteStartTag("mergeCells", false, false, true);
    attrs_.Clear();
    for (int32_t i = 0; i < merges.Count(); ++i) {
      const TRect rect = merges.Items(i);
      attrs_.Add("ref", CellRef(rect.Left, rect.Top) + ":" + CellRef(rect.Right, rect.Bottom),
                 false);
      writer_.WriteEmptyTag("mergeCell", false, true);
      attrs_.Clear();
    }
    writer_.WriteEndTag();
  }

  // External targets go through the sheet's relationships; "#Place" stays in the sheet.
  void WriteLinks() {
    if (links_.empty()) return;
    writer_.WriteStartTag("hyperlinks", false, false, false);
    int32_t relationship = 0;
    for (const TKSheetPart::TKLink& link : links_) {
      attrs_.Add("ref", link.ref, false);
      const std::string& target = link.cell->HRef();
      if (target[0] == '#')
        attrs_.Add("location", target.substr(1), false);
      else
        attrs_.Add("r:id", "rId" + DecimalText(++relationship), false);
      if (!link.cell->HRefScreenTip().empty())
        attrs_.Add("tooltip", link.cell->HRefScreenTip(), false);
      writer_.WriteEmptyTag("hyperlink", false, true);
      attrs_.Clear();
    }
    writer_.WriteEndTag();
  }

  void WritePageSetUp() {
    const TKSheetOptions& options = sheet_.SheetOptions();
    if (options.CenterHorizontal()) attrs_.Add("horizontalCentered", kOne, false);
    if (options.CenterVertical()) attrs_.Add("verticalCentered", kOne, false);
    if (attrs_.Count() > 0) writer_.WriteEmptyTag("printOptions", false, true);
    attrs_.Clear();
    attrs_.Add("left", Inches(options.MarginLeft()), false);
    attrs_.Add("right", Inches(options.MarginRight()), false);
    attrs_.Add("top", Inches(options.MarginTop()), false);
    attrs_.Add("bottom", Inches(options.MarginBottom()), false);
    attrs_.Add("header", Inches(options.HeaderMargin()), false);
    attrs_.Add("footer", Inches(options.FooterMargin()), false);
    writer_.WriteEmptyTag("pageMargins", false, true);
    attrs_.Clear();
    if (options.PaperSize() != 0) attrs_.Add("paperSize", DecimalText(options.PaperSize()), false);
    if (options.StartPageNumber() != 1)
      attrs_.Add("firstPageNumber", DecimalText(options.StartPageNumber()), false);
    attrs_.Add("orientation", options.PortraitOrientation() ? "portrait" : "landscape", false);
    if (options.StartPageNumber() != 1) attrs_.Add("useFirstPageNumber", kOne, false);
    writer_.WriteEmptyTag("pageSetup", false, true);
    attrs_.Clear();
    if (options.HeaderData().empty() && options.FooterData().empty()) return;
    writer_.WriteStartTag("headerFooter", false, false, false);
    if (!options.HeaderData().empty())
      writer_.WriteElement("oddHeader", SectionedText(options.HeaderData()), nullptr, false, false,
                           true);
    if (!options.FooterData().empty())
      writer_.WriteElement("oddFooter", SectionedText(options.FooterData()), nullptr, false, false,
                           true);
    writer_.WriteEndTag();
  }

  // Manual breaks before a row or column (the first one never has one), by the number of
  // the row or column before the break.
  template <typename HasBreak>
  void WriteBreaks(const char* element, int32_t count, int32_t max, HasBreak hasBreak) {
    std::vector<int32_t> breaks;
    for (int32_t i = 1; i < count; ++i)
      if (hasBreak(i)) breaks.push_back(i);
    if (breaks.empty()) return;
    const std::string total = DecimalText(static_cast<int64_t>(breaks.size()));
    attrs_.Add("count", total, false);
    attrs_.Add("manualBreakCount", total, false);
    writer_.WriteStartTag(element, false, false, true);
    attrs_.Clear();
    for (const int32_t at : breaks) {
      attrs_.Add("id", DecimalText(at), false);
      attrs_.Add("max", DecimalText(max), false);
      attrs_.Add("man", kOne, false);
      writer_.WriteEmptyTag("brk", false, true);
      attrs_.Clear();
    }
    writer_.WriteEndTag();
  }

  TKsspXMLWriter& writer_;
  TKAttributes& attrs_;
  const TKelvane& workbook_;
  const TKSheet& sheet_;
  TKSheetPart& part_;
  TKSharedStrings& strings_;
  TKCellFormats& formats_;
  std::vector<std::string> columnLetters_;
  std::vector<TKSheetPart::TKLink> links_;
  std::string rowNumber_;
  int32_t row_ = 0;
  std::string ref_;
  std::string value_;
  std::string formula_;
  const bool streamed_ = sheet_.StreamsRows();
};

}  // namespace

void WriteWorksheet(TKsspXMLWriter& writer, const TKelvane& workbook, TKSheetPart& part,
                    bool selected, TKSharedStrings& strings, TKCellFormats& formats) {
  TKWorksheetWriter(writer, workbook, part, strings, formats).Write(selected);
}

}  // namespace kelvane::xlsx
