// Page layouts and master pages: paper, orientation, margins, centring, first page number,
// header and footer of each distinct page set-up.
#include "kelvane/ods/detail/odspagesetup.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xml/detail/elements.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <tuple>

#include "kelvane/save/savehelpers.h"

namespace kelvane {

namespace {

using detail::kBlock;
using detail::kInline;
using detail::kOnNewLine;
using detail::TKElementWriter;

// The first row whose code matches wins, and the order of the rows has no other meaning. Sizes are
// in millimetres.
struct TKPaper {
  uint8_t code;
  double widthMM, heightMM;
};

// The paper sizes of the SpreadsheetML print settings, portrait.
constexpr std::array<TKPaper, 25> kPapers = {{
    {1, 215.9, 279.4},  {2, 215.9, 279.4},  {3, 279.4, 431.8},  {4, 431.8, 279.4},
    {5, 215.9, 355.6},  {6, 139.7, 215.9},  {7, 184.15, 266.7}, {8, 297, 420},
    {9, 210, 297},      {10, 210, 297},     {11, 148, 210},     {12, 257, 364},
    {13, 182, 257},     {14, 215.9, 330.2}, {15, 215, 275},     {16, 254, 355.6},
    {17, 279.4, 431.8}, {18, 215.9, 279.4}, {19, 98.4, 225.4},  {20, 104.8, 241.3},
    {27, 110, 220},     {28, 162, 229},     {34, 176, 250},     {66, 420, 594},
    {70, 105, 148},
}};

// Everything of the options that shapes the printed page.
using TKPageKey = std::tuple<uint16_t, uint16_t, uint16_t, uint16_t, bool, bool, bool, int32_t,
                             uint16_t, uint16_t, std::string, std::string, uint8_t, uint16_t,
                             uint16_t, uint16_t, bool, bool>;

TKPageKey PageKey(const TKSheetOptions& o) {
  return {o.MarginBottom(),        o.MarginLeft(),       o.MarginTop(),      o.MarginRight(),
          o.PortraitOrientation(), o.CenterHorizontal(), o.CenterVertical(), o.StartPageNumber(),
          o.HeaderMargin(),        o.FooterMargin(),     o.HeaderData(),     o.FooterData(),
          o.PaperSize(),           o.PrintScale(),       o.FitToPagesWide(), o.FitToPagesTall(),
          o.PrintGridLines(),      o.PrintHeadings()};
}

// What is printed besides the cells: the reader's defaults, with the grid and the
// headings when asked for; empty (the attribute left out) for the defaults alone.
std::string PrintedContent(const TKSheetOptions& options) {
  if (!options.PrintGridLines() && !options.PrintHeadings()) return {};
  std::string list = "charts drawings";
  if (options.PrintGridLines()) list += " grid";
  if (options.PrintHeadings()) list += " headers";
  return list + " objects zero-values";
}

// The scale: a percentage, or a number of pages. The format counts the pages in all, so
// a fit with an open axis (as many pages down as needed) cannot be said and is left out.
void AddScale(TKAttributes& attrs, const TKSheetOptions& options) {
  if (options.FitsToPages()) {
    if (options.FitToPagesWide() != 0 && options.FitToPagesTall() != 0)
      attrs.Add("style:scale-to-pages",
                detail::DecimalText(int32_t{options.FitToPagesWide()} * options.FitToPagesTall()),
                false);
    return;
  }
  if (options.PrintScale() != 100)
    attrs.Add("style:scale-to", detail::DecimalText(options.PrintScale()) + "%", false);
}

// Takes millimetres, as the paper table and the margins give them: 215.9 becomes 21.59 before it
// is formatted.
std::string Centimetres(double mm) {
  return FormatDecimals(mm / 10, 3) + "cm";
}

const char* Centring(const TKSheetOptions& options) {
  if (options.CenterHorizontal()) return options.CenterVertical() ? "both" : "horizontal";
  return options.CenterVertical() ? "vertical" : "none";
}

// One piece of a header or footer line: text, or a field element.
struct TKHeaderRun {
  // Points to a literal of kHeaderFields, so the run owns nothing. For a field, text stays empty.
  const char* field;  // nullptr for text
  std::string text;
};
using TKHeaderLine = std::vector<TKHeaderRun>;
// Left, centre and right part, each a list of lines.
using TKHeaderRegions = std::array<std::vector<TKHeaderLine>, 3>;

// ParseHeaderText hands over plain text one byte at a time. Appending to a text run that is
// already last joins these bytes again, so "Page &P" ends as the run "Page " followed by one
// field.
void AddText(std::vector<TKHeaderLine>& region, std::string_view text) {
  if (region.empty()) region.emplace_back();
  // The test for an empty line must come first, since back() of an empty vector is undefined. A
  // field at the end also forces a new run, because text added to it would not be written.
  if (region.back().empty() || region.back().back().field != nullptr)
    region.back().push_back({nullptr, ""});
  region.back().back().text.append(text);
}

// A field gets a run of its own, and its non-null pointer makes the next AddText start a new run.
void AddField(std::vector<TKHeaderLine>& region, const char* field) {
  if (region.empty()) region.emplace_back();
  region.back().push_back({field, ""});
}

struct TKHeaderField {
  char code;
  const char* element;
};

// The entry for 'Z' is a marker and not an element name: WriteHeaderLine recognises it and writes
// text:file-name with a display attribute. The other entries are written as they stand.
constexpr std::array<TKHeaderField, 7> kHeaderFields = {{
    {'P', "text:page-number"},
    {'N', "text:page-count"},
    {'D', "text:date"},
    {'T', "text:time"},
    {'A', "text:sheet-name"},
    {'F', "text:file-name"},
    {'Z', "text:file-name path"},
}};

// Expects an upper-case code. The nullptr for an unknown code lets ParseHeaderText go on to its
// remaining cases.
const char* HeaderField(char code) {
  for (const TKHeaderField& field : kHeaderFields)
    if (field.code == code) return field.element;
  return nullptr;
}

// The header codes of the SpreadsheetML page set-up: &L, &C and &R start the left, centre
// and right part (text before any of them is centred), &P, &N, &D, &T, &A, &F and &Z are
// fields, && is an ampersand; font (&"name,style"), size (&12), colour (&KRRGGBB) and
// emphasis codes are dropped. Any other & is kept as text.
TKHeaderRegions ParseHeaderText(const std::string& text) {
  // The position of a letter is the index of its part in TKHeaderRegions (L 0, C 1, R 2), so the
  // order here must match that array and kRegions in WriteHeader.
  static constexpr std::string_view kRegionCodes = "LCR";
  static constexpr std::string_view kEmphasisCodes = "BIUESXYG";
  TKHeaderRegions regions;
  std::size_t region = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // Dropped so that a CR LF pair makes one line break and not two.
    if (ch == '\r') continue;
    if (ch == '\n') {
      // A break in a part without lines first adds the line that it ends. "\nA" thus gives an
      // empty line and then "A", and the blank line survives.
      if (regions[region].empty()) regions[region].emplace_back();
      regions[region].emplace_back();
      continue;
    }
    // An ampersand at the very end has no code after it and is kept as text.
    if (ch != '&' || i + 1 >= text.size()) {
      AddText(regions[region], std::string_view(&text[i], 1));
      continue;
    }
    // Moves i onto the code character. Each case below leaves i on the last character it used up,
    // and the loop's own increment steps past it.
    const char next = text[++i];
    const char code = next >= 'a' && next <= 'z' ? static_cast<char>(next - 'a' + 'A') : next;
    if (const std::size_t r = kRegionCodes.find(code); r != std::string_view::npos) {
      // Lines already in the part are kept: coming back to a part goes on with its last line.
      region = r;
    } else if (const char* field = HeaderField(code)) {
      AddField(regions[region], field);
    } else if (code == '&') {
      AddText(regions[region], "&");
    } else if (code == '"') {
      const std::size_t end = text.find('"', i + 1);
      // Without a closing quote the rest of the text is taken as the font name, and the loop ends.
      i = end == std::string::npos ? text.size() : end;
    } else if (code == 'K') {
      // In "&KFF0000Hi" i goes from 1 to 7, the last colour digit, and reading goes on at "H". The
      // minimum keeps i inside a text that is cut short.
      i = std::min(text.size() - 1, i + 6);
    } else if (code >= '0' && code <= '9') {
      while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')
        ++i;
    } else if (kEmphasisCodes.find(code) == std::string_view::npos) {
      // Takes both characters from the text itself, so an unknown code keeps its own case.
      AddText(regions[region], std::string_view(&text[i - 1], 2));
    }
  }
  return regions;
}

// Line breaks alone do not count: "\n" parses to two empty lines and gives false. A single field
// is enough for true.
bool HasContent(const TKHeaderRegions& regions) {
  for (const auto& region : regions)
    for (const TKHeaderLine& line : region)
      if (!line.empty()) return true;
  return false;
}

// An empty line still becomes a paragraph, which keeps blank lines in place. White space inside
// text:p is content in ODF, so the fields are written inline and not on lines of their own.
void WriteHeaderLine(TKElementWriter& out, const TKHeaderLine& line) {
  out.Start("text:p", kOnNewLine);
  for (const TKHeaderRun& run : line) {
    if (run.field == nullptr) {
      out.RawText(EscapeXML(run.text, true));
    } else if (std::string_view(run.field) == "text:file-name path") {
      out.Empty("text:file-name", {{"text:display", "path"}}, kInline);
    } else {
      out.Empty(run.field, kInline);
    }
  }
  out.End();
}

// Writes nothing for a text without content. WritePageLayout applies the same test through
// HasHeaderText, so the header and the space reserved for it appear together or not at all.
void WriteHeader(TKElementWriter& out, const std::string& element, const std::string& text) {
  const TKHeaderRegions regions = ParseHeaderText(text);
  if (!HasContent(regions)) return;
  static constexpr std::array<const char*, 3> kRegions = {
      "style:region-left", "style:region-center", "style:region-right"};
  out.Start(element, kBlock);
  for (std::size_t r = 0; r < regions.size(); ++r) {
    if (regions[r].empty()) continue;
    out.Start(kRegions[r], kBlock);
    for (const TKHeaderLine& line : regions[r])
      WriteHeaderLine(out, line);
    out.End();
  }
  out.End();
}

// The space between the page edge and the body that the header (or footer) takes.
void WriteHeaderStyle(TKElementWriter& out, const std::string& element, const std::string& spacing,
                      double heightMM) {
  // The caller passes the page margin less the header margin: 20 mm and 8 mm leave 12 mm, written
  // as 1.2 cm. If the header margin is the larger one, the difference is negative and is raised to
  // 0. The spacing attribute names the side that faces the body.
  out.Start(element, kBlock);
  out.Empty("style:header-footer-properties",
            {{"fo:min-height", Centimetres(std::max(0.0, heightMM))},
             {"fo:margin-left", "0cm"},
             {"fo:margin-right", "0cm"},
             {spacing, "0cm"}},
            kOnNewLine);
  out.End();
}

bool HasHeaderText(const std::string& text) {
  return HasContent(ParseHeaderText(text));
}

void WritePageLayout(TKElementWriter& out, const TKSheetOptions& options, std::size_t number) {
  out.Start("style:page-layout",
            {{"style:name", "pm" + detail::DecimalText(static_cast<int32_t>(number + 1))}}, kBlock);
  TKAttributes& attrs = out.NewList();
  const bool header = HasHeaderText(options.HeaderData());
  const bool footer = HasHeaderText(options.FooterData());
  double width = 0, height = 0;
  if (PaperDimensions(options.PaperSize(), width, height)) {
    if (!options.PortraitOrientation()) std::swap(width, height);
    attrs.Add("fo:page-width", Centimetres(width), false);
    attrs.Add("fo:page-height", Centimetres(height), false);
  }
  attrs.Add("style:print-orientation", options.PortraitOrientation() ? "portrait" : "landscape",
            false);
  // With a header, the page margin ends where the header begins and the header fills the
  // rest of the top margin; likewise at the bottom.
  attrs.Add("fo:margin-top", Centimetres(header ? options.HeaderMargin() : options.MarginTop()),
            false);
  attrs.Add("fo:margin-bottom",
            Centimetres(footer ? options.FooterMargin() : options.MarginBottom()), false);
  attrs.Add("fo:margin-left", Centimetres(options.MarginLeft()), false);
  attrs.Add("fo:margin-right", Centimetres(options.MarginRight()), false);
  attrs.Add(
      "style:first-page-number",
      options.StartPageNumber() > 0 ? detail::DecimalText(options.StartPageNumber()) : "continue",
      false);
  attrs.Add("style:table-centering", Centring(options), false);
  AddScale(attrs, options);
  const std::string printed = PrintedContent(options);
  if (!printed.empty()) attrs.Add("style:print", printed, false);
  out.Empty("style:page-layout-properties", attrs, kOnNewLine);
  if (header)
    WriteHeaderStyle(out, "style:header-style", "fo:margin-bottom",
                     double(options.MarginTop()) - options.HeaderMargin());
  if (footer)
    WriteHeaderStyle(out, "style:footer-style", "fo:margin-top",
                     double(options.MarginBottom()) - options.FooterMargin());
  out.End();
}

}  // namespace

// Leaves both outputs untouched when it returns false.
bool PaperDimensions(uint8_t paperSize, double& widthMM, double& heightMM) {
  for (const TKPaper& paper : kPapers) {
    if (paper.code != paperSize) continue;
    widthMM = paper.widthMM;
    heightMM = paper.heightMM;
    return true;
  }
  return false;
}

// layouts_ keeps pointers to the sheets' own options, so the workbook must outlive this object and
// keep its sheets in place.
TKODSPageStyles::TKODSPageStyles(const TKelvane& workbook) {
  std::map<TKPageKey, std::size_t> numbers;
  const TKSheets& sheets = workbook.Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    const TKSheetOptions& options = sheets.Sheet(i)->SheetOptions();
    // The size before the insertion is the index the new layout will get. Three sheets with
    // set-ups A, B, A give two layouts and the sheet entries 0, 1, 0.
    const auto [it, inserted] = numbers.try_emplace(PageKey(options), layouts_.size());
    if (inserted) layouts_.push_back(&options);
    sheetLayouts_.push_back(it->second);
  }
}

// An index outside the sheets falls back to the first layout, "Page1". The sign is tested before
// the cast, which would turn a negative index into a huge one.
std::string TKODSPageStyles::MasterPageName(int32_t sheetIndex) const {
  const std::size_t layout =
      sheetIndex >= 0 && static_cast<std::size_t>(sheetIndex) < sheetLayouts_.size()
          ? sheetLayouts_[static_cast<std::size_t>(sheetIndex)]
          : 0;
  return "Page" + detail::DecimalText(static_cast<int32_t>(layout + 1));
}

void TKODSPageStyles::WritePageLayouts(TKsspXMLWriter& writer) const {
  TKElementWriter out(writer);
  for (std::size_t i = 0; i < layouts_.size(); ++i)
    WritePageLayout(out, *layouts_[i], i);
}

// Must go through layouts_ in the same order as WritePageLayouts, since "Page2" refers to "pm2" by
// position alone.
void TKODSPageStyles::WriteMasterPages(TKsspXMLWriter& writer) const {
  TKElementWriter out(writer);
  for (std::size_t i = 0; i < layouts_.size(); ++i) {
    const std::string number = detail::DecimalText(static_cast<int32_t>(i + 1));
    out.Start("style:master-page",
              {{"style:name", "Page" + number}, {"style:page-layout-name", "pm" + number}}, kBlock);
    WriteHeader(out, "style:header", layouts_[i]->HeaderData());
    WriteHeader(out, "style:footer", layouts_[i]->FooterData());
    out.End();
  }
}

}  // namespace kelvane
