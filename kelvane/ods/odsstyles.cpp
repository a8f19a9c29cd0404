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
#include "kelvane/xml/detail/elements.h"

namespace kelvane {

namespace {

using detail::kBlock;
using detail::kOnNewLine;
using detail::kVerbatim;
using detail::TKElementWriter;

// The widths LibreOffice shows for the same weights read from the other two formats, so
// that each weight looks the same in every format: thin, medium, thick, and for weight 0
// the hairline, the thinnest line that is still drawn.
const char* WidthWord(uint8_t weight) {
  switch (weight) {
    case 0:
      return "0.06pt";
    case 1:
      return "0.74pt";
    case 2:
      return "1.76pt";
    default:
      return "2.49pt";
  }
}

// Each word starts with a blank because BorderLineText appends it straight after the width.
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
  // Weight 0 hides a continuous line but not the others: a dotted edge of weight 0 is still
  // written.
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

// A nullptr makes WriteParagraphProperties leave the attribute out. KHFill has no word of its own
// here and falls to "start"; its repetition is written as style:repeat-content with the cell
// properties.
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
  // The word "none" is written even without writeAll, because leaving the attribute out would mean
  // a protected cell. The plain "protected" can be left out for the same reason, unless writeAll
  // asks for every value.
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
  // DiagonalLeft falls from the top left corner, as the other formats draw it.
  if (EdgeShown(border.DiagonalLeft()))
    attrs.Add("style:diagonal-tl-br", BorderLineText(border.DiagonalLeft()), false);
  if (EdgeShown(border.DiagonalRight()))
    attrs.Add("style:diagonal-bl-tr", BorderLineText(border.DiagonalRight()), false);
}

// The background and the protection depend on writeAll. The other attributes follow from the style
// alone, even where they equal those of the default style. The vertical alignment has a word for
// every value, so the element never lacks attributes.
void WriteTableCellProperties(TKElementWriter& out, const TKStyle& style,
                              const TKStyle& defaultStyle, bool writeAll) {
  TKAttributes& attrs = out.NewList();
  AddBorders(attrs, style.Border());
  const TKAlignment& alignment = style.Alignment();
  attrs.Add("style:vertical-align", VerticalWord(alignment.Vertical()), false);
  if (alignment.Rotate() != 0)
    attrs.Add("style:rotation-angle", detail::DecimalText(alignment.Rotate()), false);
  // clWindow stands for a cell without a fill and is left out even with writeAll.
  if ((style.BGColor() != defaultStyle.BGColor() || writeAll) && style.BGColor() != clWindow)
    attrs.Add("fo:background-color", ColorText(style.BGColor()), false);
  if (alignment.ShrinkToFit()) attrs.Add("style:shrink-to-fit", "true", false);
  if (alignment.WrapText()) attrs.Add("fo:wrap-option", "wrap", false);
  if (alignment.VerticalText()) attrs.Add("style:direction", "ttb", false);
  if (const char* protect = CellProtectWord(style, writeAll))
    attrs.Add("style:cell-protect", protect, false);
  // Completes what HorizontalWord leaves open for KHFill.
  if (alignment.Horizontal() == KHFill) attrs.Add("style:repeat-content", "true", false);
  out.Empty("style:table-cell-properties", attrs, kOnNewLine);
}

// An indent of 2 gives 2 * 0.3528 = 0.7056 cm before formatting to three decimals. With automatic
// alignment and no indent the element is written without attributes.
void WriteParagraphProperties(TKElementWriter& out, const TKStyle& style) {
  TKAttributes& attrs = out.NewList();
  if (const char* align = HorizontalWord(style.Alignment().Horizontal()))
    attrs.Add("fo:text-align", align, false);
  // An indentation level is 10 points.
  if (style.Alignment().Indent() > 0)
    attrs.Add("fo:margin-left", FormatDecimals(style.Alignment().Indent() * 0.3528, 3) + "cm",
              false);
  out.Empty("style:paragraph-properties", attrs, kOnNewLine);
}

// The attributes stay in attrs, which the caller gives.
void WriteTextProperties(TKElementWriter& out, TKAttributes& attrs, const TFont& font,
                         const TFont& defaultFont, bool writeAll) {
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
  // The style of the line too: readers draw none for a type alone.
  if (styles.Contains(fsUnderline)) {
    attrs.Add("style:text-underline-type", "single", false);
    attrs.Add("style:text-underline-style", "solid", false);
    attrs.Add("style:text-underline-width", "auto", false);
    attrs.Add("style:text-underline-color", "font-color", false);
  }
  if (font.Color() != defaultFont.Color() || writeAll)
    attrs.Add("fo:color", ColorText(font.Color()), false);
  if (styles.Contains(fsItalic)) {
    attrs.Add("fo:font-style", "italic", false);
    attrs.Add("style:font-style-asian", "italic", false);
    attrs.Add("style:font-style-complex", "italic", false);
  }
  out.Empty("style:text-properties", attrs, kOnNewLine);
}

// Uses the name unquoted as the family too, so it suits names without blanks, such as the three
// fixed ones.
void WriteFontFace(TKElementWriter& out, const std::string& name, const std::string& generic) {
  out.Empty("style:font-face",
            {{"style:name", name},
             {"svg:font-family", name},
             {"style:font-family-generic", generic},
             {"style:font-pitch", "variable"}},
            kOnNewLine | kVerbatim);
}

// The quotes go into the family alone: "Times New Roman" keeps its bare form as style:name, which
// is what the text properties refer to. A default pitch is left out rather than given as variable.
void WriteFontFace(TKElementWriter& out, const TFont& font) {
  // A family name with blanks is quoted, as in CSS.
  const bool quoted = font.Name().find_first_of(" \t") != std::string::npos;
  out.Empty("style:font-face",
            {{"style:name", font.Name()},
             {"svg:font-family", quoted ? "'" + font.Name() + "'" : font.Name()},
             {"style:font-pitch", font.Pitch() == fpFixed ? "fixed" : "variable",
              font.Pitch() != fpDefault}},
            kOnNewLine);
}

// These names must also stand in the declared set of WriteODSFontFaceDecls, or a workbook that
// uses one of them would declare it twice.
void WriteFixedFontFaces(TKElementWriter& out) {
  WriteFontFace(out, "Arial", "swiss");
  WriteFontFace(out, "Mangal", "system");
  WriteFontFace(out, "Tahoma", "system");
}

}  // namespace

// Joins width, line and colour in that order: weight 1 and a continuous line give "0.26pt solid #"
// and then the colour digits. AddBorders calls it after EdgeShown, so the text for an edge without
// a line is not used there.
std::string BorderLineText(const TKBorderStyle& edge) {
  std::string text = WidthWord(edge.Weight());
  text.append(LineWord(edge.LineStyle())).append(" #").append(ColorToHex(edge.Color()));
  return text;
}

// Writes the three property elements in the order ODF expects: cell, paragraph, text. The caller
// must have opened the style element and must close it. An index of -1 means the default style;
// writeAll also writes the values that equal the default's.
void WriteODSCellStyleProperties(const TKelvane& workbook, TKsspXMLWriter& writer,
                                 int32_t styleIndex, bool writeAll) {
  const TKStyles& styles = workbook.Styles();
  const TKStyle& style = styles.Items(styleIndex);
  const TKStyle& defaultStyle = styles.DefaultStyle();
  TKElementWriter out(writer);
  WriteTableCellProperties(out, style, defaultStyle, writeAll);
  WriteParagraphProperties(out, style);
  // The text properties are left in the writer's own list, as callers of this function
  // have always found them.
  TKAttributes& text = writer.Attributes();
  // The list may still hold attributes from earlier use, which would otherwise end up in the text
  // properties.
  text.Clear();
  WriteTextProperties(out, text, style.Font(), defaultStyle.Font(), writeAll);
}

// Declares just the three fixed fonts; the overload with a workbook adds those of its styles.
void WriteODSFontFaceDecls(TKsspXMLWriter& writer) {
  TKElementWriter out(writer);
  out.Start("office:font-face-decls", kBlock);
  WriteFixedFontFaces(out);
  out.End();
}

void WriteODSFontFaceDecls(TKsspXMLWriter& writer, const TKelvane& workbook) {
  TKElementWriter out(writer);
  out.Start("office:font-face-decls", kBlock);
  WriteFixedFontFaces(out);
  // The fixed names are entered beforehand because they are already written. The empty name is
  // entered so that a font without a name gets no declaration.
  std::unordered_set<std::string> declared = {"Arial", "Mangal", "Tahoma", ""};
  const TKStyles& styles = workbook.Styles();
  // Starts at -1 to include the font of the default style.
  for (int32_t i = -1; i < styles.Count(); ++i) {
    const TFont& font = styles.Items(i).Font();
    // The insertion succeeds once per name, so the first style that uses a name decides the pitch
    // declared for it.
    if (declared.insert(font.Name()).second) WriteFontFace(out, font);
  }
  out.End();
}

// Returns 0 when the member is written and 2 when it could not be started; in that case nothing
// after the start is attempted.
int32_t WriteODSStyles(const TKelvane& workbook, TStream* stream,
                       const TTextConverter& textConverter, const std::string& codePageName,
                       const std::string& bom) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return 2;
  TKElementWriter out(writer);
  TKAttributes& namespaces = out.NewList();
  AddODSNamespaces(namespaces, TKODSNamespaceSet::Styles);
  out.Start("office:document-styles", namespaces, kBlock);
  WriteODSFontFaceDecls(writer, workbook);
  out.Start("office:styles", kBlock);
  // Written before the cell style that refers to "N0". If no data style results, the reference is
  // left out too, so that it never names a missing style.
  const bool hasDataStyle =
      WriteODSDataStyle(writer, "N0", workbook.Styles().DefaultStyle().NumberFormat());
  out.Start("style:style",
            {{"style:name", "Default"},
             {"style:family", "table-cell"},
             {"style:data-style-name", "N0", hasDataStyle}},
            kBlock);
  // The default style has nothing to inherit from, so writeAll makes it state its font, size and
  // colours in full.
  WriteODSCellStyleProperties(workbook, writer, -1, true);
  out.End();  // style:style
  out.End();  // office:styles
  // ODF wants page layouts among the automatic styles and master pages in a section after them.
  // Both come from the same object, which keeps their numbers in step. Without layouts neither
  // section is written.
  const TKODSPageStyles pages(workbook);
  if (!pages.Empty()) {
    out.Start("office:automatic-styles", kBlock);
    pages.WritePageLayouts(writer);
    out.End();
    out.Start("office:master-styles", kBlock);
    pages.WriteMasterPages(writer);
    out.End();
  }
  // No End matches the Start of the root element above, so closing it is left to Finish.
  writer.Finish();
  return 0;
}

}  // namespace kelvane
