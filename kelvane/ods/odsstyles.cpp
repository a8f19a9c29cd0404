// styles.xml and the cell style properties content.xml shares with it.
//
// ODF has no fill patterns: of a style's fill only the background colour is written, its
// CellPattern and PatternColor are not.
#include <string>
#include <unordered_set>

#include "kelvane/ods/detail/odsformats.h"
#include "kelvane/ods/detail/odsframe.h"
#include "kelvane/ods/detail/odspagesetup.h"
#include "kelvane/ods/ods.h"
#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane {

namespace {

const char* WidthWord(uint8_t weight) {
  switch (weight) {
    case 0:
      return "0pt";
    case 1:
      return "0.26pt";
    case 2:
      return "2.49pt";
    case 3:
      return "4pt";
    default:
      return "0.99pt";
  }
}

const char* LineWord(TKBorderType lineStyle) {
  switch (lineStyle) {
    case KLContinuous:
      return " solid";
    case KLDot:
      return " dotted";
    case KLDash:
      return " dashed";
    case KLDouble:
      return " double";
    // ODF has no dash-dot lines; dashed is the nearest.
    case KLDashDot:
    case KLDashDotDot:
    case KLSlantDashDot:
      return " dashed";
    default:
      return " ";
  }
}

// An edge without a line, or a continuous one of weight 0, is left out: written, a reader
// would draw a line the model does not have.
bool EdgeShown(const TKBorderStyle& edge) {
  return edge.LineStyle() != KLNone && !(edge.LineStyle() == KLContinuous && edge.Weight() == 0);
}

const char* VerticalWord(TKVerticalAlignment vertical) {
  switch (vertical) {
    case KVTop:
      return "top";
    case KVBottom:
      return "bottom";
    case KVCenter:
      return "middle";
    default:
      return "automatic";
  }
}

const char* HorizontalWord(TKHorizontalAlignment horizontal) {
  switch (horizontal) {
    case KHCenter:
    case KHCenterAcrossSelection:
    case KHDistributed:
      return "center";
    case KHRight:
      return "end";
    case KHJustify:
    case KHJustifyDistributed:
      return "justify";
    case KHAutomatic:
      return nullptr;  // by value type: numbers to the right, texts to the left
    default:
      return "start";
  }
}

// style:cell-protect, or nullptr for a protected cell with a visible formula (the default).
const char* CellProtectWord(const TKStyle& style, bool writeAll) {
  if (style.Protect()) {
    if (style.HideFormula()) return "protected formula-hidden";
    return writeAll ? "protected" : nullptr;
  }
  return style.HideFormula() ? "formula-hidden" : "none";
}

// Appended rather than "#" + text: g++ 12 at -O3 warns falsely about the prepending copy.
std::string ColorText(TGraphicsColor color) {
  std::string text = "#";
  text += ColorToHex(color);
  return text;
}

void AddBorders(TKAttributes& attrs, const TKBorder& border) {
  const TKBorderStyle& left = border.Left();
  if (left.IsEqual(&border.Top()) && left.IsEqual(&border.Right()) &&
      left.IsEqual(&border.Bottom())) {
    if (EdgeShown(left)) attrs.Add("fo:border", BorderLineText(left), false);
  } else {
    if (EdgeShown(left)) attrs.Add("fo:border-left", BorderLineText(left), false);
    if (EdgeShown(border.Top())) attrs.Add("fo:border-top", BorderLineText(border.Top()), false);
    if (EdgeShown(border.Right()))
      attrs.Add("fo:border-right", BorderLineText(border.Right()), false);
    if (EdgeShown(border.Bottom()))
      attrs.Add("fo:border-bottom", BorderLineText(border.Bottom()), false);
  }
  if (EdgeShown(border.DiagonalLeft()))
    attrs.Add("style:diagonal-bl-tr", BorderLineText(border.DiagonalLeft()), false);
  if (EdgeShown(border.DiagonalRight()))
    attrs.Add("style:diagonal-tl-br", BorderLineText(border.DiagonalRight()), false);
}

void WriteTableCellProperties(TKsspXMLWriter& writer, const TKStyle& style,
                              const TKStyle& defaultStyle, bool writeAll) {
  TKAttributes& attrs = writer.Attributes();
  AddBorders(attrs, style.Border());
  const TKAlignment& alignment = style.Alignment();
  attrs.Add("style:vertical-align", VerticalWord(alignment.Vertical()), false);
  if (alignment.Rotate() != 0)
    attrs.Add("style:rotation-angle", detail::DecimalText(alignment.Rotate()), false);
  if ((style.BGColor() != defaultStyle.BGColor() || writeAll) && style.BGColor() != clWindow)
    attrs.Add("fo:background-color", ColorText(style.BGColor()), false);
  if (alignment.ShrinkToFit()) attrs.Add("style:shrink-to-fit", "true", false);
  if (alignment.WrapText()) attrs.Add("fo:wrap-option", "wrap", false);
  if (alignment.VerticalText()) attrs.Add("style:direction", "ttb", false);
  if (const char* protect = CellProtectWord(style, writeAll))
    attrs.Add("style:cell-protect", protect, false);
  if (alignment.Horizontal() == KHFill) attrs.Add("style:repeat-content", "true", false);
  writer.WriteEmptyTag("style:table-cell-properties", true, true);
  attrs.Clear();
}

void WriteParagraphProperties(TKsspXMLWriter& writer, const TKStyle& style) {
  TKAttributes& attrs = writer.Attributes();
  if (const char* align = HorizontalWord(style.Alignment().Horizontal()))
    attrs.Add("fo:text-align", align, false);
  // An indentation level is 10 points.
  if (style.Alignment().Indent() > 0)
    attrs.Add("fo:margin-left", FormatDecimals(style.Alignment().Indent() * 0.3528, 3) + "cm",
              false);
  writer.WriteEmptyTag("style:paragraph-properties", true, true);
  attrs.Clear();
}

// Leaves its attributes in the list, as the callers expect.
void WriteTextProperties(TKsspXMLWriter& writer, const TFont& font, const TFont& defaultFont,
                         bool writeAll) {
  TKAttributes& attrs = writer.Attributes();
  const TFontStyles styles = font.Style();
  if (font.Name() != defaultFont.Name() || writeAll) {
    attrs.Add("style:font-name", font.Name(), false);
    attrs.Add("style:font-name-asian", font.Name(), false);
    attrs.Add("style:font-name-complex", font.Name(), false);
  }
  if (font.Size() != defaultFont.Size() || writeAll) {
    const std::string size = detail::DecimalText(font.Size()) + "pt";
    attrs.Add("fo:font-size", size, false);
    attrs.Add("style:font-size-asian", size, false);
    attrs.Add("style:font-size-complex", size, false);
  }
  if (styles.Contains(fsBold)) {
    attrs.Add("fo:font-weight", "bold", false);
    attrs.Add("style:font-weight-asian", "bold", false);
    attrs.Add("style:font-weight-complex", "bold", false);
  }
  if (styles.Contains(fsStrikeOut)) attrs.Add("style:text-line-through-type", "single", false);
  if (styles.Contains(fsUnderline)) attrs.Add("style:text-underline-type", "single", false);
  if (font.Color() != defaultFont.Color() || writeAll)
    attrs.Add("fo:color", ColorText(font.Color()), false);
  if (styles.Contains(fsItalic)) {
    attrs.Add("fo:font-style", "italic", false);
    attrs.Add("style:font-style-asian", "italic", false);
    attrs.Add("style:font-style-complex", "italic", false);
  }
  writer.WriteEmptyTag("style:text-properties", true, true);
}

void WriteFontFace(TKsspXMLWriter& writer, const char* name, const char* generic) {
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("style:name", name, false);
  attrs.Add("svg:font-family", name, false);
  attrs.Add("style:font-family-generic", generic, false);
  attrs.Add("style:font-pitch", "variable", false);
  writer.WriteEmptyTag("style:font-face", true, false);
  attrs.Clear();
}

void WriteFontFace(TKsspXMLWriter& writer, const TFont& font) {
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("style:name", font.Name(), false);
  // A family name with blanks is quoted, as in CSS.
  const bool quoted = font.Name().find_first_of(" \t") != std::string::npos;
  attrs.Add("svg:font-family", quoted ? "'" + font.Name() + "'" : font.Name(), false);
  if (font.Pitch() != fpDefault)
    attrs.Add("style:font-pitch", font.Pitch() == fpFixed ? "fixed" : "variable", false);
  writer.WriteEmptyTag("style:font-face", true, true);
  attrs.Clear();
}

}  // namespace

std::string BorderLineText(const TKBorderStyle& edge) {
  std::string text = WidthWord(edge.Weight());
  text.append(LineWord(edge.LineStyle())).append(" #").append(ColorToHex(edge.Color()));
  return text;
}

void WriteODSCellStyleProperties(const TKelvane& workbook, TKsspXMLWriter& writer,
                                 int32_t styleIndex, bool writeAll) {
  const TKStyles& styles = workbook.Styles();
  const TKStyle& style = styles.Items(styleIndex);
  const TKStyle& defaultStyle = styles.DefaultStyle();
  writer.Attributes().Clear();
  WriteTableCellProperties(writer, style, defaultStyle, writeAll);
  WriteParagraphProperties(writer, style);
  WriteTextProperties(writer, style.Font(), defaultStyle.Font(), writeAll);
}

void WriteODSFontFaceDecls(TKsspXMLWriter& writer) {
  writer.WriteStartTag("office:font-face-decls", true, true, true);
  WriteFontFace(writer, "Arial", "swiss");
  WriteFontFace(writer, "Mangal", "system");
  WriteFontFace(writer, "Tahoma", "system");
  writer.Attributes().Clear();
  writer.WriteEndTag();
}

void WriteODSFontFaceDecls(TKsspXMLWriter& writer, const TKelvane& workbook) {
  writer.WriteStartTag("office:font-face-decls", true, true, true);
  WriteFontFace(writer, "Arial", "swiss");
  WriteFontFace(writer, "Mangal", "system");
  WriteFontFace(writer, "Tahoma", "system");
  writer.Attributes().Clear();
  std::unordered_set<std::string> declared = {"Arial", "Mangal", "Tahoma", ""};
  const TKStyles& styles = workbook.Styles();
  for (int32_t i = -1; i < styles.Count(); ++i) {
    const TFont& font = styles.Items(i).Font();
    if (declared.insert(font.Name()).second) WriteFontFace(writer, font);
  }
  writer.WriteEndTag();
}

int32_t WriteODSStyles(const TKelvane& workbook, TStream* stream,
                       const TTextConverter& textConverter, const std::string& codePageName,
                       const std::string& bom) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return 2;
  TKAttributes& attrs = writer.Attributes();
  AddODSNamespaces(attrs, TKODSNamespaceSet::Styles);
  writer.WriteStartTag("office:document-styles", true, true, true);
  attrs.Clear();
  WriteODSFontFaceDecls(writer, workbook);
  writer.WriteStartTag("office:styles", true, true, true);
  const bool hasDataStyle =
      WriteODSDataStyle(writer, "N0", workbook.Styles().DefaultStyle().NumberFormat());
  attrs.Add("style:name", "Default", false);
  attrs.Add("style:family", "table-cell", false);
  if (hasDataStyle) attrs.Add("style:data-style-name", "N0", false);
  writer.WriteStartTag("style:style", true, true, true);
  WriteODSCellStyleProperties(workbook, writer, -1, true);
  attrs.Clear();
  writer.WriteEndTag();  // style:style
  writer.WriteEndTag();  // office:styles
  const TKODSPageStyles pages(workbook);
  if (!pages.Empty()) {
    writer.WriteStartTag("office:automatic-styles", true, true, true);
    pages.WritePageLayouts(writer);
    writer.WriteEndTag();
    writer.WriteStartTag("office:master-styles", true, true, true);
    pages.WriteMasterPages(writer);
    writer.WriteEndTag();
  }
  writer.Finish();
  return 0;
}

}  // namespace kelvane
