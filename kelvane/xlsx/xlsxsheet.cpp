// One worksheet part, its elements in the order the format fixes: properties, dimension,
// view, row defaults, columns, the cells row by row, protection, merged areas, links,
// page set-up, breaks and the comment drawing.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "kelvane/formula/formula.h"
#include "kelvane/model/detail/rowcells.h"
#include "kelvane/save/detail/linktarget.h"
#include "kelvane/save/detail/outline.h"
#include "kelvane/save/mergescanner.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/detail/xlsxparts.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane::xlsx {

namespace {

using detail::kInline;
using detail::kOnNewLine;
using detail::kVerbatim;
using detail::TKElementWriter;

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
// Points are 1/72 inch and pixels here 1/96 inch, so 15 points are 20 pixels.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// The width of a digit of the standard font in pixels, the unit of column widths.
constexpr double kDigitWidth = 7;

// The error values a cell can hold.
bool IsErrorValue(const std::string& text) {
  // The comparison is exact, case included: "#N/A" is an error value, "#n/a" is not. WriteCell
  // writes an error cell with any other content as text, since the error type allows only known
  // values.
  static constexpr std::array<std::string_view, 8> kErrors = {
      "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA"};
  for (const std::string_view error : kErrors)
    if (text == error) return true;
  return false;
}

using detail::DecimalText;

// Shortest text that reads back as value.
std::string Real(double value) {
  // Without a precision argument to_chars gives the shortest form that reads back exactly,
  // whatever the locale. No double needs more than 24 characters that way, so the buffer cannot
  // run out and the error code need not be looked at.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Lengths to inches, rounded to a hundredth of a millimetre's worth of digits.
std::string Inches(uint16_t mm) {
  // For example, a margin of 25 mm gives 25 / 25.4 = 0.984252.
  return FormatDecimals(mm / kMMPerInch, 6);
}

// A column width in points as the format counts it: digits of the standard font, in
// 1/256 steps.
std::string ColumnWidthText(double points) {
  // For example, 48 points are 64 pixels; 64 / 7 * 256 is 2340.57, cut to 2340, and 2340 / 256
  // gives 9.140625 characters. Eight decimals hold any multiple of 1/256 exactly.
  const double characters = std::floor(points * kPixelsPerPoint / kDigitWidth * 256) / 256;
  return FormatDecimals(characters, 8);
}

// May be asked at any position, also at or past the end, where it answers false. Only L, C and R
// open a section; other codes such as &P belong to the section they stand in.
bool IsSectionCode(const std::string& text, std::size_t at) {
  return at + 1 < text.size() && text[at] == '&' &&
         (text[at + 1] == 'L' || text[at + 1] == 'C' || text[at + 1] == 'R');
}

// A header or footer text that begins with its section: text before any &L, &C or &R is
// centred, and readers that split the sections expect the code. A section left empty
// (its code followed by another or by the end, once the bytes XML cannot hold are gone) is
// left out, as readers refuse an empty one; "" when no section holds anything.
std::string SectionedText(const std::string& data) {
  // What the XML writer leaves out: control bytes, U+FFFE and U+FFFF.
  std::string text;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    // U+FFFE and U+FFFF are the bytes EF BF BE and EF BF BF. The third byte is checked because
    // other characters share the first two, such as U+FFFD, and are kept. Two bytes are skipped
    // here and the third by the loop.
    if (data.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < data.size() &&
        (data[i + 2] == '\xBE' || data[i + 2] == '\xBF')) {
      i += 2;
      continue;
    }
    // Bytes from 0x80 up pass as well, so characters of several bytes stay whole.
    if (byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r') text += data[i];
  }
  // Tested after the stripping, so a control byte in front of a section code does not hide it.
  // "Page &P" becomes "&CPage &P", and an empty text becomes a bare "&C", which the loop drops.
  if (!IsSectionCode(text, 0)) text.insert(0, "&C");
  std::string result;
  std::size_t section = 0;  // where the current section's code stands
  // Starts behind the first code, which is certain to be there by now, and runs one step past the
  // last character so that the last section is closed too. In "&L&CTitle" the section at 0 is only
  // 2 long and is dropped; the one at 2 is kept, giving "&CTitle".
  for (std::size_t i = 2; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      ++i;  // "&&" is a literal ampersand
      continue;
    }
    if (i == text.size() || IsSectionCode(text, i)) {
      if (i - section > 2) result.append(text, section, i - section);
      section = i;
      // Steps onto the letter of the code, and the loop then steps past it, so the search goes on
      // in the section's content.
      ++i;
    }
  }
  return result;
}

// Column and row count from 0 here and from 1 in the text: column 2, row 4 is "C5". The sum is
// made in 64 bits so that the largest row number cannot overflow.
std::string CellRef(int32_t column, int32_t row) {
  return ColumnLetters(column, true) + DecimalText(int64_t{row} + 1);
}

// Writes one sheet in a single forward pass. Write emits the elements in turn; WriteSheetData is
// the only step that visits the cells, and on the way it fills the shared strings, the date
// formats, the links and the comments that later steps and later parts need. An object serves one
// sheet and one call of Write, because the links and the row state are not reset.
class TKWorksheetWriter {
 public:
  TKWorksheetWriter(TKsspXMLWriter& writer, const TKelvane& workbook, TKSheetPart& part,
                    TKSharedStrings& strings, TKCellFormats& formats)
      : out_(writer),
        workbook_(workbook),
        sheet_(*part.sheet),
        part_(part),
        strings_(strings),
        formats_(formats) {
    // The letters are made once per column, so that each cell's reference is only two strings
    // joined.
    columnLetters_.reserve(static_cast<std::size_t>(sheet_.ColumnCount()));
    for (int32_t c = 0; c < sheet_.ColumnCount(); ++c)
      columnLetters_.push_back(ColumnLetters(c, true));
  }

  void Write(bool selected) {
    out_.Start("worksheet", {{"xmlns", kMainNamespace}, {"xmlns:r", kRelationshipsNamespace}},
               kOnNewLine | kVerbatim);
    WriteSheetProperties();
    WriteDimension();
    WriteSheetView(selected);
    WriteFormat();
    WriteColumns();
    // Has to run before WriteLinks and before the test for comments below, since both use lists
    // that this call fills.
    WriteSheetData();
    WriteProtection();
    WriteAutoFilter();
    WriteMergedAreas();
    WriteConditionalFormats(out_, sheet_, formats_);
    WriteDataValidations(out_, sheet_);
    WriteLinks();
    WritePageSetUp();
    // The limits are the last column and the last row counted from 0: a row break spans columns 0
    // to 16383, a column break rows 0 to 1048575.
    WriteBreaks("rowBreaks", sheet_.RowCount(), 16383,
                [this](int32_t r) { return sheet_.Rows(r)->PageBreak(); });
    WriteBreaks("colBreaks", sheet_.ColumnCount(), 1048575,
                [this](int32_t c) { return sheet_.Columns(c)->PageBreak(); });
    // PlanDrawing and PlanComments supply the relationship ids at the moment they are needed,
    // which is why the sheet's relationships part can be written only after this one.
    if (part_.HasDrawing()) out_.Empty("drawing", {{"r:id", PlanDrawing(part_)}}, kInline);
    if (!part_.comments.empty())
      out_.Empty("legacyDrawing", {{"r:id", PlanComments(part_)}}, kInline);
    out_.End();
  }

 private:
  void WriteSheetProperties() {
    const TKSheetOptions& options = sheet_.SheetOptions();
    const bool fit = options.FitsToPages();
    const bool outline = !options.SummaryRowsBelow() || !options.SummaryColumnsRight();
    // clWindow stands for a tab without a colour of its own. With that, no fitting to pages and
    // summaries in their usual places, the whole element is left out.
    if (sheet_.TabColor() == clWindow && !fit && !outline) return;
    out_.Start("sheetPr", kInline | kVerbatim);
    if (sheet_.TabColor() != clWindow)
      out_.Empty("tabColor", {{"rgb", "FF" + ColorToHex(sheet_.TabColor())}}, kInline);
    if (outline)
      out_.Empty("outlinePr",
                 {{"summaryBelow", kZero, !options.SummaryRowsBelow()},
                  {"summaryRight", kZero, !options.SummaryColumnsRight()}},
                 kInline);
    if (fit) out_.Empty("pageSetUpPr", {{"fitToPage", kOne}}, kInline);
    out_.End();
  }

  void WriteDimension() {
    // The range comes from the size of the grid, not from the cells in use: 3 columns and 10 rows
    // give "A1:C10". A sheet of one cell, or one without rows or columns, keeps the plain "A1".
    std::string ref = "A1";
    if (sheet_.ColumnCount() > 0 && sheet_.RowCount() > 0 &&
        (sheet_.ColumnCount() > 1 || sheet_.RowCount() > 1))
      ref.append(":").append(CellRef(sheet_.ColumnCount() - 1, sheet_.RowCount() - 1));
    out_.Empty("dimension", {{"ref", ref}}, kInline);
  }

  void WriteSheetView(bool selected) {
    out_.Start("sheetViews", kInline | kVerbatim);
    const TKSheetOptions& options = sheet_.SheetOptions();
    const bool active = options.ActiveCol() != 0 || options.ActiveRow() != 0;
    const bool panes = options.PaneState() != KPaneNone;
    TKAttributes& view = out_.NewList();
    // Only settings that differ from the format's defaults are written, so an ordinary sheet has
    // little more than workbookViewId here.
    if (options.ShowFormulas()) view.Add("showFormulas", kOne, false);
    if (!options.ShowGridLines()) view.Add("showGridLines", kZero, false);
    if (!options.ShowHeadings()) view.Add("showRowColHeaders", kZero, false);
    if (selected) view.Add("tabSelected", kOne, false);
    if (sheet_.RightToLeft()) view.Add("rightToLeft", kOne, false);
    if (options.Zoom() != 100) view.Add("zoomScale", DecimalText(options.Zoom()), false);
    view.Add("workbookViewId", kZero, false);
    if (!active && !panes) {
      out_.Empty("sheetView", view, kInline);
    } else {
      out_.Start("sheetView", view, kInline);
      if (panes) WritePane(options);
      const std::string cell = CellRef(options.ActiveCol(), options.ActiveRow());
      // With panes but the cursor on the first cell, the selection names only the pane. Without
      // panes it carries only the cell.
      out_.Empty("selection",
                 {{"pane", PaneName(options.ActivePane()), panes},
                  {"activeCell", cell, active},
                  {"sqref", cell, active}},
                 kInline);
      out_.End();
    }
    out_.End();
  }

  static const char* PaneName(TKPane pane) {
    switch (pane) {
      case KPaneTopRight:
        return "topRight";
      case KPaneBottomLeft:
        return "bottomLeft";
      case KPaneBottomRight:
        return "bottomRight";
      default:
        return "topLeft";
    }
  }

  // Frozen panes count columns and rows; split ones are placed in 1/20 point.
  void WritePane(const TKSheetOptions& options) {
    const bool frozen = options.PaneState() == KPaneFrozen;
    // A split at 36 points is written as 720, while a frozen count is written as it stands. A zero
    // leaves its attribute out, so freezing only the first row gives ySplit "1" and no xSplit.
    const double x = frozen ? options.FreezeColumn() : options.SplitX() * 20;
    const double y = frozen ? options.FreezeRow() : options.SplitY() * 20;
    const bool scrolled = options.PaneTopLeftColumn() != 0 || options.PaneTopLeftRow() != 0;
    out_.Empty("pane",
               {{"xSplit", FormatDecimals(x, 0), x > 0},
                {"ySplit", FormatDecimals(y, 0), y > 0},
                {"topLeftCell", CellRef(options.PaneTopLeftColumn(), options.PaneTopLeftRow()),
                 frozen || scrolled},
                {"activePane", PaneName(options.ActivePane())},
                {"state", "frozen", frozen}},
               kInline);
  }

  // The deepest row and column groups, which readers make room for. A sheet that streams
  // its rows tells its rows' only as they are written.
  void WriteFormat() {
    // For a streamed sheet the level stays 0 and the attribute is left out, because reading every
    // row here would use up rows that the cell pass still needs.
    const uint8_t rowLevel = streamed_ ? 0 : MaxOutlineLevel(sheet_.RowCount(), [this](int32_t r) {
      return sheet_.Rows(r)->OutlineLevel();
    });
    const uint8_t columnLevel = MaxOutlineLevel(
        sheet_.ColumnCount(), [this](int32_t c) { return sheet_.Columns(c)->OutlineLevel(); });
    out_.Empty("sheetFormatPr",
               {{"defaultColWidth", ColumnWidthText(sheet_.DefaultColumnWidth())},
                {"defaultRowHeight", FormatDecimals(sheet_.DefaultRowHeight(), 2)},
                {kCustomHeight, kOne},
                {"outlineLevelRow", DecimalText(rowLevel), rowLevel != 0},
                {"outlineLevelCol", DecimalText(columnLevel), columnLevel != 0}},
               kInline);
  }

  template <typename Level>
  static uint8_t MaxOutlineLevel(int32_t count, Level level) {
    uint8_t max = 0;
    for (int32_t i = 0; i < count; ++i)
      max = std::max(max, level(i));
    return max;
  }

  // One col element per run of columns with the same width, visibility, style and outline.
  void WriteColumns() {
    const int32_t count = sheet_.ColumnCount();
    if (count == 0) return;
    // Worked out for the full width before anything is written, since a summary column can stand
    // on either side of its group and so depends on columns before or after it.
    const std::vector<bool> collapsed = detail::CollapsedSummaries(
        count, sheet_.SheetOptions().SummaryColumnsRight(),
        [this](int32_t c) { return sheet_.Columns(c)->OutlineLevel(); },
        [this](int32_t c) { return sheet_.Columns(c)->Hidden(); });
    out_.Start("cols", kInline | kVerbatim);
    // Each turn writes one run and goes on behind it. With four columns of which the first three
    // are alike, the result is min 1, max 3 and then min 4, max 4.
    for (int32_t first = 0; first < count;) {
      const TKColOptions& column = *sheet_.Columns(first);
      const bool summary = collapsed[static_cast<std::size_t>(first)];
      int32_t last = first;
      while (last + 1 < count) {
        const TKColOptions& next = *sheet_.Columns(last + 1);
        // Styles are compared by the format they lead to and not by their ids, so columns whose
        // different styles share a format still join. Every property written below has to be
        // compared here, or a run would give some columns the values of its first one.
        if (next.Width() != column.Width() || next.Hidden() != column.Hidden() ||
            formats_.StyleFormat(next.StyleID()) != formats_.StyleFormat(column.StyleID()) ||
            next.OutlineLevel() != column.OutlineLevel() ||
            collapsed[static_cast<std::size_t>(last + 1)] != summary)
          break;
        ++last;
      }
      const int32_t style = formats_.StyleFormat(column.StyleID());
      out_.Empty("col",
                 {{"min", DecimalText(first + 1)},
                  {"max", DecimalText(last + 1)},
                  {"width", ColumnWidthText(column.Width())},
                  {"style", DecimalText(style), style != 0},
                  {kHidden, kOne, column.Hidden()},
                  {"customWidth", kOne},
                  {"outlineLevel", DecimalText(column.OutlineLevel()), column.OutlineLevel() != 0},
                  {"collapsed", kOne, summary}},
                 kInline);
      first = last + 1;
    }
    out_.End();
  }

  // Whether row r is the summary of a collapsed group. Rows that stream are seen once, in
  // order, so their summaries are marked only when they stand below the groups.
  bool CollapsedSummaryRow(int32_t r, const TKRowOptions& row) {
    // When rows can be read at will, the marks for all of them are made at row 0 and looked up
    // afterwards, so the calls must begin with row 0.
    if (!streamed_) {
      if (r == 0)
        rowSummaries_ = detail::CollapsedSummaries(
            sheet_.RowCount(), sheet_.SheetOptions().SummaryRowsBelow(),
            [this](int32_t i) { return sheet_.Rows(i)->OutlineLevel(); },
            [this](int32_t i) { return sheet_.Rows(i)->Hidden(); });
      return rowSummaries_[static_cast<std::size_t>(r)];
    }
    // The tracker must see every row, even where summaries stand above their groups and the answer
    // is not used. Moving this call behind the && could make it skip rows and lose track of the
    // levels.
    const bool summary = rowTracker_.Next(row.OutlineLevel(), row.Hidden());
    return summary && sheet_.SheetOptions().SummaryRowsBelow();
  }

  void WriteSheetData() {
    const int32_t rows = sheet_.RowCount();
    const int32_t columns = sheet_.ColumnCount();
    out_.Start("sheetData", kInline | kVerbatim);
    // The scanner follows the rows in order: StartRow comes before any question about a column of
    // that row.
    TKMergeScanner merges(sheet_.MergeCells());
    for (int32_t r = 0; r < rows; ++r) {
      const TKRowOptions& row = *sheet_.Rows(r);
      rowNumber_ = DecimalText(int64_t{r} + 1);
      row_ = r;
      // Heights are compared at hundredths because they are written with two decimals. A
      // difference that would not show in the file does not make the height a custom one.
      const bool customHeight =
          !row.AutoFit() || !EqualAtHundredths(row.Height(), sheet_.DefaultRowHeight());
      const int32_t style = formats_.StyleFormat(row.StyleID());
      // Called exactly once for every row, whether or not the row gets an element, because the
      // streamed case counts on seeing them all.
      const bool summary = CollapsedSummaryRow(r, row);
      bool rowOpened = false;
      // The row element is opened late, so a row without properties of its own and without cells
      // to write leaves nothing in the part. The attribute list is shared with the cells, so the
      // row must be started before the first cell refills it.
      auto openRow = [&] {
        attrs_.Clear();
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
        if (row.OutlineLevel() != 0)
          attrs_.Add("outlineLevel", DecimalText(row.OutlineLevel()), false);
        if (summary) attrs_.Add("collapsed", kOne, false);
        out_.Start(kRowTag, attrs_, kInline | kVerbatim);
        rowOpened = true;
      };
      // A row with a property of its own is written even if none of its cells is. Otherwise the
      // first cell worth writing opens it.
      if (customHeight || style != 0 || row.Hidden() || row.OutlineLevel() != 0 || summary)
        openRow();
      // The values of a streamed row that a chart shows are taken while the row is current.
      if (offerRows_) part_.drawings->OfferRow(part_.position, r);
      const modeldetail::TRowCells cells(sheet_, r);
      merges.StartRow(r);
      for (int32_t c = 0; c < columns; ++c) {
        const TKCell& cell = cells[c];
        // A cell a merged area covers shows neither link nor comment, as in the other
        // formats; readers drop them.
        const bool covered = merges.InMergeRange(c) >= 0 && merges.InLeftTopCorner(c) < 0;
        // The link is written after all rows, when a streamed row is no longer current, so the
        // list points to the cell that Keep returns and not to the one at hand.
        if (!cell.HRef().empty() && !covered) AddLink(c, r, part_.Keep(cell));
        if (cell.ShowComment() && !covered) {
          // The two lists run in parallel: entry i of commentCells belongs to position i of
          // comments, so they must grow together.
          part_.comments.emplace_back(c, r);
          part_.commentCells.push_back(&part_.Keep(cell));
        }
        // Nothing to show and the default format: the cell gets no element. Its link and comment
        // were taken above, so an empty cell does not lose them here.
        if (cell.DataView().empty() && cell.Formula().empty() &&
            formats_.StyleFormat(cell.CellStyle()) == 0)
          continue;
        if (!rowOpened) openRow();
        WriteCell(cell, c);
      }
      if (rowOpened) out_.End();
    }
    out_.End();
  }

  void AddLink(int32_t c, int32_t r, const TKCell& cell) {
    links_.push_back({CellRef(c, r), &cell});
  }

  void StartCell(int32_t c, int32_t style, const std::string* type) {
    // Takes the row from rowNumber_, so it works only for the row that is being written. The
    // element is left open for the caller to fill and end.
    ref_.assign(columnLetters_[static_cast<std::size_t>(c)]).append(rowNumber_);
    attrs_.Clear();
    attrs_.Add(kR, ref_, false);
    if (style != 0) attrs_.Add(kS, DecimalText(style), false);
    if (type != nullptr) attrs_.Add(kT, *type, false);
    out_.Start(kCellTag, attrs_, kInline | kVerbatim);
  }

  // Works out type, style and value first and only then writes, as all three depend on how the
  // content reads. A number has no type, a text holds the index of a shared string, and a formula
  // adds its own element before the cached result.
  void WriteCell(const TKCell& cell, int32_t c) {
    int32_t style = formats_.StyleFormat(cell.CellStyle());
    // A formula with nothing but "=" signs has nothing to compute: it stays the cell's text.
    formula_.clear();
    if (!cell.Formula().empty()) {
      // References to sheets whose names were changed for this save are renamed first. The column
      // and row of the cell are passed along because relative references can be turned into A1
      // form only from where the formula stands.
      formula_ =
          FormulaToA1(part_.renames != nullptr ? RenameFormulaSheets(cell.Formula(), *part_.renames)
                                               : cell.Formula(),
                      c, row_);
      if (!formula_.empty() && formula_[0] == '=') formula_.erase(0, 1);
    }
    const bool formula = formula_.find_first_not_of("= \t\r\n") != std::string::npos;
    // A cell that holds only "=" signs and no value shows those signs as its text. In the other
    // cases the content is the cell's data, which for a formula is its last result.
    const std::string data = !formula && cell.DataView().empty() ? cell.Formula() : cell.Data();
    const std::string* type = nullptr;
    value_.clear();
    if (!data.empty()) {
      switch (cell.CellType()) {
        case KLNumber:
          // A number cell whose content does not read as a number is written as text, so the
          // content is kept rather than put into a numeric value that readers would refuse.
          if (!NumberDataText(data, value_)) type = TextType(formula);
          break;
        case KLBoolean:
          type = &kTypeBoolean;
          value_ = TextToBool(data, false) ? kOne : kZero;
          break;
        case KLDateTime: {
          double serial = 0;
          // The serial counts days, so a fraction is a time of day: 1 takes the date format and
          // 1.5 the one with a time. A date the format cannot count, such as one in 1850, is
          // written as text.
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
        // The formula's text is no text of the cell's own: the strings keep a copy of it.
        const bool ownText = !cell.DataView().empty();
        // The table may keep a mere view of a text that lives on in the model. A streamed row's
        // text goes away with the row and data goes away with this call, so those are copied. The
        // style goes along because marked-up texts with the same characters but different formats
        // need separate entries.
        value_ = DecimalText(strings_.Index(ownText ? cell.DataView() : std::string_view(data),
                                            style, streamed_ || !ownText));
      } else if (type == &kTypeFormulaString || (type == &kTypeError)) {
        // Error values and text results of formulas stand in the cell itself. The other types have
        // their value by now.
        value_ = data;
      }
    }
    // Only the style is left to show, so the cell becomes an empty element without a type.
    if (!formula && value_.empty()) {
      ref_.assign(columnLetters_[static_cast<std::size_t>(c)]).append(rowNumber_);
      attrs_.Clear();
      attrs_.Add(kR, ref_, false);
      if (style != 0) attrs_.Add(kS, DecimalText(style), false);
      out_.Empty(kCellTag, attrs_, kInline);
      return;
    }
    StartCell(c, style, type);
    // The format wants the formula before its value. A formula without a cached result gets no
    // value element, and readers compute it on opening.
    if (formula) out_.Element(kFormulaTag, formula_, kInline);
    if (!value_.empty()) out_.Element(kValueTag, value_, kInline);
    out_.End();
  }

  // Texts are shared strings; the text result of a formula is the cell's own.
  static const std::string* TextType(bool formula) {
    return formula ? &kTypeFormulaString : &kTypeString;
  }

  void WriteProtection() {
    if (!sheet_.Protected()) return;
    // Drawn objects and scenarios are locked along with the cells.
    out_.Empty("sheetProtection", {{"sheet", kOne}, {"objects", kOne}, {"scenarios", kOne}},
               kInline);
  }

  // The filter buttons over the range and each column's criterion.
  void WriteAutoFilter() {
    const TKAutoFilter& filter = sheet_.Features().AutoFilter;
    if (filter.Empty()) return;
    const std::string ref = CellRef(filter.Range.Left, filter.Range.Top) + ":" +
                            CellRef(filter.Range.Right, filter.Range.Bottom);
    // Without criteria the element only places the buttons and has no children.
    if (filter.Criteria.empty()) {
      out_.Empty("autoFilter", {{"ref", ref}}, kInline);
      return;
    }
    out_.Start("autoFilter", {{"ref", ref}}, kInline);
    for (const TKFilterCriterion& criterion : filter.Criteria)
      WriteFilterColumn(criterion);
    out_.End();
  }

  void WriteFilterColumn(const TKFilterCriterion& criterion) {
    // The format counts colId from the left edge of the filter range, starting at 0. The
    // criterion's column is written unchanged, so it must be counted that way: for a range C1:F9,
    // column D is 1.
    out_.Start("filterColumn", {{"colId", DecimalText(criterion.Column)}}, kInline);
    switch (criterion.Kind) {
      case KFValues:
        out_.Start("filters", kInline);
        for (const std::string& value : criterion.Values)
          out_.Empty("filter", {{"val", value}}, kInline);
        out_.End();
        break;
      case KFCompare:
        out_.Start("customFilters", kInline);
        // Equality is what the format assumes when no operator is given, so only the other
        // comparisons name one.
        out_.Empty(
            "customFilter",
            {{"operator", CompareOperatorName(criterion.Operator), criterion.Operator != KCEqual},
             {"val", criterion.Value}},
            kInline);
        out_.End();
        break;
      case KFTop:
        // Both flags stated: a reader that takes an absent one for false reads the
        // largest values as the smallest.
        out_.Empty("top10",
                   {{"top", criterion.Bottom ? kZero : kOne},
                    {"percent", criterion.Percent ? kOne : kZero},
                    {"val", DecimalText(criterion.Count)}},
                   kInline);
        break;
    }
    out_.End();
  }

  void WriteMergedAreas() {
    const TKMergeCells& merges = sheet_.MergeCells();
    // The format does not allow a mergeCells element without children, so a sheet without merged
    // areas gets none.
    if (merges.Count() == 0) return;
    out_.Start("mergeCells", {{"count", DecimalText(merges.Count())}}, kInline);
    for (int32_t i = 0; i < merges.Count(); ++i) {
      const TRect rect = merges.Items(i);
      // Right and Bottom are the last column and row inside the area, not one past it: left 0, top
      // 0, right 1, bottom 2 gives "A1:B3".
      out_.Empty("mergeCell",
                 {{"ref", CellRef(rect.Left, rect.Top) + ":" + CellRef(rect.Right, rect.Bottom)}},
                 kInline);
    }
    out_.End();
  }

  // External targets go through the sheet's relationships; "#Place" stays in the sheet.
  void WriteLinks() {
    if (links_.empty()) return;
    out_.Start("hyperlinks", kInline | kVerbatim);
    const std::string type = std::string(kOfficeRelationshipTypes) + "hyperlink";
    for (const TKSheetPart::TKLink& link : links_) {
      TKAttributes& attrs = out_.NewList();
      attrs.Add("ref", link.ref, false);
      const std::string& target = link.cell->HRef();
      // The first character can be read without a test because WriteSheetData collects only links
      // with a target. "#Sheet2!A1" loses its "#" and becomes the location "Sheet2!A1"; other
      // targets are entered in the plan and referred to by id.
      if (target[0] == '#')
        attrs.Add("location", target.substr(1), false);
      else
        attrs.Add("r:id",
                  part_.plan->RelateExternal(part_.planPart, detail::LinkTargetURI(target), type),
                  false);
      if (!link.cell->HRefScreenTip().empty())
        attrs.Add("tooltip", link.cell->HRefScreenTip(), false);
      out_.Empty("hyperlink", attrs, kInline);
    }
    out_.End();
  }

  void WritePageSetUp() {
    const TKSheetOptions& options = sheet_.SheetOptions();
    if (options.CenterHorizontal() || options.CenterVertical() || options.PrintGridLines() ||
        options.PrintHeadings())
      out_.Empty("printOptions",
                 {{"horizontalCentered", kOne, options.CenterHorizontal()},
                  {"verticalCentered", kOne, options.CenterVertical()},
                  {"headings", kOne, options.PrintHeadings()},
                  {"gridLines", kOne, options.PrintGridLines()}},
                 kInline);
    out_.Empty("pageMargins",
               {{"left", Inches(options.MarginLeft())},
                {"right", Inches(options.MarginRight())},
                {"top", Inches(options.MarginTop())},
                {"bottom", Inches(options.MarginBottom())},
                {"header", Inches(options.HeaderMargin())},
                {"footer", Inches(options.FooterMargin())}},
               kInline);
    // The number is given only together with useFirstPageNumber, so a sheet that starts at page 1
    // has neither attribute.
    const bool firstPage = options.StartPageNumber() != 1;
    // The same test decides on fitToPage in WriteSheetProperties. The two must agree, as readers
    // apply the page counts below only when that flag is set.
    const bool fit = options.FitsToPages();
    out_.Empty("pageSetup",
               {{"paperSize", DecimalText(options.PaperSize()), options.PaperSize() != 0},
                {"scale", DecimalText(options.PrintScale()), options.PrintScale() != 100},
                {"firstPageNumber", DecimalText(options.StartPageNumber()), firstPage},
                {"fitToWidth", DecimalText(options.FitToPagesWide()), fit},
                {"fitToHeight", DecimalText(options.FitToPagesTall()), fit},
                {"orientation", options.PortraitOrientation() ? "portrait" : "landscape"},
                {"useFirstPageNumber", kOne, firstPage}},
               kInline);
    const std::string header = SectionedText(options.HeaderData());
    const std::string footer = SectionedText(options.FooterData());
    // Tested on the sectioned texts and not on the sheet's own, since a text of empty sections
    // such as "&L&R" comes back empty.
    if (header.empty() && footer.empty()) return;
    out_.Start("headerFooter", kInline | kVerbatim);
    if (!header.empty()) out_.Element("oddHeader", header, kInline);
    if (!footer.empty()) out_.Element("oddFooter", footer, kInline);
    out_.End();
  }

  // Manual breaks before a row or column (the first one never has one), by the number of
  // the row or column before the break.
  template <typename HasBreak>
  void WriteBreaks(const std::string& element, int32_t count, int32_t max, HasBreak hasBreak) {
    std::vector<int32_t> breaks;
    // The index from 0 of the row after the break equals the number from 1 of the row before it,
    // so it is written unchanged: a break before the sixth row has i = 5 and the id 5.
    for (int32_t i = 1; i < count; ++i)
      if (hasBreak(i)) breaks.push_back(i);
    if (breaks.empty()) return;
    const std::string total = DecimalText(static_cast<int64_t>(breaks.size()));
    // Both counts are the same because every break written here is a manual one.
    out_.Start(element, {{"count", total}, {"manualBreakCount", total}}, kInline);
    for (const int32_t at : breaks)
      out_.Empty("brk", {{"id", DecimalText(at)}, {"max", DecimalText(max)}, {"man", kOne}},
                 kInline);
    out_.End();
  }

  TKElementWriter out_;
  TKAttributes attrs_;  // the list of the row or cell being written
  const TKelvane& workbook_;
  const TKSheet& sheet_;
  TKSheetPart& part_;
  TKSharedStrings& strings_;
  TKCellFormats& formats_;
  std::vector<std::string> columnLetters_;
  // Filled by AddLink during the cell pass and written by WriteLinks after it.
  std::vector<TKSheetPart::TKLink> links_;
  // The current row as text, counted from 1, and below it the same row as a number counted from 0.
  // WriteSheetData sets both before any cell of the row is written.
  std::string rowNumber_;
  int32_t row_ = 0;
  // These three are buffers reused from cell to cell so that their memory is kept. WriteCell
  // clears or reassigns them before use, and nothing may rely on them after the next cell has
  // begun.
  std::string ref_;
  std::string value_;
  std::string formula_;
  // Initialised from sheet_, and offerRows_ in turn from this and part_. Members are set up in the
  // order of their declaration, so these two must stay below the ones they read.
  const bool streamed_ = sheet_.StreamsRows();
  // Used only when rows can be read at will; the tracker below takes its place for streamed rows.
  std::vector<bool> rowSummaries_;
  detail::TKOutlineTracker rowTracker_;
  const bool offerRows_ =
      streamed_ && part_.drawings != nullptr && part_.drawings->WantsRows(part_.position);
};

}  // namespace

void WriteWorksheet(TKsspXMLWriter& writer, const TKelvane& workbook, TKSheetPart& part,
                    bool selected, TKSharedStrings& strings, TKCellFormats& formats) {
  // The writer lasts for this one call. What outlives it is in the arguments: the comments and
  // kept cells in the part, and the new entries in the strings and formats.
  TKWorksheetWriter(writer, workbook, part, strings, formats).Write(selected);
}

}  // namespace kelvane::xlsx
