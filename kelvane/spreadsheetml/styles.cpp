// The Styles element: each style written as its difference from a reference, the built-in
// values for the Default style and the Default style itself for every other style.
#include <array>

#include "kelvane/save/savehelpers.h"
#include "kelvane/spreadsheetml/detail/datestyles.h"
#include "kelvane/spreadsheetml/spreadsheetml.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane {

namespace {

// The values a style is compared with, property by property.
struct StyleReference {
  TKHorizontalAlignment horizontal = KHAutomatic;
  TKVerticalAlignment vertical = KVAutomatic;
  int32_t indent = 0;
  int32_t rotate = 0;
  bool shrinkToFit = false;
  bool verticalText = false;
  // Both arrays are indexed by the edge numbers of TKBorder. They start zeroed, so a reference is
  // ready for use only after BuiltInReference or ReferenceOf has filled them.
  std::array<TGraphicsColor, TKBorder::kEdgeCount> edgeColor{};
  std::array<TKBorderType, TKBorder::kEdgeCount> edgeLineStyle{};
  TFontStyles fontStyle;
  TGraphicsColor fontColor = clBlack;
  int32_t fontSize = 10;
  TGraphicsColor bgColor = clWindow;
  TKCellPattern pattern = KPNone;
  TGraphicsColor patternColor = clWindow;
  // The member initializers from here and above are the built-in values that the Default style is
  // compared with; ReferenceOf overwrites them.
  std::string numberFormat = "General";
  bool hideFormula = false;
  // Cells count as protected unless told otherwise, so a protected Default style writes no
  // attribute for it.
  bool protect = true;
};

StyleReference BuiltInReference() {
  StyleReference reference;
  reference.edgeColor.fill(clBlack);
  reference.edgeLineStyle.fill(KLNone);
  return reference;
}

// Copies every compared property out of the style. Font name, character set, border weights and
// text wrapping have no place in the reference, because the writers below output them without
// comparing.
StyleReference ReferenceOf(const TKStyle& style) {
  StyleReference reference;
  const TKAlignment& alignment = style.Alignment();
  reference.horizontal = alignment.Horizontal();
  reference.vertical = alignment.Vertical();
  reference.indent = alignment.Indent();
  reference.rotate = alignment.Rotate();
  reference.shrinkToFit = alignment.ShrinkToFit();
  reference.verticalText = alignment.VerticalText();
  for (int32_t i = 0; i < TKBorder::kEdgeCount; ++i) {
    const TKBorderStyle& edge = *style.Border().Edge(i);
    reference.edgeColor[static_cast<std::size_t>(i)] = edge.Color();
    reference.edgeLineStyle[static_cast<std::size_t>(i)] = edge.LineStyle();
  }
  const TFont& font = style.Font();
  reference.fontStyle = font.Style();
  reference.fontColor = font.Color();
  reference.fontSize = font.Size();
  reference.bgColor = style.BGColor();
  // This must be the same shown pattern that WriteInterior computes. Comparing a stored pattern
  // with a shown one would report differences between equal styles.
  reference.pattern = ShownCellPattern(style);
  reference.patternColor = style.PatternColor();
  reference.numberFormat = style.NumberFormat();
  reference.hideFormula = style.HideFormula();
  reference.protect = style.Protect();
  return reference;
}

// Appended rather than "#" + text, which g++ 12 at -O3 misreads as an overlapping copy.
std::string Prefixed(char prefix, const std::string& text) {
  std::string result(1, prefix);
  result += text;
  return result;
}

std::string ColorText(TGraphicsColor color) {
  return Prefixed('#', ColorToHex(color));
}

const char* BoolDigit(bool value) {
  return value ? "1" : "0";
}

// Returns the word for both states, so two styles can be compared by their texts.
const char* UnderlineText(TFontStyles style) {
  return style.Contains(fsUnderline) ? "Single" : "None";
}

using detail::kBlock;
using detail::kOnNewLine;
using detail::TKElementWriter;

void WriteAlignment(TKElementWriter& out, const TKAlignment& alignment,
                    const StyleReference& reference) {
  // Each writer fills a fresh list and writes its element only if something was added. A style
  // with indent 2 against a reference of 0 yields an Alignment with ss:Indent alone, and an equal
  // style yields no element.
  TKAttributes& attributes = out.NewList();
  if (alignment.Horizontal() != reference.horizontal)
    attributes.Add("ss:Horizontal", HorizontalAlignmentText(alignment.Horizontal()), false);
  if (alignment.Vertical() != reference.vertical)
    attributes.Add("ss:Vertical", VerticalAlignmentText(alignment.Vertical()), false);
  if (alignment.Indent() != reference.indent)
    attributes.Add("ss:Indent", detail::DecimalText(alignment.Indent()), false);
  if (alignment.Rotate() != reference.rotate)
    attributes.Add("ss:Rotate", detail::DecimalText(alignment.Rotate()), false);
  if (alignment.ShrinkToFit() != reference.shrinkToFit)
    attributes.Add("ss:ShrinkToFit", BoolDigit(alignment.ShrinkToFit()), false);
  if (alignment.VerticalText() != reference.verticalText)
    attributes.Add("ss:VerticalText", BoolDigit(alignment.VerticalText()), false);
  // Wrapping is written whenever it is on, whatever the Default style says.
  if (alignment.WrapText()) attributes.Add("ss:WrapText", "1", false);
  if (attributes.Count() > 0) out.Empty("Alignment", attributes, kOnNewLine);
}

void WriteBorders(TKElementWriter& out, const TKBorder& border, bool isDefault,
                  const StyleReference& reference) {
  // The names stand in the order of the edge numbers that Edge(i) takes; another order would put
  // borders on the wrong sides.
  static const std::array<const char*, TKBorder::kEdgeCount> kPositions = {
      "Left", "Top", "Right", "Bottom", "DiagonalLeft", "DiagonalRight"};
  bool bordersOpened = false;
  for (int32_t i = 0; i < TKBorder::kEdgeCount; ++i) {
    const std::size_t slot = static_cast<std::size_t>(i);
    TKAttributes& attributes = out.NewList();
    const TKBorderStyle& edge = *border.Edge(i);
    // A continuous line without weight draws nothing.
    if (edge.LineStyle() == KLContinuous && edge.Weight() == 0) continue;
    // The position is added before anything is known to differ, which is why the test below asks
    // for more than one attribute.
    attributes.Add("ss:Position", kPositions[slot], false);
    if (edge.Color() != reference.edgeColor[slot])
      attributes.Add("ss:Color", ColorText(edge.Color()), false);
    // An edge without a line is written when the Default style has a line there, so that the style
    // does not take over that line.
    const bool lineStyleDiffers =
        isDefault ? edge.LineStyle() != KLNone : edge.LineStyle() != reference.edgeLineStyle[slot];
    if (lineStyleDiffers) attributes.Add("ss:LineStyle", BorderTypeText(edge.LineStyle()), false);
    // The weight is compared with 0 and not with the reference, so an edge with a weight is
    // written even when it equals the Default style's edge.
    if (edge.Weight() != 0) attributes.Add("ss:Weight", detail::DecimalText(edge.Weight()), false);
    if (attributes.Count() > 1) {
      // Borders is started by the first edge that has something to write, so a style without such
      // edges gets no empty element.
      if (!bordersOpened) {
        out.Start("Borders", kBlock);
        bordersOpened = true;
      }
      out.Empty("Border", attributes, kOnNewLine);
    }
  }
  if (bordersOpened) out.End();
}

void WriteFont(TKElementWriter& out, const TFont& font, const StyleReference& reference) {
  TKAttributes& attributes = out.NewList();
  // Name and character set are written for every style, so the Font element always has attributes
  // and needs no count check.
  attributes.Add("ss:FontName", font.Name(), false);
  attributes.Add("x:CharSet", detail::DecimalText(font.CharSet()), false);
  const TFontStyles style = font.Style();
  // Font styles are one-sided: only a style the reference lacks is written.
  if (style.Contains(fsBold) && !reference.fontStyle.Contains(fsBold))
    attributes.Add("ss:Bold", "1", false);
  if (font.Color() != reference.fontColor)
    attributes.Add("ss:Color", ColorText(font.Color()), false);
  if (style.Contains(fsItalic) && !reference.fontStyle.Contains(fsItalic))
    attributes.Add("ss:Italic", "1", false);
  if (font.Size() != reference.fontSize)
    attributes.Add("ss:Size", detail::DecimalText(font.Size()), false);
  if (style.Contains(fsStrikeOut) && !reference.fontStyle.Contains(fsStrikeOut))
    attributes.Add("ss:StrikeThrough", "1", false);
  // Underline works in both directions, unlike the styles above: if the reference is underlined
  // and this style is not, None is written.
  const std::string underline = UnderlineText(style);
  if (underline != UnderlineText(reference.fontStyle))
    attributes.Add("ss:Underline", underline, false);
  out.Empty("Font", attributes, kOnNewLine);
}

void WriteInterior(TKElementWriter& out, const TKStyle& style, const StyleReference& reference) {
  TKAttributes& attributes = out.NewList();
  // Each of the three attributes is compared on its own. A style that differs from the Default
  // style only in its background gets ss:Color, plus ss:Pattern if its shown pattern differs as a
  // result.
  if (style.BGColor() != reference.bgColor)
    attributes.Add("ss:Color", ColorText(style.BGColor()), false);
  // A colour without a pattern fills the cell, as it does in the other formats.
  const TKCellPattern pattern = ShownCellPattern(style);
  if (pattern != reference.pattern) attributes.Add("ss:Pattern", CellPatternText(pattern), false);
  if (style.PatternColor() != reference.patternColor)
    attributes.Add("ss:PatternColor", ColorText(style.PatternColor()), false);
  if (attributes.Count() > 0) out.Empty("Interior", attributes, kOnNewLine);
}

// dateFormat, when given, replaces the style's own format.
void WriteNumberFormat(TKElementWriter& out, const TKStyle& style, const StyleReference& reference,
                       const TKStyle& defaultStyle, const std::string* dateFormat) {
  // The date format is written without comparison and ahead of the check on the Default style
  // below, so a date copy always carries it.
  if (dateFormat != nullptr) {
    out.Empty("NumberFormat", {{"ss:Format", *dateFormat}}, kOnNewLine);
    return;
  }
  // No style of the document carries a format when the Default style has none.
  if (defaultStyle.NumberFormat().empty()) return;
  // With General in the reference, a style using 0.00 writes its format and one using General
  // writes nothing.
  if (style.NumberFormat() != reference.numberFormat)
    out.Empty("NumberFormat", {{"ss:Format", style.NumberFormat()}}, kOnNewLine);
}

void WriteProtection(TKElementWriter& out, const TKStyle& style, const StyleReference& reference) {
  TKAttributes& attributes = out.NewList();
  if (style.HideFormula() != reference.hideFormula)
    attributes.Add("x:HideFormula", BoolDigit(style.HideFormula()), false);
  // The comparison works both ways: an unprotected style under a protected Default style writes 0,
  // and a protected one under an unprotected Default style writes 1.
  if (style.Protect() != reference.protect)
    attributes.Add("ss:Protected", BoolDigit(style.Protect()), false);
  if (attributes.Count() > 0) out.Empty("Protection", attributes, kOnNewLine);
}

void WriteStyle(TKElementWriter& out, const TKStyle& style, const std::string& id,
                const std::string& name, bool isDefault, const StyleReference& reference,
                const TKStyle& defaultStyle, const std::string* dateFormat = nullptr) {
  // The name attribute is left out when name is empty, which is the case for every style but the
  // Default one.
  out.Start("Style", {{"ss:ID", id}, {"ss:Name", name, !name.empty()}}, kBlock);
  WriteAlignment(out, style.Alignment(), reference);
  WriteBorders(out, style.Border(), isDefault, reference);
  WriteFont(out, style.Font(), reference);
  WriteInterior(out, style, reference);
  WriteNumberFormat(out, style, reference, defaultStyle, dateFormat);
  WriteProtection(out, style, reference);
  out.End();
}

}  // namespace

void WriteSpreadsheetMLStyles(TKsspXMLWriter& writer, const TKelvane& workbook) {
  const TKStyles& styles = workbook.Styles();
  const TKStyle& defaultStyle = styles.DefaultStyle();
  TKElementWriter out(writer);
  out.Start("Styles", kBlock);
  // The Default style is the only one measured against the built-in values. It also passes itself
  // as defaultStyle, which WriteNumberFormat needs to decide whether formats are written at all.
  WriteStyle(out, defaultStyle, "Default", "Normal", true, BuiltInReference(), defaultStyle);
  // Taken once and shared by all remaining styles, including the date copies.
  const StyleReference defaultReference = ReferenceOf(defaultStyle);
  // Style 0 becomes s20 and style 5 becomes s25. TKDateStyles builds its IDs on the same offset of
  // 20, so s25Date is the copy of s25; the two have to change together.
  for (int32_t i = 0; i < styles.Count(); ++i)
    WriteStyle(out, styles.Items(i), Prefixed('s', detail::DecimalText(i + 20)), "", false,
               defaultReference, defaultStyle);
  // Date cells whose style shows no date get a copy of it that shows the date.
  static const std::string kDateFormat = "yyyy-mm-dd";
  static const std::string kDateTimeFormat = "yyyy-mm-dd hh:mm:ss";
  // The TKDateStyles object is gone once the loop begins, but Entries returns a vector whose
  // entries hold their own ID strings, so the loop does not depend on it. An entry with index -1
  // copies the Default style. Compared with itself, that copy writes its font, the date format and
  // the few properties that are written without comparison.
  for (const sml::TKDateStyles::Entry& entry : sml::TKDateStyles(workbook).Entries())
    WriteStyle(out, entry.styleIndex < 0 ? defaultStyle : styles.Items(entry.styleIndex), entry.id,
               "", false, defaultReference, defaultStyle,
               entry.hasTime ? &kDateTimeFormat : &kDateFormat);
  out.End();
}

}  // namespace kelvane
