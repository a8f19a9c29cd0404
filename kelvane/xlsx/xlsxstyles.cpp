// styles.xml: one font, fill, border and xf per style of the model, the default style
// first; custom number formats; the date variants the sheet pass asked for.
#include <algorithm>
#include <array>
#include <string>

#include "kelvane/save/numberformat.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/detail/xlsxparts.h"

namespace kelvane::xlsx {

namespace {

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
constexpr int32_t kFirstCustomFormat = 164;

// The named formats of the model's number format texts, as format codes or numbers.
struct TKNamedFormat {
  const char* name;
  int32_t id;  // -1: the code below
  const char* code;
};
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

std::string Argb(TGraphicsColor color) {
  std::string text = "FF";
  text += ColorToHex(color);
  return text;
}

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

class TKStylesWriter {
 public:
  explicit TKStylesWriter(TKsspXMLWriter& writer) : writer_(writer), attrs_(writer.Attributes()) {}

  void Font(const TFont& font) {
    writer_.WriteStartTag("font", false, false, false);
    const TFontStyles style = font.Style();
    if (style.Contains(fsBold)) writer_.WriteEmptyTag("b", false, false);
    if (style.Contains(fsItalic)) writer_.WriteEmptyTag("i", false, false);
    if (style.Contains(fsStrikeOut)) writer_.WriteEmptyTag("strike", false, false);
    if (style.Contains(fsUnderline)) writer_.WriteEmptyTag("u", false, false);
    Value("sz", DecimalText(font.Size()));
    attrs_.Add(kRgb, Argb(font.Color()), false);
    writer_.WriteEmptyTag("color", false, true);
    attrs_.Clear();
    Value("name", font.Name());
    if (font.CharSet() != 1) Value("charset", DecimalText(font.CharSet()));
    writer_.WriteEndTag();
  }

  void Fill(const TKStyle& style) {
    const TKCellPattern pattern = style.CellPattern();
    writer_.WriteStartTag("fill", false, false, false);
    attrs_.Add("patternType", PatternType(pattern), false);
    if (pattern == KPNone) {
      writer_.WriteEmptyTag("patternFill", false, true);
      attrs_.Clear();
    } else {
      writer_.WriteStartTag("patternFill", false, false, true);
      attrs_.Clear();
      // A solid fill shows its foreground: the cell's background colour.
      const bool solid = pattern == KPSolid;
      attrs_.Add(kRgb, Argb(solid ? style.BGColor() : style.PatternColor()), false);
      writer_.WriteEmptyTag("fgColor", false, true);
      attrs_.Clear();
      if (!solid) {
        attrs_.Add(kRgb, Argb(style.BGColor()), false);
        writer_.WriteEmptyTag("bgColor", false, true);
        attrs_.Clear();
      }
      writer_.WriteEndTag();
    }
    writer_.WriteEndTag();
  }

  void FixedFill(const char* patternType) {
    writer_.WriteStartTag("fill", false, false, false);
    attrs_.Add("patternType", patternType, false);
    writer_.WriteEmptyTag("patternFill", false, true);
    attrs_.Clear();
    writer_.WriteEndTag();
  }

  void Border(const TKBorder& border) {
    // The format has one diagonal line: the falling one's style wins over the rising one's.
    const char* down = EdgeStyle(border.DiagonalLeft());
    const char* up = EdgeStyle(border.DiagonalRight());
    if (up != nullptr) attrs_.Add("diagonalUp", "1", false);
    if (down != nullptr) attrs_.Add("diagonalDown", "1", false);
    writer_.WriteStartTag("border", false, false, true);
    attrs_.Clear();
    Edge("left", border.Left());
    Edge("right", border.Right());
    Edge("top", border.Top());
    Edge("bottom", border.Bottom());
    Edge("diagonal", down != nullptr ? border.DiagonalLeft() : border.DiagonalRight());
    writer_.WriteEndTag();
  }

  void Xf(const TKStyle& style, int32_t index, int32_t numberFormat) {
    attrs_.Add("numFmtId", DecimalText(numberFormat), false);
    attrs_.Add("fontId", DecimalText(index), false);
    attrs_.Add("fillId", DecimalText(index + 2), false);
    attrs_.Add("borderId", DecimalText(index), false);
    attrs_.Add("xfId", "0", false);
    if (numberFormat != 0) attrs_.Add("applyNumberFormat", "1", false);
    attrs_.Add("applyFont", "1", false);
    attrs_.Add("applyFill", "1", false);
    attrs_.Add("applyBorder", "1", false);
    const TKAlignment& alignment = style.Alignment();
    const bool aligned = alignment.Horizontal() != KHAutomatic ||
                         alignment.Vertical() != KVAutomatic || alignment.Indent() != 0 ||
                         alignment.Rotate() != 0 || alignment.VerticalText() ||
                         alignment.WrapText() || alignment.ShrinkToFit();
    const bool protectionChanged = !style.Protect() || style.HideFormula();
    if (aligned) attrs_.Add("applyAlignment", "1", false);
    if (protectionChanged) attrs_.Add("applyProtection", "1", false);
    if (!aligned && !protectionChanged) {
      writer_.WriteEmptyTag("xf", false, true);
      attrs_.Clear();
      return;
    }
    writer_.WriteStartTag("xf", false, false, true);
    attrs_.Clear();
    if (aligned) Alignment(alignment);
    if (protectionChanged) {
      if (!style.Protect()) attrs_.Add("locked", "0", false);
      if (style.HideFormula()) attrs_.Add("hidden", "1", false);
      writer_.WriteEmptyTag("protection", false, true);
      attrs_.Clear();
    }
    writer_.WriteEndTag();
  }

 private:
  void Value(const char* element, const std::string& value) {
    attrs_.Add(kVal, value, false);
    writer_.WriteEmptyTag(element, false, true);
    attrs_.Clear();
  }

  void Edge(const char* element, const TKBorderStyle& edge) {
    const char* style = EdgeStyle(edge);
    if (style == nullptr) {
      writer_.WriteEmptyTag(element, false, false);
      return;
    }
    attrs_.Add("style", style, false);
    writer_.WriteStartTag(element, false, false, true);
    attrs_.Clear();
    attrs_.Add(kRgb, Argb(edge.Color()), false);
    writer_.WriteEmptyTag("color", false, true);
    attrs_.Clear();
    writer_.WriteEndTag();
  }

  void Alignment(const TKAlignment& alignment) {
    if (const char* horizontal = HorizontalText(alignment.Horizontal()))
      attrs_.Add("horizontal", horizontal, false);
    if (const char* vertical = VerticalText(alignment.Vertical()))
      attrs_.Add("vertical", vertical, false);
    if (alignment.VerticalText()) {
      attrs_.Add("textRotation", "255", false);
    } else if (alignment.Rotate() != 0) {
      // Degrees counter-clockwise 0 to 90; 91 to 180 turn clockwise by the value minus 90.
      const int32_t rotate = std::clamp(alignment.Rotate(), -90, 90);
      attrs_.Add("textRotation", DecimalText(rotate >= 0 ? rotate : 90 - rotate), false);
    }
    if (alignment.WrapText()) attrs_.Add("wrapText", "1", false);
    if (alignment.Indent() > 0) attrs_.Add("indent", DecimalText(alignment.Indent()), false);
    if (alignment.Horizontal() == KHJustifyDistributed) attrs_.Add("justifyLastLine", "1", false);
    if (alignment.ShrinkToFit()) attrs_.Add("shrinkToFit", "1", false);
    writer_.WriteEmptyTag("alignment", false, true);
    attrs_.Clear();
  }

  TKsspXMLWriter& writer_;
  TKAttributes& attrs_;
};

}  // namespace

TKCellFormats::TKCellFormats(const TKStyles& styles)
    : styles_(styles), styleCount_(styles.Count()) {
  for (int32_t xf = 0; xf <= styleCount_; ++xf) {
    const std::string& text = StyleOf(xf - 1).NumberFormat();
    int32_t id = -1;
    std::string code = text;
    for (const TKNamedFormat& named : kNamedFormats) {
      if (text == named.name) {
        id = named.id;
        code = named.code;
        break;
      }
    }
    if (text.empty()) id = 0;
    if (id < 0) {
      for (const TKBuiltInFormat& builtIn : kBuiltInFormats) {
        if (code == builtIn.code) {
          id = builtIn.id;
          break;
        }
      }
    }
    if (id < 0) {
      std::size_t custom = 0;
      while (custom < customFormats_.size() && customFormats_[custom] != code)
        ++custom;
      if (custom == customFormats_.size()) customFormats_.push_back(code);
      id = kFirstCustomFormat + static_cast<int32_t>(custom);
    }
    numberFormats_.push_back(id);
    showsDate_.push_back((id >= 14 && id <= 22) || (id >= 45 && id <= 47) ||
                         (id >= kFirstCustomFormat && IsDateTimeFormat(code)));
  }
}

const TKStyle& TKCellFormats::StyleOf(int32_t style) const {
  return style >= 0 && style < styleCount_ ? styles_.Items(style) : styles_.DefaultStyle();
}

int32_t TKCellFormats::DateFormat(int32_t style, bool withTime) {
  const int32_t xf = StyleFormat(style);
  if (showsDate_[static_cast<std::size_t>(xf)]) return xf;
  const int32_t base = xf - 1;  // -1 for the default style
  const int32_t numberFormat = withTime ? kDateTime : kShortDate;
  const auto [it, inserted] = variantIndex_.try_emplace(
      std::make_pair(base, numberFormat), styleCount_ + 1 + static_cast<int32_t>(variants_.size()));
  if (inserted) variants_.push_back({base, numberFormat});
  return it->second;
}

void TKCellFormats::Write(TKsspXMLWriter& writer) const {
  TKAttributes& attrs = writer.Attributes();
  TKStylesWriter styles(writer);
  attrs.Add("xmlns", kMainNamespace, false);
  writer.WriteStartTag("styleSheet", true, false, true);
  attrs.Clear();
  if (!customFormats_.empty()) {
    attrs.Add("count", DecimalText(static_cast<int64_t>(customFormats_.size())), false);
    writer.WriteStartTag("numFmts", false, false, true);
    attrs.Clear();
    for (std::size_t i = 0; i < customFormats_.size(); ++i) {
      attrs.Add("numFmtId", DecimalText(kFirstCustomFormat + static_cast<int64_t>(i)), false);
      attrs.Add("formatCode", customFormats_[i], false);
      writer.WriteEmptyTag("numFmt", false, true);
      attrs.Clear();
    }
    writer.WriteEndTag();
  }
  const std::string count = DecimalText(styleCount_ + 1);
  attrs.Add("count", count, false);
  writer.WriteStartTag("fonts", false, false, true);
  attrs.Clear();
  for (int32_t xf = 0; xf <= styleCount_; ++xf)
    styles.Font(StyleOf(xf - 1).Font());
  writer.WriteEndTag();
  // Fills 0 and 1 are the two the format reserves.
  attrs.Add("count", DecimalText(styleCount_ + 3), false);
  writer.WriteStartTag("fills", false, false, true);
  attrs.Clear();
  styles.FixedFill("none");
  styles.FixedFill("gray125");
  for (int32_t xf = 0; xf <= styleCount_; ++xf)
    styles.Fill(StyleOf(xf - 1));
  writer.WriteEndTag();
  attrs.Add("count", count, false);
  writer.WriteStartTag("borders", false, false, true);
  attrs.Clear();
  for (int32_t xf = 0; xf <= styleCount_; ++xf)
    styles.Border(StyleOf(xf - 1).Border());
  writer.WriteEndTag();
  attrs.Add("count", "1", false);
  writer.WriteStartTag("cellStyleXfs", false, false, true);
  attrs.Clear();
  attrs.Add("numFmtId", "0", false);
  attrs.Add("fontId", "0", false);
  attrs.Add("fillId", "0", false);
  attrs.Add("borderId", "0", false);
  writer.WriteEmptyTag("xf", false, true);
  attrs.Clear();
  writer.WriteEndTag();
  attrs.Add("count", DecimalText(styleCount_ + 1 + static_cast<int64_t>(variants_.size())), false);
  writer.WriteStartTag("cellXfs", false, false, true);
  attrs.Clear();
  for (int32_t xf = 0; xf <= styleCount_; ++xf)
    styles.Xf(StyleOf(xf - 1), xf, numberFormats_[static_cast<std::size_t>(xf)]);
  for (const TKDateVariant& variant : variants_)
    styles.Xf(StyleOf(variant.style), variant.style + 1, variant.numberFormat);
  writer.WriteEndTag();
  attrs.Add("count", "1", false);
  writer.WriteStartTag("cellStyles", false, false, true);
  attrs.Clear();
  attrs.Add("name", "Normal", false);
  attrs.Add("xfId", "0", false);
  attrs.Add("builtinId", "0", false);
  writer.WriteEmptyTag("cellStyle", false, true);
  attrs.Clear();
  writer.WriteEndTag();
  attrs.Add("count", "0", false);
  writer.WriteEmptyTag("dxfs", false, true);
  attrs.Add("defaultTableStyle", "TableStyleMedium2", false);
  attrs.Add("defaultPivotStyle", "PivotStyleLight16", false);
  writer.WriteEmptyTag("tableStyles", false, true);
  attrs.Clear();
  writer.WriteEndTag();
}

}  // namespace kelvane::xlsx
