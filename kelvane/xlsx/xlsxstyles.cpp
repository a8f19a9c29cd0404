// styles.xml: one font, fill, border and xf per style of the model, the default style
// first; custom number formats; the date variants the sheet pass asked for.
#include <algorithm>
#include <array>
#include <string>

#include "kelvane/save/numberformat.h"
#include "kelvane/save/savehelpers.h"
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
const std::string kVal = "val";
const std::string kRgb = "rgb";

// Number formats every reader knows by number, without a numFmt element.
struct TKBuiltInFormat {
  int32_t id;
  const char* code;
};
constexpr std::array<TKBuiltInFormat, 28> kBuiltInFormats = {{
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "mm-dd-yy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
}};

constexpr int32_t kShortDate = 14;
constexpr int32_t kDateTime = 22;
// Custom formats are numbered from here by their position in customFormats_: the first is 164, the
// second 165. Reordering that list would change what the numbers already handed out mean.
constexpr int32_t kFirstCustomFormat = 164;

// The named formats of the model's number format texts, as format codes or numbers.
struct TKNamedFormat {
  const char* name;
  int32_t id;  // -1: the code below
  const char* code;
};
// Names are compared exactly, including case. Entries with a number leave the code empty, because
// the code is not consulted once a number is known.
constexpr std::array<TKNamedFormat, 18> kNamedFormats = {{
    {"General", 0, ""},
    {"General Number", 0, ""},
    {"General Date", kDateTime, ""},
    {"Long Date", -1, "dddd, mmmm dd, yyyy"},
    {"Medium Date", 15, ""},
    {"Short Date", kShortDate, ""},
    {"Long Time", 19, ""},
    {"Medium Time", 18, ""},
    {"Short Time", 20, ""},
    {"Currency", -1, "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"},
    {"Euro Currency", -1, "[$\xE2\x82\xAC-2]\\ #,##0.00"},
    {"Fixed", 2, ""},
    {"Standard", 4, ""},
    {"Percent", 10, ""},
    {"Scientific", 11, ""},
    {"Yes/No", -1, "\"Yes\";\"Yes\";\"No\""},
    {"True/False", -1, "\"True\";\"True\";\"False\""},
    {"On/Off", -1, "\"On\";\"On\";\"Off\""},
}};

using detail::DecimalText;

// Eight-digit colours put alpha first; FF makes every colour opaque.
std::string Argb(TGraphicsColor color) {
  std::string text = "FF";
  text += ColorToHex(color);
  return text;
}

// The table is indexed by the enum's numeric value, so its order has to follow TKCellPattern. A
// value past the end falls back to "none"; a negative one does too, since the cast turns it into a
// very large index.
const char* PatternType(TKCellPattern pattern) {
  static constexpr std::array<const char*, 19> kPatterns = {
      "none",      "solid",    "darkGray",       "mediumGray",      "lightGray",
      "gray125",   "gray0625", "darkHorizontal", "darkVertical",    "darkDown",
      "darkUp",    "darkGrid", "darkTrellis",    "lightHorizontal", "lightVertical",
      "lightDown", "lightUp",  "lightGrid",      "lightTrellis"};
  const auto index = static_cast<std::size_t>(pattern);
  return index < kPatterns.size() ? kPatterns[index] : "none";
}

// The line of one edge; nullptr when it draws nothing (a continuous line without weight
// draws nothing, as in the other writers).
const char* EdgeStyle(const TKBorderStyle& edge) {
  const uint8_t weight = edge.Weight();
  switch (edge.LineStyle()) {
    case KLContinuous:
      if (weight == 0) return nullptr;
      return weight == 1 ? "thin" : weight == 2 ? "medium" : "thick";
    case KLDot:
      return weight == 0 ? "hair" : "dotted";
    case KLDash:
      return weight >= 2 ? "mediumDashed" : "dashed";
    case KLDashDot:
      return weight >= 2 ? "mediumDashDot" : "dashDot";
    case KLDashDotDot:
      return weight >= 2 ? "mediumDashDotDot" : "dashDotDot";
    case KLSlantDashDot:
      return "slantDashDot";
    case KLDouble:
      return "double";
    case KLNone:
      break;
  }
  return nullptr;
}

constexpr int32_t kMaxIndent = 250;

// Returns nullptr for automatic alignment, and Alignment then leaves the attribute out. Both
// distributed values give the same word here; Alignment tells them apart with justifyLastLine.
const char* HorizontalText(TKHorizontalAlignment value) {
  switch (value) {
    case KHLeft:
      return "left";
    case KHCenter:
      return "center";
    case KHRight:
      return "right";
    case KHFill:
      return "fill";
    case KHJustify:
      return "justify";
    case KHCenterAcrossSelection:
      return "centerContinuous";
    case KHDistributed:
    case KHJustifyDistributed:
      return "distributed";
    case KHAutomatic:
      break;
  }
  return nullptr;
}

// As with the horizontal text, nullptr means no attribute. The two distributed values are written
// alike.
const char* VerticalText(TKVerticalAlignment value) {
  switch (value) {
    case KVTop:
      return "top";
    case KVBottom:
      return "bottom";
    case KVCenter:
      return "center";
    case KVJustify:
      return "justify";
    case KVDistributed:
    case KVJustifyDistributed:
      return "distributed";
    case KVAutomatic:
      break;
  }
  return nullptr;
}

// Each public method except Flag writes one complete element to the shared writer. The caller
// opens the surrounding collection and keeps the order, because other elements refer to these by
// position.
class TKStylesWriter {
 public:
  explicit TKStylesWriter(TKElementWriter& out) : out_(out) {}

  void Font(const TFont& font) {
    out_.Start("font", kInline | kVerbatim);
    const TFontStyles style = font.Style();
    if (style.Contains(fsBold)) out_.Empty("b", kInline | kVerbatim);
    if (style.Contains(fsItalic)) out_.Empty("i", kInline | kVerbatim);
    if (style.Contains(fsStrikeOut)) out_.Empty("strike", kInline | kVerbatim);
    if (style.Contains(fsUnderline)) out_.Empty("u", kInline | kVerbatim);
    Value("sz", DecimalText(font.Size()));
    out_.Empty("color", {{kRgb, Argb(font.Color())}}, kInline);
    Value("name", font.Name());
    // Character set 1 is the default one and says nothing about the font, so it is left out.
    if (font.CharSet() != 1) Value("charset", DecimalText(font.CharSet()));
    out_.End();
  }

  // A conditional format's differential format: only what it sets, in the order the
  // format fixes (font, number format, fill, border). A dxf fill's colour is its
  // background colour.
  void Differential(const TKDifferentialFormat& format, int32_t numberFormat) {
    out_.Start("dxf", kInline | kVerbatim);
    // The font element is opened only when at least one of its parts is set, so that a format
    // which changes just the fill has no empty font in it.
    const bool font = format.FontColor != clNone || format.Bold >= 0 || format.Italic >= 0 ||
                      format.Underline >= 0 || format.StrikeOut >= 0;
    if (font) {
      out_.Start("font", kInline | kVerbatim);
      Flag("b", format.Bold);
      Flag("i", format.Italic);
      Flag("strike", format.StrikeOut);
      // Underline cannot go through Flag: its val is a kind of line, not a yes or no, so switching
      // it off is written as "none".
      if (format.Underline >= 0)
        out_.Empty("u", {{"val", format.Underline > 0 ? "single" : "none"}}, kInline);
      if (format.FontColor != clNone)
        out_.Empty("color", {{kRgb, Argb(format.FontColor)}}, kInline);
      out_.End();
    }
    if (numberFormat >= 0)
      out_.Empty("numFmt",
                 {{"numFmtId", DecimalText(numberFormat)}, {"formatCode", format.NumberFormat}},
                 kInline);
    if (format.FillColor != clNone) {
      out_.Start("fill", kInline | kVerbatim);
      out_.Start("patternFill", kInline | kVerbatim);
      out_.Empty("bgColor", {{kRgb, Argb(format.FillColor)}}, kInline);
      out_.End();
      out_.End();
    }
    // One line style and colour serve all four sides. Weight 1 selects the light form of each
    // style, for example "thin" for continuous and "dashed" for dashes; at weight 0 a continuous
    // line would have no style at all.
    if (format.Border != KLNone) {
      TKBorderStyle edge;
      edge.SetLineStyle(format.Border);
      edge.SetColor(format.BorderColor);
      edge.SetWeight(1);
      const char* style = EdgeStyle(edge);
      if (style == nullptr) style = "thin";
      out_.Start("border", kInline | kVerbatim);
      for (const char* side : {"left", "right", "top", "bottom"}) {
        out_.Start(side, {{"style", style}}, kInline);
        out_.Empty("color", {{kRgb, Argb(format.BorderColor)}}, kInline);
        out_.End();
      }
      out_.End();
    }
    out_.End();
  }

  // Writes nothing for a negative value. Zero needs an explicit val="0" to override a cell that
  // has the attribute on, while the bare element means on.
  void Flag(const char* name, int8_t value) {
    if (value < 0) return;
    if (value > 0)
      out_.Empty(name, kInline | kVerbatim);
    else
      out_.Empty(name, {{"val", "0"}}, kInline);
  }

  void Fill(const TKStyle& style) {
    // A background colour without a pattern is a solid fill, as the other formats show it.
    const TKCellPattern pattern = ShownCellPattern(style);
    out_.Start("fill", kInline | kVerbatim);
    if (pattern == KPNone) {
      out_.Empty("patternFill", {{"patternType", PatternType(pattern)}}, kInline);
    } else {
      out_.Start("patternFill", {{"patternType", PatternType(pattern)}}, kInline);
      // A solid fill shows its foreground: the cell's background colour.
      const bool solid = pattern == KPSolid;
      // Other patterns draw their lines in the foreground colour over the cell's background
      // colour, so they need both elements. This is the reverse of the fill in Differential, where
      // the one colour goes into bgColor.
      out_.Empty("fgColor", {{kRgb, Argb(solid ? style.BGColor() : style.PatternColor())}},
                 kInline);
      if (!solid) out_.Empty("bgColor", {{kRgb, Argb(style.BGColor())}}, kInline);
      out_.End();
    }
    out_.End();
  }

  void FixedFill(const std::string& patternType) {
    out_.Start("fill", kInline | kVerbatim);
    out_.Empty("patternFill", {{"patternType", patternType}}, kInline);
    out_.End();
  }

  // When both diagonals draw, both direction flags are set, but the single diagonal element
  // carries only the falling line's style and colour. When neither draws, Edge receives a line
  // without a style and writes an empty element.
  void Border(const TKBorder& border) {
    // The format has one diagonal line: the falling one's style wins over the rising one's.
    const char* down = EdgeStyle(border.DiagonalLeft());
    const char* up = EdgeStyle(border.DiagonalRight());
    out_.Start("border",
               {{"diagonalUp", "1", up != nullptr}, {"diagonalDown", "1", down != nullptr}},
               kInline);
    Edge("left", border.Left());
    Edge("right", border.Right());
    Edge("top", border.Top());
    Edge("bottom", border.Bottom());
    Edge("diagonal", down != nullptr ? border.DiagonalLeft() : border.DiagonalRight());
    out_.End();
  }

  // The index selects the style's font, border and fill. Fills are shifted by the two reserved
  // ones, so index 3 gives fontId 3, borderId 3 and fillId 5. The number format is passed
  // separately so that a date variant can reuse its base style's index.
  void Xf(const TKStyle& style, int32_t index, int32_t numberFormat) {
    const TKAlignment& alignment = style.Alignment();
    const bool aligned = alignment.Horizontal() != KHAutomatic ||
                         alignment.Vertical() != KVAutomatic || alignment.Indent() != 0 ||
                         alignment.Rotate() != 0 || alignment.VerticalText() ||
                         alignment.WrapText() || alignment.ShrinkToFit();
    // A cell is locked and its formula visible by default, so protection is written only for a
    // style that differs from that.
    const bool protectionChanged = !style.Protect() || style.HideFormula();
    TKAttributes& attrs = out_.NewList();
    attrs.Add("numFmtId", DecimalText(numberFormat), false);
    attrs.Add("fontId", DecimalText(index), false);
    attrs.Add("fillId", DecimalText(index + 2), false);
    attrs.Add("borderId", DecimalText(index), false);
    // Refers to the single entry that Write puts into cellStyleXfs.
    attrs.Add("xfId", "0", false);
    if (numberFormat != 0) attrs.Add("applyNumberFormat", "1", false);
    attrs.Add("applyFont", "1", false);
    attrs.Add("applyFill", "1", false);
    attrs.Add("applyBorder", "1", false);
    if (aligned) attrs.Add("applyAlignment", "1", false);
    if (protectionChanged) attrs.Add("applyProtection", "1", false);
    if (!aligned && !protectionChanged) {
      out_.Empty("xf", attrs, kInline);
      return;
    }
    out_.Start("xf", attrs, kInline);
    if (aligned) Alignment(alignment);
    if (protectionChanged)
      out_.Empty("protection",
                 {{"locked", "0", !style.Protect()}, {"hidden", "1", style.HideFormula()}},
                 kInline);
    out_.End();
  }

 private:
  void Value(const std::string& element, const std::string& value) {
    out_.Empty(element, {{kVal, value}}, kInline);
  }

  // An edge that draws nothing still gets its element, without style or colour.
  void Edge(const std::string& element, const TKBorderStyle& edge) {
    const char* style = EdgeStyle(edge);
    if (style == nullptr) {
      out_.Empty(element, kInline | kVerbatim);
      return;
    }
    out_.Start(element, {{"style", style}}, kInline);
    out_.Empty("color", {{kRgb, Argb(edge.Color())}}, kInline);
    out_.End();
  }

  void Alignment(const TKAlignment& alignment) {
    TKAttributes& attrs = out_.NewList();
    if (const char* horizontal = HorizontalText(alignment.Horizontal()))
      attrs.Add("horizontal", horizontal, false);
    if (const char* vertical = VerticalText(alignment.Vertical()))
      attrs.Add("vertical", vertical, false);
    // 255 is the format's special value for stacked upright letters. It shares the attribute with
    // the angle, so vertical text takes precedence over any rotation.
    if (alignment.VerticalText()) {
      attrs.Add("textRotation", "255", false);
    } else if (alignment.Rotate() != 0) {
      // Degrees counter-clockwise 0 to 90; 91 to 180 turn clockwise by the value minus 90.
      const int32_t rotate = std::clamp(alignment.Rotate(), -90, 90);
      // 45 stays 45, while -30 becomes 90 + 30 = 120 and -90 becomes 180. The clamp keeps larger
      // angles from leaving the range or running into 255.
      attrs.Add("textRotation", DecimalText(rotate >= 0 ? rotate : 90 - rotate), false);
    }
    if (alignment.WrapText()) attrs.Add("wrapText", "1", false);
    // The format's readers take indentation levels up to 250.
    if (alignment.Indent() > 0)
      attrs.Add("indent", DecimalText(std::min(alignment.Indent(), kMaxIndent)), false);
    if (alignment.Horizontal() == KHJustifyDistributed) attrs.Add("justifyLastLine", "1", false);
    if (alignment.ShrinkToFit()) attrs.Add("shrinkToFit", "1", false);
    out_.Empty("alignment", attrs, kInline);
  }

  TKElementWriter& out_;
};

}  // namespace

// Gives every style its number format up front. Position 0 is the default style and position n is
// style n - 1; numberFormats_ and showsDate_ grow together and are both indexed this way.
TKCellFormats::TKCellFormats(const TKStyles& styles)
    : styles_(styles), styleCount_(styles.Count()) {
  for (int32_t xf = 0; xf <= styleCount_; ++xf) {
    const std::string& text = StyleOf(xf - 1).NumberFormat();
    int32_t id = -1;
    std::string code = text;
    // A named format yields either a number, as "Short Date" gives 14, or a code to look up
    // further. "Long Date" becomes "dddd, mmmm dd, yyyy", which is not built in and so ends up as
    // a custom format.
    for (const TKNamedFormat& named : kNamedFormats) {
      if (text == named.name) {
        id = named.id;
        code = named.code;
        break;
      }
    }
    // No format text means General.
    if (text.empty()) id = 0;
    if (id < 0) {
      for (const TKBuiltInFormat& builtIn : kBuiltInFormats) {
        if (code == builtIn.code) {
          id = builtIn.id;
          break;
        }
      }
    }
    // Equal codes share one entry, so two styles with the same custom format get the same number.
    if (id < 0) {
      std::size_t custom = 0;
      while (custom < customFormats_.size() && customFormats_[custom] != code)
        ++custom;
      if (custom == customFormats_.size()) customFormats_.push_back(code);
      id = kFirstCustomFormat + static_cast<int32_t>(custom);
    }
    numberFormats_.push_back(id);
    // The built-in date and time numbers are recognised by range. Custom formats are judged by
    // their code, after any name has been replaced by it.
    showsDate_.push_back((id >= 14 && id <= 22) || (id >= 45 && id <= 47) ||
                         (id >= kFirstCustomFormat && IsDateTimeFormat(code)));
  }
}

// Any index outside the list gives the default style. The loops over xf rely on this when they
// pass xf - 1 = -1 for position 0.
const TKStyle& TKCellFormats::StyleOf(int32_t style) const {
  return style >= 0 && style < styleCount_ ? styles_.Items(style) : styles_.DefaultStyle();
}

// Returns the position in dxfs, reusing an equal format already stored. A new number format is
// appended to customFormats_, which leaves earlier numbers unchanged. This has to happen before
// Write, which writes numFmts and dxfs from these lists.
int32_t TKCellFormats::DifferentialFormat(const TKDifferentialFormat& format) {
  for (std::size_t i = 0; i < differentials_.size(); ++i)
    if (differentials_[i] == format) return static_cast<int32_t>(i);
  if (!format.NumberFormat.empty() && std::find(customFormats_.begin(), customFormats_.end(),
                                                format.NumberFormat) == customFormats_.end())
    customFormats_.push_back(format.NumberFormat);
  differentials_.push_back(format);
  return static_cast<int32_t>(differentials_.size()) - 1;
}

// -1 tells Differential to write no number format. Any other code must already have been
// registered by DifferentialFormat; for an unknown one the result would be the number just past
// the last custom format.
int32_t TKCellFormats::CustomFormatId(const std::string& code) const {
  if (code.empty()) return -1;
  const auto found = std::find(customFormats_.begin(), customFormats_.end(), code);
  return kFirstCustomFormat + static_cast<int32_t>(found - customFormats_.begin());
}

int32_t TKCellFormats::DateFormat(int32_t style, bool withTime) {
  const int32_t xf = StyleFormat(style);
  // A style that already shows a date or time keeps its own format, whatever withTime asks for.
  if (showsDate_[static_cast<std::size_t>(xf)]) return xf;
  const int32_t base = xf - 1;  // -1 for the default style
  const int32_t numberFormat = withTime ? kDateTime : kShortDate;
  // Variants are numbered after the ordinary xfs. With 5 styles those take 0 to 5, so the first
  // variant is 6 and the next 7. A repeated request finds the existing entry; the same style asked
  // for once with time and once without gets two.
  const auto [it, inserted] = variantIndex_.try_emplace(
      std::make_pair(base, numberFormat), styleCount_ + 1 + static_cast<int32_t>(variants_.size()));
  if (inserted) variants_.push_back({base, numberFormat});
  return it->second;
}

// The order of the sections is fixed by the format. All DateFormat and DifferentialFormat calls
// must come first, since the counts and entries are taken from the lists as they stand now.
void TKCellFormats::Write(TKsspXMLWriter& writer) const {
  TKElementWriter out(writer);
  TKStylesWriter styles(out);
  out.Start("styleSheet", {{"xmlns", kMainNamespace}}, kOnNewLine);
  if (!customFormats_.empty()) {
    out.Start("numFmts", {{"count", DecimalText(static_cast<int64_t>(customFormats_.size()))}},
              kInline);
    for (std::size_t i = 0; i < customFormats_.size(); ++i)
      out.Empty("numFmt",
                {{"numFmtId", DecimalText(kFirstCustomFormat + static_cast<int64_t>(i))},
                 {"formatCode", customFormats_[i]}},
                kInline);
    out.End();
  }
  // Fonts and borders are written once per style even when equal, because Xf uses the style's
  // position as the id for both.
  const std::string count = DecimalText(styleCount_ + 1);
  out.Start("fonts", {{"count", count}}, kInline);
  for (int32_t xf = 0; xf <= styleCount_; ++xf)
    styles.Font(StyleOf(xf - 1).Font());
  out.End();
  // Fills 0 and 1 are the two the format reserves.
  out.Start("fills", {{"count", DecimalText(styleCount_ + 3)}}, kInline);
  // These must come before the styles' own fills, as Xf adds 2 to reach past them. With 5 styles
  // there are 8 fills: these two, the default style's and five more.
  styles.FixedFill("none");
  styles.FixedFill("gray125");
  for (int32_t xf = 0; xf <= styleCount_; ++xf)
    styles.Fill(StyleOf(xf - 1));
  out.End();
  out.Start("borders", {{"count", count}}, kInline);
  for (int32_t xf = 0; xf <= styleCount_; ++xf)
    styles.Border(StyleOf(xf - 1).Border());
  out.End();
  out.Start("cellStyleXfs", {{"count", "1"}}, kInline);
  out.Empty("xf", {{"numFmtId", "0"}, {"fontId", "0"}, {"fillId", "0"}, {"borderId", "0"}},
            kInline);
  out.End();
  out.Start("cellXfs",
            {{"count", DecimalText(styleCount_ + 1 + static_cast<int64_t>(variants_.size()))}},
            kInline);
  // The position here is the number cells refer to, so the ordinary formats come first and the
  // variants follow in the order DateFormat numbered them.
  for (int32_t xf = 0; xf <= styleCount_; ++xf)
    styles.Xf(StyleOf(xf - 1), xf, numberFormats_[static_cast<std::size_t>(xf)]);
  // Adding 1 turns the style index back into its position, so -1 gives 0, the default style. The
  // variant shares that style's font, fill and border and differs only in its number format.
  for (const TKDateVariant& variant : variants_)
    styles.Xf(StyleOf(variant.style), variant.style + 1, variant.numberFormat);
  out.End();
  out.Start("cellStyles", {{"count", "1"}}, kInline);
  out.Empty("cellStyle", {{"name", "Normal"}, {"xfId", "0"}, {"builtinId", "0"}}, kInline);
  out.End();
  out.Start("dxfs", {{"count", DecimalText(static_cast<int64_t>(differentials_.size()))}}, kInline);
  // Written in stored order, so each entry's position matches the index DifferentialFormat
  // returned.
  for (const TKDifferentialFormat& format : differentials_)
    styles.Differential(format, CustomFormatId(format.NumberFormat));
  out.End();
  out.Empty("tableStyles",
            {{"count", "0"},
             {"defaultTableStyle", "TableStyleMedium2"},
             {"defaultPivotStyle", "PivotStyleLight16"}},
            kInline);
  out.End();
}

}  // namespace kelvane::xlsx
