// The small parts of the package: document properties, the workbook, shared strings; the
// part frame, sheet names and date serials.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "kelvane/formula/formula.h"
#include "kelvane/save/detail/sheetfeatures.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/detail/asciicase.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/detail/xlsxparts.h"
#include "kelvane/xml/detail/elements.h"
#include "kelvane/xml/richtext.h"

namespace kelvane::xlsx {

namespace {

using detail::EqualsIgnoringAsciiCase;

const std::string kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

using detail::DecimalText;
using detail::kInline;
using detail::kOnNewLine;
using detail::kVerbatim;
using detail::TKElementWriter;

// An application version the format accepts: XX.YYYY.
bool IsAppVersion(const std::string& text) {
  // One or two digits, a dot and exactly four digits: "16.0300" passes, "16.3" does not. A second
  // dot, as in "1.2.34", gets past the length test and fails in the digit loop.
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 2 || text.size() - dot - 1 != 4) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != dot && (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

// The number of UTF-8 characters of text.
std::size_t CharacterCount(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a character and are skipped, so each character counts
  // once, by its first byte.
  std::size_t count = 0;
  for (const char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
  return count;
}

// text cut to at most limit UTF-8 characters.
std::string CutToCharacters(const std::string& text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // The cut falls on the first byte of the character after the last one allowed, so no
      // character is split: with limit 1 the three bytes of "éa" are cut after the second.
      if (count == limit) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

// Excel's limit for a sheet name, counted here in characters, not bytes, and including any counter
// that ValidSheetNames appends.
constexpr std::size_t kMaxSheetName = 31;

// Spaces at either end, and line breaks, survive only when the reader keeps them.
bool NeedsPreserve(const std::string& text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                           text.find_first_of("\t\r\n") != std::string::npos);
}

// An element that sets a property by its presence, or by its value when there is one.
void Property(TKElementWriter& out, const std::string& element, const std::string& value) {
  // An empty value leaves val out, and for switches such as b or i the bare element already means
  // on.
  out.Empty(element, {{"val", value, !value.empty()}}, kInline);
}

// What a run shows: the properties its tags set, the font's for the rest.
TKTextProperties Filled(TKTextProperties properties, const TFont& font) {
  // Tags can only add to the font's styles: in a bold font every run comes out bold, whatever its
  // tags say.
  const TFontStyles style = font.Style();
  properties.Bold = properties.Bold || style.Contains(fsBold);
  properties.Italic = properties.Italic || style.Contains(fsItalic);
  properties.Underline = properties.Underline || style.Contains(fsUnderline);
  properties.StrikeOut = properties.StrikeOut || style.Contains(fsStrikeOut);
  if (properties.FontName.empty()) properties.FontName = font.Name();
  // A size of zero or less means that no tag set one.
  if (properties.FontSize <= 0) properties.FontSize = font.Size();
  // The leading "#" is part of the stored form: WriteRunProperties drops the first character
  // before it writes the colour.
  if (properties.Color.empty()) properties.Color = "#" + ColorToHex(font.Color());
  return properties;
}

void WriteText(TKElementWriter& out, const std::string& text) {
  static const std::string kText = "t";
  out.Element(kText, text, {{"xml:space", "preserve", NeedsPreserve(text)}}, kInline);
}

// Expects properties that went through Filled: the colour must not be empty, since substr(1)
// throws on an empty string.
void WriteRunProperties(TKElementWriter& out, const TKTextProperties& properties,
                        const TFont& font) {
  if (!properties.FontName.empty()) Property(out, "rFont", properties.FontName);
  if (font.CharSet() != 1) Property(out, "charset", DecimalText(font.CharSet()));
  if (properties.Bold) Property(out, "b", "");
  if (properties.Italic) Property(out, "i", "");
  if (properties.StrikeOut) Property(out, "strike", "");
  // The format wants alpha first, and FF is opaque: "#C00000" is written as "FFC00000".
  out.Empty("color", {{"rgb", "FF" + properties.Color.substr(1)}}, kInline);
  if (properties.FontSize > 0) Property(out, "sz", FormatDecimals(properties.FontSize, 2));
  if (properties.Underline) Property(out, "u", "");
  if (properties.Script != TKTextScript::Baseline)
    Property(out, "vertAlign",
             properties.Script == TKTextScript::Superscript ? "superscript" : "subscript");
}

// The properties must precede the text within a run. An empty run.Text is allowed; WriteRichText
// uses one to set the font of a note.
void WriteRun(TKElementWriter& out, const TKTextRun& run, const TFont& font) {
  static const std::string kRun = "r";
  static const std::string kRunProperties = "rPr";
  out.Start(kRun, kInline | kVerbatim);
  out.Start(kRunProperties, kInline | kVerbatim);
  WriteRunProperties(out, run.Properties, font);
  out.End();
  WriteText(out, run.Text);
  out.End();
}

}  // namespace

void StartPart(TKsspXMLWriter& writer, TStream* stream, const TKPartFormat& format) {
  // Text that is no UTF-8 would make the part unreadable: repaired as it is written.
  SetTextOutput(writer, format.textConverter, format.codePageName);
  // The conversion is set before this call so that it already holds for the first text of the
  // part.
  writer.StartToStream(stream);
  TKElementWriter out(writer);
  // Nothing but a byte order mark may stand before the XML declaration, so it goes out first, as
  // raw bytes past the converter's text path.
  out.RawBytes(format.bom);
  out.Instruction("xml",
                  {{"version", "1.0"},
                   {"encoding", format.codePageName, !format.codePageName.empty()},
                   {"standalone", "yes"}},
                  kInline);
}

// The number of slots must be a power of two, since Index and Rehash use size minus one as a bit
// mask; doubling keeps it so. -1 marks a free slot.
TKSharedStrings::TKSharedStrings() : slots_(1024, -1) {}

// Returns the number of the text in the table, adding it when it is new. The slots form a hash
// table with linear probing whose entries are positions in texts_, formats_ and hashes_, three
// lists that grow together. Without copyText only a view is stored, so the caller's text must stay
// unchanged until the strings are written; copied texts need a container that does not move its
// elements as it grows.
int32_t TKSharedStrings::Index(std::string_view text, int32_t xf, bool copyText) {
  // Counts repeats too: this becomes the count of the strings part, while the number of texts
  // becomes uniqueCount.
  ++references_;
  // Every tag begins with "<": other texts look the same in every cell.
  const int32_t format = text.find('<') == std::string::npos ? -1 : xf;
  uint64_t hash = std::hash<std::string_view>{}(text);
  // Marked-up text in two cell formats needs two entries, as its runs take over the cell's font.
  // Adding one lets format 0 change the hash as well.
  if (format >= 0) hash ^= (static_cast<uint64_t>(format) + 1) * 0x9E3779B97F4A7C15u;
  const std::size_t mask = slots_.size() - 1;
  // Ends at a match or a free slot; there is always a free one, because the table is kept at most
  // half full.
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const int32_t number = slots_[slot];
    if (number < 0) {
      const auto index = static_cast<int32_t>(texts_.size());
      slots_[slot] = index;
      texts_.push_back(copyText ? std::string_view(copies_.emplace_back(text)) : text);
      formats_.push_back(format);
      hashes_.push_back(hash);
      // With 1024 slots the 513th text triggers the growth to 2048. It has to follow the three
      // push_backs, because Rehash places every text from hashes_.
      if (texts_.size() * 2 > slots_.size()) Rehash();
      return index;
    }
    const auto at = static_cast<std::size_t>(number);
    // Comparing the hashes first spares most text comparisons; format and text still have to
    // agree, as different texts can share a hash.
    if (hashes_[at] == hash && formats_[at] == format && texts_[at] == text) return number;
  }
}

// Places the texts anew from their stored hashes. They are all distinct, so a free slot is enough
// and nothing is compared, and their numbers do not change, so those already handed out by Index
// stay right.
void TKSharedStrings::Rehash() {
  slots_.assign(slots_.size() * 2, -1);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    std::size_t slot = hashes_[i] & mask;
    while (slots_[slot] >= 0)
      slot = (slot + 1) & mask;
    slots_[slot] = static_cast<int32_t>(i);
  }
}

// Text without markup characters takes the short way out. Otherwise the text is split into runs,
// each run is completed from font, equal neighbours are joined and the result is written run by
// run.
void WriteRichText(TKElementWriter& out, const std::string& text, const TFont& font,
                   TKRichTextOf of) {
  // Texts carry markup: kept tag pairs become runs, kept references their characters,
  // as a reader of the other writers' marked-up text shows them.
  if (text.find_first_of("&<") == std::string::npos) {
    WriteText(out, text);
    return;
  }
  std::vector<TKTextRun> runs;
  if (!RichTextRuns(text, runs) || runs.empty()) {
    WriteText(out, runs.empty() ? std::string() : runs.front().Text);  // no tags: one run
    return;
  }
  // Neighbours that differ only in what the font sets anyway become one run.
  std::size_t kept = 0;
  for (TKTextRun& run : runs) {
    run.Properties = Filled(std::move(run.Properties), font);
    // Joins in place: the first kept runs are finished, and the address test avoids moving a run
    // onto itself. For properties A, A, B the second text is appended to the first run, B moves to
    // position 1 and kept ends at 2.
    if (kept > 0 && runs[kept - 1].Properties == run.Properties)
      runs[kept - 1].Text += run.Text;
    else if (&runs[kept++] != &run)
      runs[kept - 1] = std::move(run);
  }
  runs.resize(kept);
  // LibreOffice makes a note's first run the font of the whole note box and shows that
  // run without its own properties: an empty run in the plain font comes first.
  const TKTextProperties plain = Filled({}, font);
  // runs.front() exists here: an empty list has returned above, and the first run is always kept.
  // When the first run already looks like the plain font, no empty run is needed.
  if (of == TKRichTextOf::Comment && !(runs.front().Properties == plain))
    WriteRun(out, TKTextRun{"", plain}, font);
  for (const TKTextRun& run : runs)
    WriteRun(out, run, font);
}

// Needs the finished table, so it runs after the last worksheet. Cells refer to a text by its
// position, so the items must come out in the order in which Index numbered them.
void WriteSharedStrings(TKsspXMLWriter& writer, const TKSharedStrings& strings,
                        const TKCellFormats& formats) {
  TKElementWriter out(writer);
  out.Start("sst",
            {{"xmlns", kMainNamespace},
             {"count", DecimalText(static_cast<int64_t>(strings.References()))},
             {"uniqueCount", DecimalText(static_cast<int64_t>(strings.Texts().size()))}},
            kOnNewLine);
  static const std::string kItem = "si";
  // Reused for every item, since the table holds views while WriteRichText takes a string.
  std::string text;
  for (std::size_t i = 0; i < strings.Texts().size(); ++i) {
    out.Start(kItem, kInline | kVerbatim);
    text.assign(strings.Texts()[i]);
    const int32_t xf = strings.Formats()[i];
    // A text without a format has no tags: no run needs the font.
    WriteRichText(out, text, formats.Font(std::max(xf, 0)), TKRichTextOf::Cell);
    out.End();
  }
  out.End();
}

void WriteCoreProperties(TKsspXMLWriter& writer, const TKelvane& workbook) {
  const TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  TKElementWriter out(writer);
  out.Start(
      "cp:coreProperties",
      {{"xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
       {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
       {"xmlns:dcterms", "http://purl.org/dc/terms/"},
       {"xmlns:dcmitype", "http://purl.org/dc/dcmitype/"},
       {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"}},
      kOnNewLine);
  out.Element("dc:creator", properties.Author(), kInline);
  out.Element("cp:lastModifiedBy", properties.LastAuthor(), kInline);
  // The model keeps local time; the format's time stamps are UTC.
  const std::string created = ISODateTime(LocalToUTC(properties.Created())) + "Z";
  // The format requires the type on both time stamps, which is why the root declares the xsi and
  // dcterms prefixes.
  out.Element("dcterms:created", created, {{"xsi:type", "dcterms:W3CDTF"}}, kInline);
  out.Element("dcterms:modified", created, {{"xsi:type", "dcterms:W3CDTF"}}, kInline);
  out.End();
}

void WriteAppProperties(TKsspXMLWriter& writer, const TKelvane& workbook,
                        const std::vector<TKSheetPart>& parts) {
  const TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  TKElementWriter out(writer);
  out.Start("Properties",
            {{"xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
             {"xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"}},
            kOnNewLine);
  out.Element("Application", "kelvane", kInline);
  out.Element("DocSecurity", "0", kInline);
  out.Element("ScaleCrop", "false", kInline);
  // The sheet names, as the format lists the parts of a workbook.
  const std::string sheetCount = DecimalText(static_cast<int64_t>(parts.size()));
  // Headings and counts alternate in this vector, so one heading makes size 2 however many sheets
  // there are. The count must equal the number of names in TitlesOfParts.
  out.Start("HeadingPairs", kInline | kVerbatim);
  out.Start("vt:vector", {{"size", "2"}, {"baseType", "variant"}}, kInline);
  out.Start("vt:variant", kInline | kVerbatim);
  out.Element("vt:lpstr", "Worksheets", kInline);
  out.End();
  out.Start("vt:variant", kInline | kVerbatim);
  out.Element("vt:i4", sheetCount, kInline);
  out.End();
  out.End();
  out.End();
  out.Start("TitlesOfParts", kInline | kVerbatim);
  out.Start("vt:vector", {{"size", sheetCount}, {"baseType", "lpstr"}}, kInline);
  for (const TKSheetPart& part : parts)
    out.Element("vt:lpstr", part.name, kInline);
  out.End();
  out.End();
  out.Element("Company", properties.Company(), kInline);
  out.Element("LinksUpToDate", "false", kInline);
  out.Element("SharedDoc", "false", kInline);
  out.Element("HyperlinksChanged", "false", kInline);
  // A version of another shape is left out rather than written, since the format would not accept
  // it.
  if (IsAppVersion(properties.Version())) out.Element("AppVersion", properties.Version(), kInline);
  out.End();
}

namespace {

// 'Sheet name'!$A$1:$D$20: the name always quoted, its apostrophes doubled.
std::string AbsoluteSheetRange(const std::string& sheet, const TRect& range) {
  std::string text = "'";
  for (const char ch : sheet)
    text += ch == '\'' ? std::string("''") : std::string(1, ch);
  text += "'!";
  const auto cell = [&](int32_t column, int32_t row) {
    text += "$" + ColumnLetters(column, true) + "$" + DecimalText(int64_t{row} + 1);
  };
  cell(range.Left, range.Top);
  text += ":";
  cell(range.Right, range.Bottom);
  return text;
}

}  // namespace

// One definedName: the formula in A1 without its "=", on a sheet by its position.
void WriteDefinedName(TKElementWriter& out, const std::string& name, const std::string& formula,
                      int32_t position, bool hidden) {
  std::string text = FormulaToA1(formula, 0, 0);
  if (!text.empty() && text[0] == '=') text.erase(0, 1);
  out.Element("definedName", text,
              {{"name", name},
               {"localSheetId", DecimalText(position), position >= 0},
               {"hidden", "1", hidden}},
              kInline);
}

// The defined names, then each sheet's print area and titles, which the format holds as
// names of the sheet.
void WriteDefinedNames(TKElementWriter& out, const TKelvane& workbook,
                       const std::vector<TKSheetPart>& parts) {
  TKLSaveIntArray indexes;
  for (const TKSheetPart& part : parts)
    indexes.push_back(part.index);
  const std::vector<detail::TKWrittenName> names = detail::WrittenNames(workbook, indexes);
  bool any = !names.empty();
  for (const TKSheetPart& part : parts) {
    const TKSheetOptions& options = part.sheet->SheetOptions();
    any = any || options.HasPrintArea() || options.HasPrintTitleRows() ||
          options.HasPrintTitleColumns() || !part.sheet->Features().AutoFilter.Empty();
  }
  if (!any) return;
  out.Start("definedNames", kInline | kVerbatim);
  for (const detail::TKWrittenName& written : names)
    WriteDefinedName(out, written.name->Name, written.name->Formula, written.position,
                     written.name->Hidden);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const TKSheetOptions& options = parts[i].sheet->SheetOptions();
    const auto position = static_cast<int32_t>(i);
    const std::string area = detail::PrintAreaFormula(parts[i].name, options);
    if (!area.empty()) WriteDefinedName(out, "_xlnm.Print_Area", area, position, false);
    const std::string titles = detail::PrintTitlesFormula(parts[i].name, options);
    if (!titles.empty()) WriteDefinedName(out, "_xlnm.Print_Titles", titles, position, false);
    // Each autofilter's range as the hidden _xlnm._FilterDatabase of its sheet, as the
    // format's own programs keep it.
    const TKAutoFilter& filter = parts[i].sheet->Features().AutoFilter;
    if (!filter.Empty())
      out.Element("definedName", AbsoluteSheetRange(parts[i].name, filter.Range),
                  {{"name", "_xlnm._FilterDatabase"},
                   {"localSheetId", DecimalText(position)},
                   {"hidden", "1"}},
                  kInline);
  }
  out.End();
}

void WriteWorkbook(TKsspXMLWriter& writer, const TKelvane& workbook,
                   const std::vector<TKSheetPart>& parts, int32_t activeTab) {
  const TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  TKElementWriter out(writer);
  out.Start("workbook", {{"xmlns", kMainNamespace}, {"xmlns:r", kRelationshipsNamespace}},
            kOnNewLine);
  out.Empty("workbookPr", kInline);
  out.Start("bookViews", kInline | kVerbatim);
  out.Empty("workbookView",
            {{"xWindow", DecimalText(properties.WindowTopX())},
             {"yWindow", DecimalText(properties.WindowTopY())},
             {"windowWidth", DecimalText(properties.WindowWidth())},
             {"windowHeight", DecimalText(properties.WindowHeight())},
             {"firstSheet", "0", activeTab != 0},
             {"activeTab", DecimalText(activeTab), activeTab != 0}},
            kInline);
  out.End();
  out.Start("sheets", kInline | kVerbatim);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string number = DecimalText(static_cast<int64_t>(i) + 1);
    const TKSheetVisibility visibility = parts[i].sheet->Visibility();
    out.Empty("sheet",
              {{"name", parts[i].name},
               {"sheetId", number},
               {"state", visibility == KSheetHidden ? "hidden" : "veryHidden",
                visibility != KSheetVisible},
               {"r:id", parts[i].relationshipId}},
              kInline);
  }
  out.End();
  WriteDefinedNames(out, workbook, parts);
  // Cached results are what the model holds, perhaps stale: readers recompute on opening.
  out.Empty("calcPr", {{"refMode", "R1C1", properties.ModeR1C1()}, {"fullCalcOnLoad", "1"}},
            kInline);
  out.End();
}

// Returns one name for each given name, in the same order. Each is first made valid by itself:
// characters replaced, apostrophes trimmed, length cut. Only then are equal names told apart,
// since these steps can make different names equal, as "a/b" and "a?b" both become "a_b".
TKLSaveStrArray ValidSheetNames(const TKLSaveStrArray& names) {
  TKLSaveStrArray valid;
  valid.reserve(names.size());
  for (const std::string& name : names) {
    std::string text;
    // strchr also finds the terminating zero of the list, hence the extra test that lets a zero
    // character through unreplaced.
    for (const char ch : name)
      text += std::strchr(":\\/?*[]", ch) != nullptr && ch != '\0' ? '_' : ch;
    // Excel refuses a name that begins or ends with an apostrophe; those inside may stay.
    while (!text.empty() && text.front() == '\'')
      text.erase(0, 1);
    while (!text.empty() && text.back() == '\'')
      text.pop_back();
    // Reached by an empty name and by one of apostrophes only. Several such sheets become "list",
    // "list(1)" and so on.
    if (text.empty()) text = "list";
    valid.push_back(CutToCharacters(text, kMaxSheetName));
  }
  // Names that became equal get a counter, cut so that the whole stays within the limit.
  for (std::size_t i = 1; i < valid.size(); ++i) {
    // Looks only at the names before i, which are final, so the first of several equal names keeps
    // its form. Case is ignored as Excel does: "Data", "data", "Data(1)" become "Data", "data(1)",
    // "Data(1)(1)".
    auto taken = [&](const std::string& candidate) {
      for (std::size_t j = 0; j < i; ++j)
        if (EqualsIgnoringAsciiCase(valid[j], candidate)) return true;
      return false;
    };
    if (!taken(valid[i])) continue;
    // Ends after at most i + 1 rounds, as each k gives a different candidate and only i names can
    // be taken. Each round starts again from valid[i], so counters do not pile up: a name of 31
    // characters keeps 28 before "(1)" and 27 before "(10)".
    for (int32_t k = 1;; ++k) {
      // Appended rather than "(" + text: g++ 12 at -O3 warns falsely about the prepending copy.
      std::string suffix = "(";
      suffix.append(DecimalText(k)).append(")");
      const std::string candidate =
          CutToCharacters(valid[i], kMaxSheetName - CharacterCount(suffix)) + suffix;
      if (!taken(candidate)) {
        valid[i] = candidate;
        break;
      }
    }
  }
  return valid;
}

bool DateSerial(const std::string& text, double& serial) {
  TKDateTimeFields fields;
  if (!ParseDateTime(text, fields)) return false;
  // A time of day alone is on day 0, which the model counts as 30 December 1899 and the
  // format shows as the day before 1 January 1900.
  const bool timeOfDay = fields.Year == 1899 && fields.Month == 12 && fields.Day >= 30;
  if (fields.Year < 1900 && !timeOfDay) return false;
  if (timeOfDay) fields.Day = 30;
  // The format counts a 29 February 1900 that never was: earlier days are one lower.
  const bool beforeLeapDay = DayNumber(fields.Year, fields.Month, fields.Day) < 61;
  serial = DateTimeValue(fields) - (beforeLeapDay && !timeOfDay ? 1 : 0);
  return true;
}

}  // namespace kelvane::xlsx
