// The small parts of the package: content types, relationships, document properties, the
// workbook, shared strings; the part frame, sheet names and date serials.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "kelvane/toolkit/detail/asciicase.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/detail/xlsxparts.h"
#include "kelvane/xml/richtext.h"

namespace kelvane::xlsx {

namespace {

using detail::EqualsIgnoringAsciiCase;

const std::string kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
const std::string kOfficeRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

using detail::DecimalText;

void Relationship(TKsspXMLWriter& writer, const std::string& id, const std::string& type,
                  const std::string& target, bool external) {
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("Id", id, false);
  attrs.Add("Type", type, false);
  attrs.Add("Target", target, false);
  if (external) attrs.Add("TargetMode", "External", false);
  writer.WriteEmptyTag("Relationship", false, true);
  attrs.Clear();
}

void StartRelationships(TKsspXMLWriter& writer) {
  writer.Attributes().Add("xmlns", kPackageRelationshipsNamespace, false);
  writer.WriteStartTag("Relationships", true, false, true);
  writer.Attributes().Clear();
}

void Override(TKsspXMLWriter& writer, const std::string& part, const std::string& type) {
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("PartName", part, false);
  attrs.Add("ContentType", "application/vnd.openxmlformats-" + type, false);
  writer.WriteEmptyTag("Override", false, true);
  attrs.Clear();
}

void Default(TKsspXMLWriter& writer, const std::string& extension, const std::string& type) {
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("Extension", extension, false);
  attrs.Add("ContentType", type, false);
  writer.WriteEmptyTag("Default", false, true);
  attrs.Clear();
}

bool AnyComments(const std::vector<TKSheetPart>& parts) {
  for (const TKSheetPart& part : parts)
    if (!part.comments.empty()) return true;
  return false;
}

// An application version the format accepts: XX.YYYY.
bool IsAppVersion(const std::string& text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 2 || text.size() - dot - 1 != 4) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != dot && (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

// Days from 1 March of year 0 (proleptic Gregorian), for the date arithmetic below.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra;
}

bool ReadDigits(const std::string& text, std::size_t& at, std::size_t count, int64_t& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char ch = text[at + i];
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  at += count;
  return true;
}

bool Expect(const std::string& text, std::size_t& at, char ch) {
  if (at >= text.size() || text[at] != ch) return false;
  ++at;
  return true;
}

// The number of UTF-8 characters of text.
std::size_t CharacterCount(const std::string& text) {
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
      if (count == limit) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

constexpr std::size_t kMaxSheetName = 31;

// Spaces at either end, and line breaks, survive only when the reader keeps them.
bool NeedsPreserve(const std::string& text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                           text.find_first_of("\t\r\n") != std::string::npos);
}

// An element that sets a property by its presence, or by its value when there is one.
void Property(TKsspXMLWriter& writer, const char* element, const std::string& value) {
  if (!value.empty()) writer.Attributes().Add("val", value, false);
  writer.WriteEmptyTag(element, false, true);
  writer.Attributes().Clear();
}

// What a run shows: the properties its tags set, the font's for the rest.
TKTextProperties Filled(TKTextProperties properties, const TFont& font) {
  const TFontStyles style = font.Style();
  properties.Bold = properties.Bold || style.Contains(fsBold);
  properties.Italic = properties.Italic || style.Contains(fsItalic);
  properties.Underline = properties.Underline || style.Contains(fsUnderline);
  properties.StrikeOut = properties.StrikeOut || style.Contains(fsStrikeOut);
  if (properties.FontName.empty()) properties.FontName = font.Name();
  if (properties.FontSize <= 0) properties.FontSize = font.Size();
  if (properties.Color.empty()) properties.Color = "#" + ColorToHex(font.Color());
  return properties;
}

void WriteText(TKsspXMLWriter& writer, const std::string& text) {
  static const std::string kText = "t";
  if (!NeedsPreserve(text)) {
    writer.WriteElement(kText, text, nullptr, false, false, true);
    return;
  }
  TKAttributes preserve;
  preserve.Add("xml:space", "preserve", false);
  writer.WriteElement(kText, text, &preserve, false, false, true);
}

void WriteRunProperties(TKsspXMLWriter& writer, const TKTextProperties& properties,
                        const TFont& font) {
  if (!properties.FontName.empty()) Property(writer, "rFont", properties.FontName);
  if (font.CharSet() != 1) Property(writer, "charset", DecimalText(font.CharSet()));
  if (properties.Bold) Property(writer, "b", "");
  if (properties.Italic) Property(writer, "i", "");
  if (properties.StrikeOut) Property(writer, "strike", "");
  writer.Attributes().Add("rgb", "FF" + properties.Color.substr(1), false);
  writer.WriteEmptyTag("color", false, true);
  writer.Attributes().Clear();
  if (properties.FontSize > 0) Property(writer, "sz", FormatDecimals(properties.FontSize, 2));
  if (properties.Underline) Property(writer, "u", "");
  if (properties.Script != TKTextScript::Baseline)
    Property(writer, "vertAlign",
             properties.Script == TKTextScript::Superscript ? "superscript" : "subscript");
}

void WriteRun(TKsspXMLWriter& writer, const TKTextRun& run, const TFont& font) {
  static const std::string kRun = "r";
  static const std::string kRunProperties = "rPr";
  writer.WriteStartTag(kRun, nullptr, false, false, false);
  writer.WriteStartTag(kRunProperties, nullptr, false, false, false);
  WriteRunProperties(writer, run.Properties, font);
  writer.WriteEndTag();
  WriteText(writer, run.Text);
  writer.WriteEndTag();
}

}  // namespace

void StartPart(TKsspXMLWriter& writer, TStream* stream, const TKPartFormat& format) {
  // Text that is no UTF-8 would make the part unreadable: repaired as it is written.
  SetTextOutput(writer, format.textConverter, format.codePageName);
  writer.StartToStream(stream);
  writer.WriteRaw(format.bom, false, false);
  TKAttributes& attrs = writer.Attributes();
  attrs.Clear();
  attrs.Add("version", "1.0", false);
  if (!format.codePageName.empty()) attrs.Add("encoding", format.codePageName, false);
  attrs.Add("standalone", "yes", false);
  writer.WriteInstruction("xml", false, true);
  attrs.Clear();
}

TKSharedStrings::TKSharedStrings() : slots_(1024, -1) {}

int32_t TKSharedStrings::Index(std::string_view text, int32_t xf, bool copyText) {
  ++references_;
  // Every tag begins with "<": other texts look the same in every cell.
  const int32_t format = text.find('<') == std::string::npos ? -1 : xf;
  uint64_t hash = std::hash<std::string_view>{}(text);
  if (format >= 0) hash ^= (static_cast<uint64_t>(format) + 1) * 0x9E3779B97F4A7C15u;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const int32_t number = slots_[slot];
    if (number < 0) {
      const auto index = static_cast<int32_t>(texts_.size());
      slots_[slot] = index;
      texts_.push_back(copyText ? std::string_view(copies_.emplace_back(text)) : text);
      formats_.push_back(format);
      hashes_.push_back(hash);
      if (texts_.size() * 2 > slots_.size()) Rehash();
      return index;
    }
    const auto at = static_cast<std::size_t>(number);
    if (hashes_[at] == hash && formats_[at] == format && texts_[at] == text) return number;
  }
}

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

void WriteRichText(TKsspXMLWriter& writer, const std::string& text, const TFont& font,
                   TKRichTextOf of) {
  // Texts carry markup: kept tag pairs become runs, kept references their characters,
  // as a reader of the other writers' marked-up text shows them.
  if (text.find_first_of("&<") == std::string::npos) {
    WriteText(writer, text);
    return;
  }
  std::vector<TKTextRun> runs;
  if (!RichTextRuns(text, runs) || runs.empty()) {
    WriteText(writer, runs.empty() ? std::string() : runs.front().Text);  // no tags: one run
    return;
  }
  // Neighbours that differ only in what the font sets anyway become one run.
  std::size_t kept = 0;
  for (TKTextRun& run : runs) {
    run.Properties = Filled(std::move(run.Properties), font);
    if (kept > 0 && runs[kept - 1].Properties == run.Properties)
      runs[kept - 1].Text += run.Text;
    else if (&runs[kept++] != &run)
      runs[kept - 1] = std::move(run);
  }
  runs.resize(kept);
  // LibreOffice makes a note's first run the font of the whole note box and shows that
  // run without its own properties: an empty run in the plain font comes first.
  const TKTextProperties plain = Filled({}, font);
  if (of == TKRichTextOf::Comment && !(runs.front().Properties == plain))
    WriteRun(writer, TKTextRun{"", plain}, font);
  for (const TKTextRun& run : runs)
    WriteRun(writer, run, font);
}

void WriteSharedStrings(TKsspXMLWriter& writer, const TKSharedStrings& strings,
                        const TKCellFormats& formats) {
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("xmlns", kMainNamespace, false);
  attrs.Add("count", DecimalText(static_cast<int64_t>(strings.References())), false);
  attrs.Add("uniqueCount", DecimalText(static_cast<int64_t>(strings.Texts().size())), false);
  writer.WriteStartTag("sst", true, false, true);
  attrs.Clear();
  static const std::string kItem = "si";
  std::string text;
  for (std::size_t i = 0; i < strings.Texts().size(); ++i) {
    writer.WriteStartTag(kItem, nullptr, false, false, false);
    text.assign(strings.Texts()[i]);
    const int32_t xf = strings.Formats()[i];
    // A text without a format has no tags: no run needs the font.
    WriteRichText(writer, text, formats.Font(std::max(xf, 0)), TKRichTextOf::Cell);
    writer.WriteEndTag();
  }
  writer.WriteEndTag();
}

void WriteContentTypes(TKsspXMLWriter& writer, const std::vector<TKSheetPart>& parts) {
  writer.Attributes().Add("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types",
                          false);
  writer.WriteStartTag("Types", true, false, true);
  writer.Attributes().Clear();
  Default(writer, "rels", "application/vnd.openxmlformats-package.relationships+xml");
  Default(writer, "xml", "application/xml");
  if (AnyComments(parts))
    Default(writer, "vml", "application/vnd.openxmlformats-officedocument.vmlDrawing");
  Override(writer, "/xl/workbook.xml", "officedocument.spreadsheetml.sheet.main+xml");
  for (std::size_t i = 0; i < parts.size(); ++i)
    Override(writer, "/xl/worksheets/sheet" + DecimalText(static_cast<int64_t>(i) + 1) + ".xml",
             "officedocument.spreadsheetml.worksheet+xml");
  Override(writer, "/xl/styles.xml", "officedocument.spreadsheetml.styles+xml");
  Override(writer, "/xl/sharedStrings.xml", "officedocument.spreadsheetml.sharedStrings+xml");
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!parts[i].comments.empty())
      Override(writer, "/xl/comments" + DecimalText(static_cast<int64_t>(i) + 1) + ".xml",
               "officedocument.spreadsheetml.comments+xml");
  Override(writer, "/docProps/core.xml", "package.core-properties+xml");
  Override(writer, "/docProps/app.xml", "officedocument.extended-properties+xml");
  writer.WriteEndTag();
}

void WritePackageRelationships(TKsspXMLWriter& writer) {
  StartRelationships(writer);
  Relationship(writer, "rId1", kOfficeRelationship + "officeDocument", "xl/workbook.xml", false);
  Relationship(writer, "rId2",
               "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
               "core-properties",
               "docProps/core.xml", false);
  Relationship(writer, "rId3", kOfficeRelationship + "extended-properties", "docProps/app.xml",
               false);
  writer.WriteEndTag();
}

void WriteCoreProperties(TKsspXMLWriter& writer, const TKelvane& workbook) {
  const TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties",
            false);
  attrs.Add("xmlns:dc", "http://purl.org/dc/elements/1.1/", false);
  attrs.Add("xmlns:dcterms", "http://purl.org/dc/terms/", false);
  attrs.Add("xmlns:dcmitype", "http://purl.org/dc/dcmitype/", false);
  attrs.Add("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance", false);
  writer.WriteStartTag("cp:coreProperties", true, false, true);
  attrs.Clear();
  writer.WriteElement("dc:creator", properties.Author(), nullptr, false, false, true);
  writer.WriteElement("cp:lastModifiedBy", properties.LastAuthor(), nullptr, false, false, true);
  // The model keeps local time; the format's time stamps are UTC.
  const std::string created = ISODateTime(LocalToUTC(properties.Created())) + "Z";
  TKAttributes w3cdtf;
  w3cdtf.Add("xsi:type", "dcterms:W3CDTF", false);
  writer.WriteElement("dcterms:created", created, &w3cdtf, false, false, true);
  writer.WriteElement("dcterms:modified", created, &w3cdtf, false, false, true);
  writer.WriteEndTag();
}

void WriteAppProperties(TKsspXMLWriter& writer, const TKelvane& workbook,
                        const std::vector<TKSheetPart>& parts) {
  const TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
            false);
  attrs.Add("xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes",
            false);
  writer.WriteStartTag("Properties", true, false, true);
  attrs.Clear();
  writer.WriteElement("Application", "kelvane", nullptr, false, false, true);
  writer.WriteElement("DocSecurity", "0", nullptr, false, false, true);
  writer.WriteElement("ScaleCrop", "false", nullptr, false, false, true);
  // The sheet names, as the format lists the parts of a workbook.
  writer.WriteStartTag("HeadingPairs", false, false, false);
  attrs.Add("size", "2", false);
  attrs.Add("baseType", "variant", false);
  writer.WriteStartTag("vt:vector", false, false, true);
  attrs.Clear();
  writer.WriteStartTag("vt:variant", false, false, false);
  writer.WriteElement("vt:lpstr", "Worksheets", nullptr, false, false, true);
  writer.WriteEndTag();
  writer.WriteStartTag("vt:variant", false, false, false);
  writer.WriteElement("vt:i4", DecimalText(static_cast<int64_t>(parts.size())), nullptr, false,
                      false, true);
  writer.WriteEndTag();
  writer.WriteEndTag();
  writer.WriteEndTag();
  writer.WriteStartTag("TitlesOfParts", false, false, false);
  attrs.Add("size", DecimalText(static_cast<int64_t>(parts.size())), false);
  attrs.Add("baseType", "lpstr", false);
  writer.WriteStartTag("vt:vector", false, false, true);
  attrs.Clear();
  for (const TKSheetPart& part : parts)
    writer.WriteElement("vt:lpstr", part.name, nullptr, false, false, true);
  writer.WriteEndTag();
  writer.WriteEndTag();
  writer.WriteElement("Company", properties.Company(), nullptr, false, false, true);
  writer.WriteElement("LinksUpToDate", "false", nullptr, false, false, true);
  writer.WriteElement("SharedDoc", "false", nullptr, false, false, true);
  writer.WriteElement("HyperlinksChanged", "false", nullptr, false, false, true);
  if (IsAppVersion(properties.Version()))
    writer.WriteElement("AppVersion", properties.Version(), nullptr, false, false, true);
  writer.WriteEndTag();
}

void WriteWorkbook(TKsspXMLWriter& writer, const TKelvane& workbook,
                   const std::vector<TKSheetPart>& parts, int32_t activeTab) {
  const TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("xmlns", kMainNamespace, false);
  attrs.Add("xmlns:r", kRelationshipsNamespace, false);
  writer.WriteStartTag("workbook", true, false, true);
  attrs.Clear();
  writer.WriteEmptyTag("workbookPr", false, true);
  writer.WriteStartTag("bookViews", false, false, false);
  attrs.Add("xWindow", DecimalText(properties.WindowTopX()), false);
  attrs.Add("yWindow", DecimalText(properties.WindowTopY()), false);
  attrs.Add("windowWidth", DecimalText(properties.WindowWidth()), false);
  attrs.Add("windowHeight", DecimalText(properties.WindowHeight()), false);
  if (activeTab != 0) {
    attrs.Add("firstSheet", "0", false);
    attrs.Add("activeTab", DecimalText(activeTab), false);
  }
  writer.WriteEmptyTag("workbookView", false, true);
  attrs.Clear();
  writer.WriteEndTag();
  writer.WriteStartTag("sheets", false, false, false);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string number = DecimalText(static_cast<int64_t>(i) + 1);
    attrs.Add("name", parts[i].name, false);
    attrs.Add("sheetId", number, false);
    attrs.Add("r:id", "rId" + number, false);
    writer.WriteEmptyTag("sheet", false, true);
    attrs.Clear();
  }
  writer.WriteEndTag();
  // Cached results are what the model holds, perhaps stale: readers recompute on opening.
  if (properties.ModeR1C1()) attrs.Add("refMode", "R1C1", false);
  attrs.Add("fullCalcOnLoad", "1", false);
  writer.WriteEmptyTag("calcPr", false, true);
  attrs.Clear();
  writer.WriteEndTag();
}

void WriteWorkbookRelationships(TKsspXMLWriter& writer, const std::vector<TKSheetPart>& parts) {
  StartRelationships(writer);
  const auto count = static_cast<int64_t>(parts.size());
  for (int64_t i = 1; i <= count; ++i)
    Relationship(writer, "rId" + DecimalText(i), kOfficeRelationship + "worksheet",
                 "worksheets/sheet" + DecimalText(i) + ".xml", false);
  Relationship(writer, "rId" + DecimalText(count + 1), kOfficeRelationship + "styles", "styles.xml",
               false);
  Relationship(writer, "rId" + DecimalText(count + 2), kOfficeRelationship + "sharedStrings",
               "sharedStrings.xml", false);
  writer.WriteEndTag();
}

void WriteSheetRelationships(TKsspXMLWriter& writer, const TKSheetPart& part, int32_t number) {
  StartRelationships(writer);
  int64_t id = 0;
  for (const TKSheetPart::TKLink& link : part.externalLinks)
    Relationship(writer, "rId" + DecimalText(++id), kOfficeRelationship + "hyperlink",
                 link.cell->HRef(), true);
  if (!part.comments.empty()) {
    Relationship(writer, "rId" + DecimalText(++id), kOfficeRelationship + "comments",
                 "../comments" + DecimalText(number) + ".xml", false);
    Relationship(writer, "rId" + DecimalText(++id), kOfficeRelationship + "vmlDrawing",
                 "../drawings/vmlDrawing" + DecimalText(number) + ".vml", false);
  }
  writer.WriteEndTag();
}

TKLSaveStrArray ValidSheetNames(const TKLSaveStrArray& names) {
  TKLSaveStrArray valid;
  valid.reserve(names.size());
  for (const std::string& name : names) {
    std::string text;
    for (const char ch : name)
      text += std::strchr(":\\/?*[]", ch) != nullptr && ch != '\0' ? '_' : ch;
    while (!text.empty() && text.front() == '\'')
      text.erase(0, 1);
    while (!text.empty() && text.back() == '\'')
      text.pop_back();
    if (text.empty()) text = "list";
    valid.push_back(CutToCharacters(text, kMaxSheetName));
  }
  // Names that became equal get a counter, cut so that the whole stays within the limit.
  for (std::size_t i = 1; i < valid.size(); ++i) {
    auto taken = [&](const std::string& candidate) {
      for (std::size_t j = 0; j < i; ++j)
        if (EqualsIgnoringAsciiCase(valid[j], candidate)) return true;
      return false;
    };
    if (!taken(valid[i])) continue;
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
  std::size_t at = 0;
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadDigits(text, at, 4, year) || !Expect(text, at, '-') || !ReadDigits(text, at, 2, month) ||
      !Expect(text, at, '-') || !ReadDigits(text, at, 2, day))
    return false;
  double fraction = 0;
  if (at < text.size()) {
    if (!Expect(text, at, 'T') || !ReadDigits(text, at, 2, hour) || !Expect(text, at, ':') ||
        !ReadDigits(text, at, 2, minute))
      return false;
    if (at < text.size() && (!Expect(text, at, ':') || !ReadDigits(text, at, 2, second)))
      return false;
    if (at < text.size()) {
      if (text[at] != '.' || at + 1 == text.size()) return false;
      double scale = 0.1;
      for (++at; at < text.size(); ++at, scale /= 10) {
        if (text[at] < '0' || text[at] > '9') return false;
        fraction += (text[at] - '0') * scale;
      }
    }
  }
  static constexpr std::array<int, 12> kMonthDays = {31, 29, 31, 30, 31, 30,
                                                     31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (year < 1900 || month < 1 || month > 12 || day < 1 ||
      day > kMonthDays[static_cast<std::size_t>(month - 1)] || (month == 2 && day == 29 && !leap) ||
      hour > 23 || minute > 59 || second > 59)
    return false;
  int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
  // The format counts a 29 February 1900 that never was: earlier days are one lower.
  if (days < 61) --days;
  serial = static_cast<double>(days) +
           (static_cast<double>(hour * 3600 + minute * 60 + second) + fraction) / 86400.0;
  return true;
}

}  // namespace kelvane::xlsx
