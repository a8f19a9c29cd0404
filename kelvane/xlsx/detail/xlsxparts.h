// The parts of an Office Open XML workbook package and the tables the sheet pass fills
// for the parts written after it (shared strings, cell formats).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/model/kelvane.h"
#include "kelvane/save/detail/drawingplan.h"
#include "kelvane/save/detail/packageplan.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/detail/elements.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane::xlsx {

// The format's grid: columns A to XFD, rows 1 to 1,048,576.
constexpr int32_t kMaxColumns = 16384;
constexpr int32_t kMaxRows = 1048576;

// The relationship types of the office document parts: the folder, then "worksheet",
// "hyperlink", "comments", "drawing", "image", ...
inline constexpr std::string_view kOfficeRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The content types of the format's parts: the prefix, then the part's own suffix.
inline constexpr std::string_view kOfficeContentTypes = "application/vnd.openxmlformats-";

// The parts every package holds besides the workbook and its sheets.
inline constexpr const char* kContentTypesPart = "[Content_Types].xml";
inline constexpr const char* kStylesPart = "xl/styles.xml";
inline constexpr const char* kSharedStringsPart = "xl/sharedStrings.xml";
inline constexpr const char* kCorePropertiesPart = "docProps/core.xml";
inline constexpr const char* kAppPropertiesPart = "docProps/app.xml";

// How every part begins: the byte-order mark, the declaration, then the root on a line of
// its own; everything inside the root follows without line breaks or indentation.
struct TKPartFormat {
  const TTextConverter& textConverter;
  const std::string& codePageName;
  const std::string& bom;
};

// Starts writer on stream and writes the declaration.
void StartPart(TKsspXMLWriter& writer, TStream* stream, const TKPartFormat& format);

// The distinct texts of the string cells, numbered in order of first use. The texts are
// looked up by value but not copied: they must outlive the table (they are the model's).
class TKSharedStrings {
 public:
  TKSharedStrings();
  // The number of text in a cell of cell format xf. A text that may hold markup is told
  // apart by its format too: its runs take their unset properties from the cell's font.
  // The text is looked up by value but not copied: it must outlive the table (it is the
  // model's), unless copyText says to keep a copy (for a sheet that streams its rows).
  int32_t Index(std::string_view text, int32_t xf, bool copyText = false);
  const std::vector<std::string_view>& Texts() const { return texts_; }
  // The cell format of each text whose runs depend on it, -1 for the others.
  const std::vector<int32_t>& Formats() const { return formats_; }
  uint64_t References() const { return references_; }

 private:
  void Rehash();

  std::vector<std::string_view> texts_;
  std::deque<std::string> copies_;  // texts that are not the model's
  std::vector<int32_t> formats_;    // by text number
  std::vector<uint64_t> hashes_;    // by text number
  std::vector<int32_t> slots_;      // open addressing: text number, -1 free
  uint64_t references_ = 0;
};

// The xf entries of styles.xml: 0 for the default style, i + 1 for style i, then the
// variants date cells need when their style shows no date (made during the sheet pass).
class TKCellFormats {
 public:
  explicit TKCellFormats(const TKStyles& styles);
  // The xf of a cell, row or column style; 0 for an index outside the table.
  int32_t StyleFormat(int32_t style) const {
    return style >= 0 && style < styleCount_ ? style + 1 : 0;
  }
  // The xf of a date cell of style (withTime: the value has a time of day).
  int32_t DateFormat(int32_t style, bool withTime);
  // The font of xf, one of StyleFormat's.
  const TFont& Font(int32_t xf) const { return StyleOf(xf - 1).Font(); }
  // The dxf of a conditional format's differential format, equal ones shared.
  int32_t DifferentialFormat(const TKDifferentialFormat& format);
  void Write(TKsspXMLWriter& writer) const;

 private:
  struct TKDateVariant {
    int32_t style;  // -1 for the default style
    int32_t numberFormat;
  };
  const TKStyle& StyleOf(int32_t style) const;
  // numFmtId of a custom code DifferentialFormat added; -1 for none.
  int32_t CustomFormatId(const std::string& code) const;

  const TKStyles& styles_;
  int32_t styleCount_;
  std::vector<bool> showsDate_;             // by xf of the model's styles
  std::vector<int32_t> numberFormats_;      // numFmtId by xf of the model's styles
  std::vector<std::string> customFormats_;  // numFmtId 164 onward
  std::vector<TKDateVariant> variants_;
  std::vector<TKDifferentialFormat> differentials_;
  std::map<std::pair<int32_t, int32_t>, int32_t> variantIndex_;
};

// What a written sheet needs in the package besides its own part.
struct TKSheetPart {
  const TKSheet* sheet = nullptr;
  int32_t index = -1;  // the sheet's index in the workbook
  std::string name;
  int32_t number = 0;  // 1 for the first sheet written: sheet1.xml, comments1.xml
  // The package's plan, the sheet's part in it, and the workbook's id for it; the writer
  // relates the sheet to its links and notes as it writes them.
  detail::TKPackagePlan* plan = nullptr;
  int32_t planPart = -1;
  std::string relationshipId;
  int32_t commentsPart = -1;  // planned once the sheet turns out to have comments
  int32_t drawingPart = -1;
  // The save's drawings, the sheet's position among the written sheets, and the part of
  // its drawing (planned when the sheet has pictures or charts).
  savedetail::TKDrawingPlan* drawings = nullptr;
  std::size_t position = 0;
  // The sheets written under another name than their own, for the references in formulas.
  const TKSheetRenames* renames = nullptr;
  int32_t drawingsPart = -1;
  bool HasDrawing() const { return drawings != nullptr && drawings->HasDrawings(position); }
  struct TKLink {
    std::string ref;
    const TKCell* cell;
  };
  std::vector<std::pair<int32_t, int32_t>> comments;  // (column, row) of each comment
  std::vector<const TKCell*> commentCells;            // the cell of each comment
  // Copies of the cells with links or comments of a sheet that streams its rows.
  std::deque<TKCell> keptCells;
  bool HasRelationships() const { return !plan->Relationships(planPart).empty(); }
  // The cell that link and comment entries refer to: cell itself, or for a sheet that
  // streams its rows a copy that outlives the row.
  const TKCell& Keep(const TKCell& cell) {
    if (!sheet->StreamsRows()) return cell;
    keptCells.emplace_back().Assign(&cell);
    return keptCells.back();
  }
};

// The sheet's conditional formats and data validations, in that order, where the format
// places them (after the merged areas, before the links).
void WriteConditionalFormats(detail::TKElementWriter& out, const TKSheet& sheet,
                             TKCellFormats& formats);
void WriteDataValidations(detail::TKElementWriter& out, const TKSheet& sheet);
// The format's name of a comparison (ST_DataValidationOperator, ST_ConditionalFormattingOperator
// and ST_FilterOperator share the names).
const char* CompareOperatorName(TKCompareOperator op);

// One worksheet; fills part's links and comments.
void WriteWorksheet(TKsspXMLWriter& writer, const TKelvane& workbook, TKSheetPart& part,
                    bool selected, TKSharedStrings& strings, TKCellFormats& formats);
// Plans the comments part and the note drawing of part and relates the sheet to both;
// returns the drawing's relationship id (the sheet's legacyDrawing).
std::string PlanComments(TKSheetPart& part);
// Plans the drawing part of part (pictures and charts) and relates the sheet to it; returns
// the relationship id (the sheet's drawing element).
std::string PlanDrawing(TKSheetPart& part);
// The relationship ids of a drawing part's pictures (their media and links, "" for none)
// and charts, in the order the drawing writes them.
struct TKDrawingIds {
  std::vector<std::string> media;
  std::vector<std::string> links;
  std::vector<std::string> charts;
};
// Plans the media (each distinct one once), the charts and the pictures' links of the
// drawing of part, related from its drawing part.
TKDrawingIds PlanDrawingParts(const TKSheetPart& part);
// The drawing part of the sheet at position (its anchors, pictures and chart frames), and
// one chart part.
void WriteDrawing(TKsspXMLWriter& writer, const savedetail::TKDrawingPlan& drawings,
                  std::size_t position, const TKSheet& sheet, const TKDrawingIds& ids);
void WriteChart(TKsspXMLWriter& writer, const savedetail::TKDrawingPlan& drawings,
                std::size_t position, const savedetail::TKPlannedChart& chart);
// The name of a chart part and of a media part.
std::string ChartPartName(const savedetail::TKPlannedChart& chart);
std::string MediaPartName(const savedetail::TKMedia& media);
// Comment texts in font, the workbook's default (as a reader shows a comment without runs).
void WriteComments(TKsspXMLWriter& writer, const TKSheetPart& part, const TFont& font);
// The note boxes: each sized to its text in font, beside its cell as Excel places it.
void WriteCommentDrawing(TKsspXMLWriter& writer, const TKSheetPart& part, int32_t number,
                         const TFont& font);

// A text read as marked-up text, as the content of a si or comment text element: one t
// element without kept tags, else one run per stretch of equal properties, each with the
// whole font: what its tags set and font's properties for the rest (a reader takes a
// property a run leaves out from its own defaults, not from the cell's font).
enum class TKRichTextOf { Cell, Comment };
void WriteRichText(detail::TKElementWriter& out, const std::string& text, const TFont& font,
                   TKRichTextOf of);
void WriteSharedStrings(TKsspXMLWriter& writer, const TKSharedStrings& strings,
                        const TKCellFormats& formats);
// The workbook and its sheets, styles and shared strings, related as the format needs.
// Returns the workbook's part; the sheets get their parts and ids.
int32_t PlanWorkbook(detail::TKPackagePlan& plan, std::vector<TKSheetPart>& sheets);
// The document properties, planned after every other part (the format's usual listing).
void PlanProperties(detail::TKPackagePlan& plan);
// [Content_Types].xml: a Default for rels, xml and each extension typed by it, then an
// Override for every other part, in plan order.
void WriteContentTypes(TKsspXMLWriter& writer, const detail::TKPackagePlan& plan);
// The relationship part of source (a part or TKPackagePlan::kPackage).
void WriteRelationships(TKsspXMLWriter& writer, const detail::TKPackagePlan& plan, int32_t source);
void WriteCoreProperties(TKsspXMLWriter& writer, const TKelvane& workbook);
void WriteAppProperties(TKsspXMLWriter& writer, const TKelvane& workbook,
                        const std::vector<TKSheetPart>& parts);
void WriteWorkbook(TKsspXMLWriter& writer, const TKelvane& workbook,
                   const std::vector<TKSheetPart>& parts, int32_t activeTab);

// Sheet names as the format allows them: at most 31 characters, none of : \ / ? * [ ],
// not beginning or ending with an apostrophe, not empty, unique ignoring ASCII case.
TKLSaveStrArray ValidSheetNames(const TKLSaveStrArray& names);

// The serial day number of an ISO date-time text ("2011-03-14", "2011-03-14T09:05:03",
// with fractions of a second); false when the text is no such date or lies before 1900.
bool DateSerial(const std::string& text, double& serial);

}  // namespace kelvane::xlsx
