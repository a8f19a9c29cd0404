// content.xml: automatic styles and one table per written sheet.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelvane/formula/formula.h"
#include "kelvane/model/detail/rowcells.h"
#include "kelvane/ods/detail/odsdrawing.h"
#include "kelvane/ods/detail/odsfeatures.h"
#include "kelvane/ods/detail/odsformats.h"
#include "kelvane/ods/detail/odsframe.h"
#include "kelvane/ods/detail/odsnames.h"
#include "kelvane/ods/detail/odspagesetup.h"
#include "kelvane/ods/ods.h"
#include "kelvane/save/detail/linktarget.h"
#include "kelvane/save/mergescanner.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xml/detail/elements.h"
#include "kelvane/zip/detail/deflatestream.h"

namespace kelvane {

namespace {

using detail::kBlock;
using detail::kInline;
using detail::kOnNewLine;
using detail::kVerbatim;
using detail::TKElementWriter;

// Names used once per cell or row, built once so that no call creates a string for them.
const std::string kTableCell = "table:table-cell";
const std::string kCoveredCell = "table:covered-table-cell";
const std::string kTableRow = "table:table-row";
const std::string kTableColumn = "table:table-column";
const std::string kParagraph = "text:p";
const std::string kLink = "text:a";
const std::string kAnnotation = "office:annotation";
const std::string kCreator = "dc:creator";
const std::string kColumnsSpanned = "table:number-columns-spanned";
const std::string kRowsSpanned = "table:number-rows-spanned";
const std::string kStyleName = "table:style-name";
const std::string kProtected = "table:protected";
const std::string kValue = "office:value";
const std::string kBooleanValue = "office:boolean-value";
const std::string kValueType = "office:value-type";
const std::string kFormula = "table:formula";
const std::string kDefaultCellStyle = "table:default-cell-style-name";
const std::string kVisibility = "table:visibility";
const std::string kDisplay = "office:display";
const std::string kHRef = "xlink:href";
const std::string kLinkType = "xlink:type";
const std::string kSimple = "simple";
const std::string kTitle = "office:title";
const std::string kTrue = "true";
const std::string kFalse = "false";
const std::string kFloat = "float";
const std::string kBoolean = "boolean";
const std::string kString = "string";
const std::string kCollapse = "collapse";
const std::string kDefault = "Default";
const std::string kDateValue = "office:date-value";
const std::string kDate = "date";
const std::string kSpan = "text:span";
const std::string kTextStyleName = "text:style-name";
// The data styles of date cells whose own style shows no date.
const std::string kDefaultDateStyle = "Ndate";
const std::string kDefaultDateTimeStyle = "Ndatetime";

// A width or height in millimetres as centimetres with at most three decimals ("0.###").
// The format takes only lengths above zero: a size of zero or below (which the model can
// hold) is the shortest length it can write.
std::string CentimetreText(double mm) {
  std::string text = FormatDecimals(mm / 10, 3);
  if (text == "0" || text[0] == '-') text = "0.001";
  return text + "cm";
}

// Whether text needs space elements to keep its blanks: readers collapse a run of blanks
// to one and drop blanks at the start of a paragraph, and take a tab for a blank.
bool NeedsSpaceElements(std::string_view text) {
  return (!text.empty() && text.front() == ' ') || text.find("  ") != std::string_view::npos ||
         text.find('\t') != std::string_view::npos;
}

// Appends text escaped, every blank after a blank (or at the start of the paragraph, when
// afterBlank is set) as text:s, every tab as text:tab. afterBlank then tells whether text
// ended in a blank.
void AppendParagraphText(std::string& out, std::string_view text, bool& afterBlank) {
  int32_t pending = 0;  // blanks still to write as one text:s
  const auto flush = [&] {
    if (pending == 1) out.append("<text:s/>");
    if (pending > 1)
      out.append("<text:s text:c=\"").append(detail::DecimalText(pending)).append("\"/>");
    pending = 0;
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    if (!end && text[i] != ' ' && text[i] != '\t') continue;
    if (i > start) {
      flush();
      AppendEscapedXML(out, text.substr(start, i - start), true);
      afterBlank = false;
    }
    start = i + 1;
    if (end) break;
    if (text[i] == '\t') {
      flush();
      out.append("<text:tab/>");
      afterBlank = false;
    } else if (afterBlank) {
      ++pending;
    } else {
      out.push_back(' ');
      afterBlank = true;
    }
  }
  flush();
}

// A style number is the position, over all written sheets, of the first column (or row)
// with the same pixel size and page break. Keyed lookup keeps this linear.
class TKStyleNumbering {
 public:
  // The number for the item at running position, and whether it is new (to be written).
  bool Number(int32_t pixels, bool pageBreak, int32_t position, int32_t& number) {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(pixels)) << 1) |
                         static_cast<uint64_t>(pageBreak);
    const auto [it, inserted] = numbers_.try_emplace(key, position);
    number = it->second;
    return inserted;
  }

 private:
  std::unordered_map<uint64_t, int32_t> numbers_;
};

// Forwards to a target that can change between writes.
class TKSwitchingStream : public TStream {
 public:
  explicit TKSwitchingStream(TStream* target) : target_(target) {}
  std::size_t Write(const void* buffer, std::size_t count) override {
    return target_->Write(buffer, count);
  }
  void SwitchTo(TStream* target) { target_ = target; }

 private:
  TStream* target_;
};

// An unnamed temporary file that holds bytes until they are copied to another stream.
class TKSpoolStream : public TStream {
 public:
  TKSpoolStream() : file_(std::tmpfile()) {
    if (file_ == nullptr)
      throw EFileError(std::string("Cannot create a temporary file: ") + std::strerror(errno));
  }
  TKSpoolStream(const TKSpoolStream&) = delete;
  TKSpoolStream& operator=(const TKSpoolStream&) = delete;
  ~TKSpoolStream() override { std::fclose(file_); }

  std::size_t Write(const void* buffer, std::size_t count) override {
    const std::size_t written = std::fwrite(buffer, 1, count, file_);
    if (written < count)
      throw EFileError(std::string("Cannot write a temporary file: ") + std::strerror(errno));
    return written;
  }
  // Writes the first size bytes held to target.
  void CopyTo(TStream& target, uint64_t size) {
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
      throw EFileError(std::string("Cannot read a temporary file: ") + std::strerror(errno));
    std::vector<char> block(std::size_t{1} << 20);
    while (size > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(size, block.size()));
      const std::size_t got = std::fread(block.data(), 1, want, file_);
      if (got == 0)
        throw EFileError(std::string("Cannot read a temporary file: ") + std::strerror(errno));
      target.WriteBuffer(block.data(), got);
      size -= got;
    }
  }

 private:
  std::FILE* file_;
};

// Counts the bytes that pass to another stream.
class TKCountingStream : public TStream {
 public:
  explicit TKCountingStream(TStream& target) : target_(target) {}
  std::size_t Write(const void* buffer, std::size_t count) override {
    const std::size_t written = target_.Write(buffer, count);
    count_ += written;
    return written;
  }
  uint64_t Count() const { return count_; }

 private:
  TStream& target_;
  uint64_t count_ = 0;
};

// A row style: height, page break, optimal height and background of the first row that
// asks for it.
struct TKRowStyle {
  int32_t number;
  bool pageBreak;
  double heightMM;
  bool optimalHeight;
  int32_t styleID;
};

TKRowStyle RowStyleOf(const TKSheet& sheet, const TKRowOptions& row, int32_t number) {
  return {number, row.PageBreak(), row.HeightMM(),
          std::fabs(row.Height() - sheet.DefaultRowHeight()) < 0.001, row.StyleID()};
}

class TKODSContentWriter {
 public:
  // output is the stream writer writes to; for a sheet that streams its rows the body is
  // held in a temporary file while the styles its cells ask for are collected.
  TKODSContentWriter(const TKelvane& workbook, TKsspXMLWriter& writer, TKSwitchingStream& output,
                     TStream& target, const TKLSaveIntArray& sheetIndexes,
                     const TKLSaveStrArray& sheetNames, savedetail::TKDrawingPlan& drawings)
      : workbook_(workbook),
        drawings_(drawings),
        out_(writer),
        output_(output),
        target_(target),
        pages_(workbook),
        dataStyles_(workbook.Styles()) {
    for (std::size_t p = 0; p < sheetIndexes.size(); ++p) {
      const TKSheet* sheet = workbook.Sheets().Sheet(sheetIndexes[p]);
      if (sheet == nullptr) continue;
      sheets_.push_back({sheet,
                         sheetIndexes[p],
                         p < sheetNames.size() ? sheetNames[p] : std::string(),
                         {},
                         {},
                         {},
                         p});
      if (sheet->StreamsRows()) streaming_ = true;
    }
    const int32_t styleCount = workbook.Styles().Count();
    cellStyleNames_.reserve(static_cast<std::size_t>(styleCount));
    for (int32_t i = 0; i < styleCount; ++i)
      cellStyleNames_.push_back(NumberedName("ce", i));
    NumberColumnStyles();
    NameTableStyles();
    ScanCells();
  }

  void Write() {
    out_.Empty("office:scripts", kOnNewLine | kVerbatim);
    WriteODSFontFaceDecls(out_.Writer(), workbook_);
    if (!streaming_) {
      WriteAutomaticStyles();
      WriteBody();
      return;
    }
    // The automatic styles come before the body, but the rows of a streaming sheet are
    // known only once the body is written: the body is written first, and the styles are
    // put before it. The writer is at the same depth before and after the body, so the
    // pieces join as if written in order.
    out_.Writer().Flush();
    // Back to the member's stream on every path: the writer may still flush after a
    // failure, and the spool does not outlive this call.
    struct Restore {
      TKSwitchingStream& output;
      TStream& target;
      ~Restore() { output.SwitchTo(&target); }
    } restore{output_, target_};
    if (auto* deflating = dynamic_cast<TKDeflateStream*>(&target_)) {
      // A package member: the styles take their place before the body in the deflated
      // member, and the body is deflated while it is written.
      TStream& styles = deflating->Insert();
      WriteBody();
      out_.End();  // office:spreadsheet
      out_.End();  // office:body
      out_.Writer().Flush();
      output_.SwitchTo(&styles);
      WriteAutomaticStyles();
      out_.Writer().Flush();
      return;
    }
    // Elsewhere the body waits in a temporary file.
    TKSpoolStream spool;
    TKCountingStream counted(spool);
    output_.SwitchTo(&counted);
    WriteBody();
    out_.End();  // office:spreadsheet
    out_.End();  // office:body
    out_.Writer().Flush();
    output_.SwitchTo(&target_);
    WriteAutomaticStyles();
    out_.Writer().Flush();
    spool.CopyTo(target_, counted.Count());
  }

 private:
  void WriteBody() {
    out_.Start("office:body", kBlock | kVerbatim);
    out_.Start("office:spreadsheet", kOnNewLine);
    std::vector<odsdetail::TKODSSheetRef> written;
    for (const SheetEntry& entry : sheets_)
      written.emplace_back(entry.sheet, &entry.name);
    // The validations precede the tables, whose cells name them.
    validations_ = std::make_unique<odsdetail::TKODSValidations>(written);
    validations_->Write(out_);
    for (const SheetEntry& entry : sheets_)
      WriteTable(entry);
    if (!sheets_.empty())
      WriteODSNamedExpressions(out_, workbook_, kWorkbookScope, sheets_.front().name);
    odsdetail::WriteODSDatabaseRanges(out_, written);
  }

  struct SheetEntry {
    const TKSheet* sheet;
    int32_t index;
    std::string name;
    std::string tableStyle;
    std::vector<int32_t> columnStyles;
    std::vector<int32_t> rowStyles;
    std::size_t position;  // in the save's sheet list
  };

  void WriteAutomaticStyles() {
    out_.Start("office:automatic-styles", kBlock | kVerbatim);
    WriteColumnStyles();
    WriteRowStyles();
    WriteTableStyles();
    dataStyles_.Write(out_.Writer());
    textStyles_.Write(out_.Writer());
    WriteCellStyles();
    WriteDateCellStyles();
    WriteODSGraphicStyles(out_, drawings_);
    out_.End();
  }

  // The styles that only the cells' contents ask for: text styles of marked-up texts and
  // date styles for date cells whose style shows no date. The cells are read row by row,
  // the order they lie in; the text styles are numbered in the order a walk column by
  // column meets them, so the marked-up cells found are named in that order afterwards.
  void ScanCells() {
    // Beyond this many marked-up cells in a sheet the rest are not listed: the columns are
    // walked instead, which costs no memory.
    constexpr std::size_t kMarkedListLimit = std::size_t{1} << 16;
    std::vector<std::pair<int32_t, int32_t>> marked;  // (column, row)
    for (const SheetEntry& entry : sheets_) {
      const TKSheet& sheet = *entry.sheet;
      // Its cells ask for their styles while the body is written.
      if (sheet.StreamsRows()) continue;
      marked.clear();
      bool listed = true;
      for (int32_t r = 0; r < sheet.RowCount(); ++r) {
        const modeldetail::TRowCells cells(sheet, r);
        for (int32_t c = 0; c < sheet.ColumnCount(); ++c) {
          const TKCell& cell = cells[c];
          if (cell.CellType() == KLDateTime) AddDateCellStyle(cell);
          if (listed && HasMarkup(cell)) {
            listed = marked.size() < kMarkedListLimit;
            if (listed) marked.emplace_back(c, r);
          }
        }
      }
      if (listed) {
        std::sort(marked.begin(), marked.end());
        for (const auto& [c, r] : marked)
          AddTextStyles(*sheet.Cell(c, r));
        continue;
      }
      for (int32_t c = 0; c < sheet.ColumnCount(); ++c)
        for (int32_t r = 0; r < sheet.RowCount(); ++r)
          AddTextStyles(*sheet.Cell(c, r));
    }
    for (auto& [key, name] : dateCellStyles_)
      name = DateCellStyleName(key);
  }

  void AddDateCellStyle(const TKCell& cell) {
    std::string value;
    bool hasTime = false;
    if (ODSDateValue(cell.Data(), value, hasTime) && !dataStyles_.ShowsDate(cell.CellStyle()))
      dateCellStyles_.try_emplace(DateStyleKey(cell.CellStyle(), hasTime));
  }

  // Whether the cell's text or its shown comment has markup.
  static bool HasMarkup(const TKCell& cell) {
    return (cell.HRef().empty() && cell.CellType() != KLBoolean &&
            cell.DataView().find('<') != std::string_view::npos) ||
           (cell.ShowComment() && cell.Comment().find('<') != std::string::npos);
  }

  void AddTextStyles(const TKCell& cell) {
    if (cell.HRef().empty() && cell.CellType() != KLBoolean) AddTextStyles(cell.Data());
    if (cell.ShowComment()) AddTextStyles(cell.Comment());
  }

  static std::string DateCellStyleName(const std::pair<int32_t, bool>& key) {
    std::string name = key.second ? "cdatetime" : "cdate";
    if (key.first >= 0) name += detail::DecimalText(key.first);
    return name;
  }

  void AddTextStyles(const std::string& text) {
    if (text.find('<') == std::string::npos) return;
    RichTextRuns(text, runs_);
    for (const TKTextRun& run : runs_)
      if (!run.Properties.IsPlain()) textStyles_.Name(run.Properties);
  }

  // A style index outside the table stands for the cell without a style.
  std::pair<int32_t, bool> DateStyleKey(int32_t styleIndex, bool hasTime) const {
    const bool inTable = styleIndex >= 0 && styleIndex < workbook_.Styles().Count();
    return {inTable ? styleIndex : -1, hasTime};
  }

  // A copy of the cell style (or the default style) that shows the default date format.
  void WriteDateCellStyles() {
    if (dateCellStyles_.empty()) return;
    bool dates = false;
    bool dateTimes = false;
    for (const auto& [key, name] : dateCellStyles_)
      (key.second ? dateTimes : dates) = true;
    if (dates) WriteODSDataStyle(out_.Writer(), kDefaultDateStyle, "yyyy-mm-dd");
    if (dateTimes) WriteODSDataStyle(out_.Writer(), kDefaultDateTimeStyle, "yyyy-mm-dd hh:mm:ss");
    for (const auto& [key, name] : dateCellStyles_) {
      TKAttributes& attrs = out_.NewList();
      attrs.Add("style:name", name, false);
      attrs.Add("style:family", "table-cell", false);
      if (key.first < 0) attrs.Add("style:parent-style-name", kDefault, false);
      attrs.Add("style:data-style-name", key.second ? kDefaultDateTimeStyle : kDefaultDateStyle,
                false);
      if (key.first < 0) {
        out_.Empty("style:style", attrs, kOnNewLine | kVerbatim);
        continue;
      }
      out_.Start("style:style", attrs, kBlock | kVerbatim);
      WriteODSCellStyleProperties(workbook_, out_.Writer(), key.first, false);
      out_.End();
    }
  }

  // Numbers the column styles, before the body, which names them.
  void NumberColumnStyles() {
    TKStyleNumbering numbering;
    int32_t position = 0;
    for (SheetEntry& entry : sheets_) {
      const TKSheet& sheet = *entry.sheet;
      entry.columnStyles.resize(static_cast<std::size_t>(sheet.ColumnCount()));
      for (int32_t j = 0; j < sheet.ColumnCount(); ++j, ++position) {
        const TKColOptions& column = *sheet.Columns(j);
        int32_t number = 0;
        if (numbering.Number(column.WidthPix(), column.PageBreak(), position, number))
          columnStylesFound_.emplace_back(&column, number);
        entry.columnStyles[static_cast<std::size_t>(j)] = number;
      }
    }
  }

  void WriteColumnStyles() {
    for (const auto& [column, number] : columnStylesFound_)
      WriteColumnStyle(*column, number);
  }

  void WriteColumnStyle(const TKColOptions& column, int32_t number) {
    out_.Start("style:style",
               {{"style:name", NumberedName("co", number)}, {"style:family", "table-column"}},
               kBlock | kVerbatim);
    // A page break before the column: LibreOffice drops "column" breaks.
    out_.Empty("style:table-column-properties",
               {{"fo:break-before", column.PageBreak() ? "page" : "auto"},
                {"style:column-width", CentimetreText(column.WidthMM())}},
               kOnNewLine | kVerbatim);
    out_.End();
  }

  void WriteRowStyles() {
    if (streaming_) {
      // Numbered while the body was written.
      for (const TKRowStyle& style : rowStylesFound_)
        WriteRowStyle(style);
      return;
    }
    int32_t position = 0;
    for (SheetEntry& entry : sheets_) {
      const TKSheet& sheet = *entry.sheet;
      entry.rowStyles.resize(static_cast<std::size_t>(sheet.RowCount()));
      for (int32_t r = 0; r < sheet.RowCount(); ++r, ++position) {
        const TKRowOptions& row = *sheet.Rows(r);
        int32_t number = 0;
        if (rowNumbering_.Number(row.HeightPix(), row.PageBreak(), position, number))
          WriteRowStyle(RowStyleOf(sheet, row, number));
        entry.rowStyles[static_cast<std::size_t>(r)] = number;
      }
    }
  }

  // The style number of a row of sheet, while the body is written.
  int32_t NumberRowStyle(const TKSheet& sheet, const TKRowOptions& row) {
    int32_t number = 0;
    if (rowNumbering_.Number(row.HeightPix(), row.PageBreak(), rowPosition_, number))
      rowStylesFound_.push_back(RowStyleOf(sheet, row, number));
    ++rowPosition_;
    return number;
  }

  void WriteRowStyle(const TKRowStyle& row) {
    const TKStyles& styles = workbook_.Styles();
    out_.Start("style:style",
               {{"style:name", NumberedName("ro", row.number)}, {"style:family", "table-row"}},
               kBlock | kVerbatim);
    TKAttributes& attrs = out_.NewList();
    attrs.Add("fo:break-before", row.pageBreak ? "page" : "auto", false);
    attrs.Add("style:row-height", CentimetreText(row.heightMM), false);
    if (row.optimalHeight) attrs.Add("style:use-optimal-row-height", "true", false);
    const int32_t styleID = row.styleID;
    if (styleID >= 0 && styleID < styles.Count() &&
        styles.Items(styleID).BGColor() != styles.DefaultStyle().BGColor()) {
      // Appended rather than "#" + text: g++ 12 at -O3 warns falsely about the prepending copy.
      std::string color = "#";
      color += ColorToHex(styles.Items(styleID).BGColor());
      attrs.Add("fo:background-color", color, false);
    }
    out_.Empty("style:table-row-properties", attrs, kOnNewLine | kVerbatim);
    out_.End();
  }

  // One table style per distinct writing direction, visibility and master page, "ta1" onward; named
  // before the body, which uses the names.
  void NameTableStyles() {
    std::unordered_map<std::string, std::string> names;
    for (SheetEntry& entry : sheets_) {
      const std::string master = pages_.MasterPageName(entry.index);
      std::string key = entry.sheet->RightToLeft() ? "r" : "l";
      key += entry.sheet->Visibility() == KSheetVisible ? "v" : "h";
      key += master;
      const auto [it, inserted] =
          names.try_emplace(key, NumberedName("ta", static_cast<int32_t>(names.size() + 1)));
      entry.tableStyle = it->second;
      if (inserted) tableStylesFound_.emplace_back(&entry, master);
    }
  }

  void WriteTableStyles() {
    for (const auto& [entry, master] : tableStylesFound_) {
      out_.Start("style:style",
                 {{"style:name", entry->tableStyle},
                  {"style:family", "table"},
                  {"style:master-page-name", master}},
                 kBlock | kVerbatim);
      out_.Empty("style:table-properties",
                 {{"table:display", entry->sheet->Visibility() == KSheetVisible ? kTrue : kFalse},
                  {"style:writing-mode", entry->sheet->RightToLeft() ? "rl-tb" : "lr-tb"}},
                 kOnNewLine | kVerbatim);
      out_.End();
    }
  }

  void WriteCellStyles() {
    for (int32_t i = 0; i < workbook_.Styles().Count(); ++i) {
      const std::string& dataStyle = dataStyles_.DataStyleName(i);
      out_.Start("style:style",
                 {{"style:name", cellStyleNames_[static_cast<std::size_t>(i)]},
                  {"style:family", "table-cell"},
                  {"style:data-style-name", dataStyle, !dataStyle.empty()}},
                 kBlock | kVerbatim);
      WriteODSCellStyleProperties(workbook_, out_.Writer(), i, false);
      out_.End();
    }
  }

  void WriteTable(const SheetEntry& entry) {
    const TKSheet& sheet = *entry.sheet;
    const TKSheetOptions& options = sheet.SheetOptions();
    const std::string printRange = ODSPrintRange(entry.name, options);
    out_.Start("table:table",
               {{"table:name", entry.name},
                {kStyleName, entry.tableStyle},
                {kProtected, kTrue, sheet.Protected()},
                {"table:print-ranges", printRange, !printRange.empty()}},
               kBlock);
    // The frames of pictures and charts: those fixed on the sheet first, the others in
    // their cells.
    std::optional<TKODSFrames> frames;
    if (drawings_.HasDrawings(entry.position)) {
      frames.emplace(drawings_, sheet, entry.position);
      frames->WriteShapes(out_);
    }
    frames_ = frames ? &*frames : nullptr;
    offerRows_ = sheet.StreamsRows() && drawings_.WantsRows(entry.position);
    position_ = entry.position;
    // Print titles are the rows and columns of the header groups.
    const TKSpan titleColumns =
        TitleSpan(options.HasPrintTitleColumns(), options.PrintTitleFirstColumn(),
                  options.PrintTitleLastColumn(), sheet.ColumnCount());
    for (int32_t j = 0; j < sheet.ColumnCount(); ++j) {
      if (j == titleColumns.first) out_.Start("table:table-header-columns", kBlock);
      WriteColumn(*sheet.Columns(j), entry.columnStyles[static_cast<std::size_t>(j)]);
      if (j == titleColumns.last) out_.End();
    }
    // A table holds at least one column and one row of at least one cell.
    if (sheet.ColumnCount() == 0) out_.Empty(kTableColumn, kOnNewLine | kVerbatim);
    const TKSpan titleRows = TitleSpan(options.HasPrintTitleRows(), options.PrintTitleFirstRow(),
                                       options.PrintTitleLastRow(), sheet.RowCount());
    TKMergeScanner merges(sheet.MergeCells());
    validationPosition_ = static_cast<std::size_t>(&entry - sheets_.data());
    TKRangeScanner cellValidations = validations_->Scanner(validationPosition_);
    cellValidations_ = &cellValidations;
    for (int32_t r = 0; r < sheet.RowCount(); ++r) {
      merges.StartRow(r);
      cellValidations.StartRow(r);
      const int32_t style = streaming_ ? NumberRowStyle(sheet, *sheet.Rows(r))
                                       : entry.rowStyles[static_cast<std::size_t>(r)];
      if (r == titleRows.first) out_.Start("table:table-header-rows", kBlock);
      WriteRow(sheet, r, style, merges);
      if (r == titleRows.last) out_.End();
    }
    cellValidations_ = nullptr;
    if (sheet.RowCount() == 0) {
      out_.Start(kTableRow, kBlock | kVerbatim);
      out_.Empty(kTableCell, kOnNewLine);
      out_.End();
    }
    WriteODSNamedExpressions(out_, workbook_, entry.index, entry.name);
    out_.End();
    frames_ = nullptr;
  }

  // Title rows or columns first..last inside the count the table has; {-1, -1} for none.
  struct TKSpan {
    int32_t first;
    int32_t last;
  };
  static TKSpan TitleSpan(bool has, int32_t first, int32_t last, int32_t count) {
    if (!has || first >= count) return {-1, -1};
    return {first, std::min(last, count - 1)};
  }

  void WriteColumn(const TKColOptions& column, int32_t styleNumber) {
    out_.Empty(kTableColumn,
               {{kStyleName, NumberedName("co", styleNumber)},
                {kVisibility, kCollapse, column.Hidden()},
                {kDefaultCellStyle, IsStyleIndex(workbook_.Styles(), column.StyleID())
                                        ? NumberedName("ce", column.StyleID())
                                        : kDefault}},
               kOnNewLine | kVerbatim);
  }

  void WriteRow(const TKSheet& sheet, int32_t r, int32_t styleNumber, TKMergeScanner& merges) {
    const TKRowOptions& row = *sheet.Rows(r);
    // The values of a streamed row that a chart shows are taken while the row is current.
    if (offerRows_) drawings_.OfferRow(position_, r);
    TKAttributes& attrs = out_.NewList();
    attrs.Add(kStyleName, NumberedName("ro", styleNumber), false);
    if (IsStyleIndex(workbook_.Styles(), row.StyleID()))
      attrs.Add(kDefaultCellStyle, NumberedName("ce", row.StyleID()), false);
    if (row.Hidden()) attrs.Add(kVisibility, kCollapse, false);
    out_.Start(kTableRow, attrs, kBlock | kVerbatim);
    const modeldetail::TRowCells cells(sheet, r);
    for (int32_t c = 0; c < sheet.ColumnCount(); ++c)
      WriteCell(sheet, cells[c], c, r, merges);
    if (sheet.ColumnCount() == 0) out_.Empty(kTableCell, kOnNewLine);
    out_.End();
  }

  void WriteCell(const TKSheet& sheet, const TKCell& cell, int32_t c, int32_t r,
                 TKMergeScanner& merges) {
    const int32_t corner = merges.InLeftTopCorner(c);
    const int32_t area = merges.InMergeRange(c);
    const std::string& name = (corner < 0 && area >= 0) ? kCoveredCell : kTableCell;
    AddCellAttributes(sheet, cell, c, r, corner);
    // A formula without a cached result shows no stale text either.
    const bool isBoolean = cell.CellType() == KLBoolean && !ResultLeftToReader(cell);
    const bool framed = frames_ != nullptr && frames_->InCell(c, r);
    const bool hasContent = cell.ShowComment() || !cell.DataView().empty() || isBoolean || framed;
    if (!hasContent) {
      out_.Empty(name, cellAttrs_, kOnNewLine);
      return;
    }
    // The content follows the start tag without line breaks or indentation: inside a
    // cell, readers take them for text.
    out_.Start(name, cellAttrs_, kOnNewLine);
    if (cell.ShowComment()) WriteAnnotation(cell);
    // A boolean shows its value, as readers that take a boolean's text for its value
    // expect; a link keeps it as the link's text.
    const std::string text =
        isBoolean ? (TextToBool(cell.Data(), false) ? "TRUE" : "FALSE") : cell.Data();
    if (!text.empty()) {
      if (cell.HRef().empty())
        WriteParagraphs(text);
      else
        WriteLinkParagraph(text, cell.HRef(), cell.HRefScreenTip());
    }
    if (framed) frames_->WriteCellFrames(out_);
    out_.End();
  }

  void AddCellAttributes(const TKSheet& sheet, const TKCell& cell, int32_t c, int32_t r,
                         int32_t corner) {
    cellAttrs_.Clear();
    if (corner >= 0) {
      const TRect rect = sheet.MergeCells().Items(corner);
      cellAttrs_.Add(kColumnsSpanned, detail::DecimalText(rect.Right - rect.Left + 1), false);
      cellAttrs_.Add(kRowsSpanned, detail::DecimalText(rect.Bottom - rect.Top + 1), false);
    }
    if (cellValidations_ != nullptr && !cellValidations_->Empty()) {
      const int32_t validation = cellValidations_->First(c);
      if (validation >= 0)
        cellAttrs_.Add("table:content-validation-name",
                       validations_->Name(validationPosition_, validation), false);
    }
    const int32_t styleIndex = cell.CellStyle();
    std::string dateValue;
    bool hasTime = false;
    const bool isDate =
        cell.CellType() == KLDateTime && ODSDateValue(cell.Data(), dateValue, hasTime);
    if (isDate && sheet.StreamsRows() && !dataStyles_.ShowsDate(styleIndex)) {
      const std::pair<int32_t, bool> key = DateStyleKey(styleIndex, hasTime);
      if (!dateCellStyles_.contains(key)) dateCellStyles_.emplace(key, DateCellStyleName(key));
    }
    const auto dateStyle =
        isDate ? dateCellStyles_.find(DateStyleKey(styleIndex, hasTime)) : dateCellStyles_.end();
    if (dateStyle != dateCellStyles_.end())
      cellAttrs_.Add(kStyleName, dateStyle->second, false);
    else if (styleIndex >= 0 && styleIndex < static_cast<int32_t>(cellStyleNames_.size()))
      cellAttrs_.Add(kStyleName, cellStyleNames_[static_cast<std::size_t>(styleIndex)], false);
    // An index outside the table reads as the default style, protected unless changed.
    if (workbook_.Styles().Items(styleIndex).Protect()) cellAttrs_.Add(kProtected, kTrue, false);
    const TKCellType type = WrittenCellType(cell);
    if (ResultLeftToReader(cell)) {
      // No cached result: without a value the readers compute the formula instead of
      // showing a stale 0.
    } else if (type == KLNumber) {
      cellAttrs_.Add(kValue, NumberValueText(cell.Data()), false);
      cellAttrs_.Add(kValueType, kFloat, false);
    } else if (type == KLBoolean) {
      cellAttrs_.Add(kBooleanValue, BoolToText(TextToBool(cell.Data(), false)), false);
      cellAttrs_.Add(kValueType, kBoolean, false);
    } else if (isDate) {
      cellAttrs_.Add(kDateValue, dateValue, false);
      cellAttrs_.Add(kValueType, kDate, false);
    } else if (!cell.DataView().empty()) {
      // Readers that take a cell's text only from string cells (Gnumeric) would drop it.
      cellAttrs_.Add(kValueType, kString, false);
    }
    if (!cell.Formula().empty())
      cellAttrs_.Add(kFormula, FormulaToOpenFormula(cell.Formula(), c, r), false);
  }

  static bool ResultLeftToReader(const TKCell& cell) {
    return !cell.Formula().empty() && cell.DataView().empty();
  }

  void WriteAnnotation(const TKCell& cell) {
    out_.Start(kAnnotation, {{kDisplay, kTrue, cell.AlwaysShowComment()}}, kInline);
    if (!cell.CommentAuthor().empty()) out_.Element(kCreator, cell.CommentAuthor(), kInline);
    WriteParagraphs(cell.Comment());
    out_.End();
  }

  // One text:p per line feed, CR dropped; the text after the last line feed only when
  // there is any.
  void WriteParagraphs(const std::string& text) {
    if (text.empty()) return;
    // Tags and references read as the markup-aware escaping reads them, so that a text
    // shows the same in both formats.
    if (text.find_first_of("<&") != std::string::npos) {
      RichTextRuns(text, runs_);
      WriteRichParagraphs();
      return;
    }
    if (text.find_first_of("\n\r") == std::string::npos) {
      WriteParagraph(text);
      return;
    }
    paragraph_.clear();
    for (const char ch : text) {
      if (ch == '\n') {
        WriteParagraph(paragraph_);
        paragraph_.clear();
      } else if (ch != '\r') {
        paragraph_.push_back(ch);
      }
    }
    if (!paragraph_.empty()) WriteParagraph(paragraph_);
  }

  void WriteParagraph(const std::string& text) {
    if (!NeedsSpaceElements(text)) {
      out_.Element(kParagraph, text, kInline);
      return;
    }
    out_.Start(kParagraph, kInline);
    WriteSpacedText(text, true);
    out_.End();
  }

  // Text inside a paragraph, its blanks and tabs kept (see AppendParagraphText).
  void WriteSpacedText(std::string_view text, bool paragraphStart) {
    if (paragraphStart) afterBlank_ = true;
    spaced_.clear();
    AppendParagraphText(spaced_, text, afterBlank_);
    out_.RawText(spaced_);
  }

  // The runs of runs_ split into paragraphs as plain text is; each run with properties
  // as a span of its text style.
  void WriteRichParagraphs() {
    bool open = false;
    for (const TKTextRun& run : runs_) {
      std::size_t start = 0;
      for (;;) {
        const std::size_t lineFeed = run.Text.find('\n', start);
        const std::size_t end = lineFeed == std::string::npos ? run.Text.size() : lineFeed;
        if (end > start || lineFeed != std::string::npos) {
          if (!open) {
            out_.Start(kParagraph, kInline);
            afterBlank_ = true;
          }
          open = true;
        }
        if (end > start) WriteRun(run.Text.substr(start, end - start), run.Properties);
        if (lineFeed == std::string::npos) break;
        out_.End();
        open = false;
        start = lineFeed + 1;
      }
    }
    if (open) out_.End();
  }

  void WriteRun(const std::string& text, const TKTextProperties& properties) {
    if (properties.IsPlain()) {
      WriteSpacedText(text, false);
      return;
    }
    out_.Start(kSpan, {{kTextStyleName, textStyles_.Name(properties)}}, kInline);
    WriteSpacedText(text, false);
    out_.End();
  }

  // The text of a link without its tags.
  const std::string& LinkText(const std::string& text) {
    if (text.find_first_of("<&") == std::string::npos) return text;
    RichTextRuns(text, runs_);
    linkText_.clear();
    for (const TKTextRun& run : runs_)
      linkText_ += run.Text;
    return linkText_;
  }

  // The whole text, line breaks kept, as the text of one link; its screen tip as title.
  void WriteLinkParagraph(const std::string& text, const std::string& href,
                          const std::string& screenTip) {
    out_.Start(kParagraph, kInline);
    out_.Element(kLink, LinkText(text),
                 {{kLinkType, kSimple},
                  {kHRef, detail::LinkTargetURI(href)},
                  {kTitle, screenTip, !screenTip.empty()}},
                 kInline);
    out_.End();
  }

  const TKelvane& workbook_;
  savedetail::TKDrawingPlan& drawings_;
  TKODSFrames* frames_ = nullptr;  // of the table being written
  bool offerRows_ = false;         // its rows fill charts' values
  std::size_t position_ = 0;       // its position in the save's sheet list
  TKElementWriter out_;
  TKSwitchingStream& output_;
  TStream& target_;
  TKAttributes cellAttrs_;  // the list of the cell being written
  std::unique_ptr<odsdetail::TKODSValidations> validations_;
  TKRangeScanner* cellValidations_ = nullptr;  // the validations of the table being written
  std::size_t validationPosition_ = 0;
  std::vector<SheetEntry> sheets_;
  bool streaming_ = false;  // a sheet streams its rows: the body is written first
  std::vector<std::pair<const TKColOptions*, int32_t>> columnStylesFound_;
  std::vector<std::pair<const SheetEntry*, std::string>> tableStylesFound_;  // with master
  TKStyleNumbering rowNumbering_;
  int32_t rowPosition_ = 0;                 // of the row being written, over all sheets
  std::vector<TKRowStyle> rowStylesFound_;  // while the body is written
  std::vector<std::string> cellStyleNames_;
  TKODSPageStyles pages_;
  TKODSDataStyles dataStyles_;
  TKODSTextStyles textStyles_;
  // (style index or -1, with a time of day) -> the date cell style
  std::map<std::pair<int32_t, bool>, std::string> dateCellStyles_;
  std::vector<TKTextRun> runs_;
  std::string paragraph_;
  std::string linkText_;
  std::string spaced_;
  bool afterBlank_ = true;  // the text written last in the paragraph ended in a blank
};

}  // namespace

void WriteODSContentWithDrawings(const TKelvane& workbook, TStream* stream,
                                 const TKLSaveIntArray& sheetIndexes,
                                 const TKLSaveStrArray& sheetNames,
                                 const TTextConverter& textConverter,
                                 const std::string& codePageName, const std::string& bom,
                                 savedetail::TKDrawingPlan& drawings) {
  TKSwitchingStream output(stream);
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, &output, textConverter, codePageName, bom)) return;
  TKElementWriter out(writer);
  TKAttributes& attrs = out.NewList();
  AddODSNamespaces(attrs, TKODSNamespaceSet::Content);
  out.Start("office:document-content", attrs, kBlock | kVerbatim);
  TKODSContentWriter content(workbook, writer, output, *stream, sheetIndexes, sheetNames, drawings);
  content.Write();
  writer.Finish();
}

int32_t WriteODSContent(const TKelvane& workbook, TStream* stream,
                        const TKLSaveIntArray& sheetIndexes, const TKLSaveStrArray& sheetNames,
                        const TTextConverter& textConverter, const std::string& codePageName,
                        const std::string& bom) {
  if (stream == nullptr) return 2;
  savedetail::TKDrawingPlan drawings(workbook, sheetIndexes, sheetNames,
                                     savedetail::TKPackageFormat::ODS);
  WriteODSContentWithDrawings(workbook, stream, sheetIndexes, sheetNames, textConverter,
                              codePageName, bom, drawings);
  return 0;
}

}  // namespace kelvane
