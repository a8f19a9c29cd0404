// The Styles element: each style written as its difference from its reference.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "smltest.h"

namespace kelvane {
namespace {

using test::Crlf;
using test::StylesText;

// One row of the table below. The test gives build a fresh workbook, then searches the written
// Styles element. The name also becomes the test's name, so it must be unique and made of letters,
// digits or underscores.
struct StylesCase {
  const char* name;
  std::function<void(TKelvane&)> build;
  std::string fragment;             // must appear, with "\n" meaning CR LF
  std::vector<std::string> absent;  // must not appear
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const StylesCase& c, std::ostream* os) {
  *os << c.name;
}

class StylesTest : public testing::TestWithParam<StylesCase> {};

TEST_P(StylesTest, WritesDifferences) {
  const StylesCase& c = GetParam();
  TKelvane workbook;
  c.build(workbook);
  const std::string text = StylesText(workbook);
  // The fragment must occur as one unbroken stretch. Elements that follow each other in it
  // therefore also prove that nothing is written between them.
  EXPECT_NE(text.find(Crlf(c.fragment)), std::string::npos) << text;
  // These strings are not passed through Crlf, so each has to stay within one line; one with "\n"
  // after other text would never match and the check would prove nothing.
  for (const std::string& absent : c.absent)
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
}

// Returns the workbook's own style, so a change made through it alters what each ordinary style is
// compared with.
TKStyle& DefaultStyle(TKelvane& w) {
  return w.Styles().DefaultStyle();
}
// Item i is written with the identifier "s" followed by 20 + i, so Item(w, 0) is s20 in the
// expected texts.
TKStyle& Item(TKelvane& w, int32_t i) {
  return w.Styles().Items(i);
}

// A Default style equal to every built-in reference: only its font is written.
const std::string kPlainDefault = R"(
 <Styles>
  <Style ss:ID="Default" ss:Name="Normal">
   <Font ss:FontName="default" x:CharSet="1"/>
  </Style>)";

// The copies of the default style that date cells without a style take.
const std::string kDefaultDates = R"(
  <Style ss:ID="sDate">
   <Font ss:FontName="default" x:CharSet="1"/>
   <NumberFormat ss:Format="yyyy-mm-dd"/>
  </Style>
  <Style ss:ID="sDateTime">
   <Font ss:FontName="default" x:CharSet="1"/>
   <NumberFormat ss:Format="yyyy-mm-dd hh:mm:ss"/>
  </Style>)";

// Some rows are built from kPlainDefault and kDefaultDates. Objects in one source file are
// initialised in the order of their definitions, so the table has to stay below both strings.
const StylesCase kCases[] = {
    {"EmptyTableHoldsDefaultAndItsDateCopies",
     [](TKelvane&) {},
     kPlainDefault + kDefaultDates + "\n </Styles>",
     {"s20"}},
    {"IdentifiersCountFromTwenty",
     [](TKelvane& w) { w.Styles().SetCount(6); },
     R"(
  <Style ss:ID="s20">
   <Font ss:FontName="default" x:CharSet="1"/>
  </Style>)",
     {"s26", "ss:Name=\"\""}},
    {"ItemFiveIsS25", [](TKelvane& w) { w.Styles().SetCount(6); }, "<Style ss:ID=\"s25\">", {}},
    {"DefaultAgainstBuiltInValues",
     [](TKelvane& w) {
       // Moves the properties away from their built-in values so that they all get written. The
       // order of the attributes is the writer's and not that of these calls: the font colour is
       // set before the size but also stands between Bold and Italic.
       TKStyle& d = DefaultStyle(w);
       d.Alignment().SetHorizontal(KHCenter);
       d.Alignment().SetVertical(KVTop);
       d.Alignment().SetIndent(2);
       d.Alignment().SetRotate(-45);
       d.Alignment().SetShrinkToFit(true);
       d.Alignment().SetVerticalText(true);
       d.Alignment().SetWrapText(true);
       d.Font().SetName("Arial Cyr");
       d.Font().SetCharSet(204);
       d.Font().SetStyle(TFontStyles{fsBold, fsItalic, fsStrikeOut, fsUnderline});
       // Colours keep red in the lowest byte, while the document writes red first: 0x0000FF
       // becomes #FF0000, and the pattern colour 0x00FF0000 becomes #0000FF.
       d.Font().SetColor(0x0000FF);
       d.Font().SetSize(12);
       d.SetBGColor(0x00CCFFCC);
       d.SetCellPattern(KPGray0625);
       d.SetPatternColor(0x00FF0000);
       d.SetNumberFormat("0.00");
       d.SetHideFormula(true);
       // Protection is on by default, so it is switching it off that gets written, as
       // ss:Protected="0".
       d.SetProtect(false);
     },
     R"(
  <Style ss:ID="Default" ss:Name="Normal">
   <Alignment ss:Horizontal="Center" ss:Vertical="Top" ss:Indent="2" ss:Rotate="-45" ss:ShrinkToFit="1" ss:VerticalText="1" ss:WrapText="1"/>
   <Font ss:FontName="Arial Cyr" x:CharSet="204" ss:Bold="1" ss:Color="#FF0000" ss:Italic="1" ss:Size="12" ss:StrikeThrough="1" ss:Underline="Single"/>
   <Interior ss:Color="#CCFFCC" ss:Pattern="Gray0625" ss:PatternColor="#0000FF"/>
   <NumberFormat ss:Format="0.00"/>
   <Protection x:HideFormula="1" ss:Protected="0"/>
  </Style>)",
     {}},
    {"StyleEqualToDefaultWritesOnlyFont",
     [](TKelvane& w) {
       // Both changes have to come before SetCount, which copies the default style into the new
       // item. The shared fill and bold then make no difference and are left out, while font name
       // and character set are written even when equal.
       DefaultStyle(w).SetBGColor(0x00CCFFCC);
       DefaultStyle(w).Font().SetStyle(TFontStyles{fsBold});
       w.Styles().SetCount(1);  // a copy of the default style
     },
     R"(
  <Style ss:ID="s20">
   <Font ss:FontName="default" x:CharSet="1"/>
  </Style>)",
     {}},
    {"OrdinaryStyleAgainstDefault",
     [](TKelvane& w) {
       TKStyle& d = DefaultStyle(w);
       d.Alignment().SetHorizontal(KHCenter);
       d.Font().SetSize(12);
       d.Font().SetColor(0x0000FF);
       d.SetCellPattern(KPSolid);
       d.SetProtect(false);
       // The item starts as a copy of the changed default, so only the properties set below can
       // differ from it.
       w.Styles().SetCount(1);
       TKStyle& s = Item(w, 0);
       s.Alignment().SetHorizontal(KHAutomatic);  // back to the built-in value: still differs
       s.Font().SetSize(10);
       s.Font().SetColor(0x0000FF);  // same as Default: no ss:Color
       // The default is solid, so the absence of a pattern has to be stated. No colour differs,
       // and the Interior element carries the pattern alone.
       s.SetCellPattern(KPNone);
       s.SetProtect(true);
     },
     R"(
  <Style ss:ID="s20">
   <Alignment ss:Horizontal="Automatic"/>
   <Font ss:FontName="default" x:CharSet="1" ss:Size="10"/>
   <Interior ss:Pattern="None"/>
   <Protection ss:Protected="1"/>
  </Style>)",
     {}},
    {"FontStylesAreOneSided",
     [](TKelvane& w) {
       // Bold and underline are treated differently. Losing the default's underline is written as
       // "None", as in items 0 and 1. Losing its bold writes nothing: item 1 shows only the
       // underline, and item 2 only its added italic.
       DefaultStyle(w).Font().SetStyle(TFontStyles{fsBold, fsUnderline});
       w.Styles().SetCount(3);
       Item(w, 0).Font().SetStyle(TFontStyles{fsBold});                 // bold like Default
       Item(w, 1).Font().SetStyle(TFontStyles{});                       // not bold: nothing
       Item(w, 2).Font().SetStyle(TFontStyles{fsItalic, fsUnderline});  // italic added
     },
     R"(
  <Style ss:ID="s20">
   <Font ss:FontName="default" x:CharSet="1" ss:Underline="None"/>
  </Style>
  <Style ss:ID="s21">
   <Font ss:FontName="default" x:CharSet="1" ss:Underline="None"/>
  </Style>
  <Style ss:ID="s22">
   <Font ss:FontName="default" x:CharSet="1" ss:Italic="1"/>
  </Style>)",
     {}},
    {"WrapTextWrittenWheneverOn",
     [](TKelvane& w) {
       // Wrapping is not compared with the default. Item 0 is a copy with wrapping on and writes
       // it although it is equal; item 1 turns it off and writes no Alignment at all.
       DefaultStyle(w).Alignment().SetWrapText(true);
       w.Styles().SetCount(2);
       Item(w, 1).Alignment().SetWrapText(false);
     },
     R"(
  <Style ss:ID="s20">
   <Alignment ss:WrapText="1"/>
   <Font ss:FontName="default" x:CharSet="1"/>
  </Style>
  <Style ss:ID="s21">
   <Font ss:FontName="default" x:CharSet="1"/>
  </Style>)",
     {}},
    {"ContinuousLineWithoutWeightNeverWritten",
     [](TKelvane& w) {
       // A continuous line of weight 0 counts as no border, and the colour set with it does not
       // change that. The absent string "Border" covers the single edge and the enclosing Borders
       // element.
       TKBorderStyle& left = DefaultStyle(w).Border().Left();
       left.SetLineStyle(KLContinuous);
       left.SetColor(0x0000FF);
     },
     kPlainDefault,
     {"Border"}},
    {"DefaultStyleBorders",
     [](TKelvane& w) {
       // Untouched edges are left out. The absent names Right and Bottom include their quotes,
       // since a bare Right would also match the DiagonalRight edge that is expected.
       TKBorder& b = DefaultStyle(w).Border();
       b.Left().SetLineStyle(KLContinuous);
       b.Left().SetWeight(2);
       b.Top().SetColor(0x0000FF);  // colour alone: no line style, still written
       // Only the continuous style depends on a weight. This edge has none and is still written,
       // without an ss:Weight attribute.
       b.DiagonalRight().SetLineStyle(KLDashDot);
     },
     R"(
  <Style ss:ID="Default" ss:Name="Normal">
   <Borders>
    <Border ss:Position="Left" ss:LineStyle="Continuous" ss:Weight="2"/>
    <Border ss:Position="Top" ss:Color="#FF0000"/>
    <Border ss:Position="DiagonalRight" ss:LineStyle="DashDot"/>
   </Borders>
   <Font )",
     {"\"Right\"", "\"Bottom\"", "DiagonalLeft"}},
    {"OrdinaryBordersAgainstDefaultEdges",
     [](TKelvane& w) {
       TKBorder& d = DefaultStyle(w).Border();
       d.Bottom().SetLineStyle(KLDouble);
       d.Bottom().SetWeight(3);
       // Called after the default's bottom edge is set, so both items start with a double line of
       // weight 3.
       w.Styles().SetCount(2);
       // Item 0 keeps the Default's bottom edge: weight is compared with 0, so it is written.
       TKBorder& b = Item(w, 1).Border();
       b.Bottom().SetLineStyle(KLDot);
       // Weight 0 is never written, even though the default has 3, so this edge shows only its
       // changed line style.
       b.Bottom().SetWeight(0);
       // The right edge is set after the bottom one but written before it: the position decides
       // the order, not the calls.
       b.Right().SetLineStyle(KLContinuous);
       b.Right().SetWeight(1);
       b.Right().SetColor(0x00FF00);
     },
     R"(
  <Style ss:ID="s20">
   <Borders>
    <Border ss:Position="Bottom" ss:Weight="3"/>
   </Borders>
   <Font ss:FontName="default" x:CharSet="1"/>
  </Style>
  <Style ss:ID="s21">
   <Borders>
    <Border ss:Position="Right" ss:Color="#00FF00" ss:LineStyle="Continuous" ss:Weight="1"/>
    <Border ss:Position="Bottom" ss:LineStyle="Dot"/>
   </Borders>)",
     {}},
    {"NumberFormatAgainstDefault",
     [](TKelvane& w) {
       // Item 0 copies this format and writes none. Items 1 and 2 differ from "0.0", so "General"
       // is spelled out and the empty format appears as an empty attribute.
       DefaultStyle(w).SetNumberFormat("0.0");
       w.Styles().SetCount(3);
       Item(w, 1).SetNumberFormat("General");
       Item(w, 2).SetNumberFormat("");
     },
     R"(
  <Style ss:ID="Default" ss:Name="Normal">
   <Font ss:FontName="default" x:CharSet="1"/>
   <NumberFormat ss:Format="0.0"/>
  </Style>
  <Style ss:ID="s20">
   <Font ss:FontName="default" x:CharSet="1"/>
  </Style>
  <Style ss:ID="s21">
   <Font ss:FontName="default" x:CharSet="1"/>
   <NumberFormat ss:Format="General"/>
  </Style>
  <Style ss:ID="s22">
   <Font ss:FontName="default" x:CharSet="1"/>
   <NumberFormat ss:Format=""/>
  </Style>)",
     {}},
    {"EmptyDefaultFormatSuppressesEveryFormat",
     [](TKelvane& w) {
       // An empty format in the default switches off the comparison for the item: its "0.00%" is
       // not written although it differs. The fragment shows this by closing the style right after
       // the font.
       DefaultStyle(w).SetNumberFormat("");
       w.Styles().SetCount(1);
       Item(w, 0).SetNumberFormat("0.00%");
     },
     "<Style ss:ID=\"s20\">\n   <Font ss:FontName=\"default\" x:CharSet=\"1\"/>\n  </Style>",
     {"0.00%"}},
    {"ProtectionAgainstDefault",
     [](TKelvane& w) {
       // The copy is protected and shows its formulas, so both settings below are differences.
       // They share one Protection element, the last in the style.
       w.Styles().SetCount(1);
       Item(w, 0).SetProtect(false);
       Item(w, 0).SetHideFormula(true);
     },
     "<Protection x:HideFormula=\"1\" ss:Protected=\"0\"/>\n  </Style>",
     {}},
    {"ColourWithoutPatternFillsTheCell",
     [](TKelvane& w) {
       // Item 0 has a colour but no pattern and is written as Solid, so that the colour shows.
       // Item 1 keeps the pattern it was given. Item 2 has neither colour nor a differing pattern
       // and gets no Interior.
       w.Styles().SetCount(3);
       Item(w, 0).SetBGColor(0x0000FF00);
       Item(w, 1).SetBGColor(0x0000FF00);
       Item(w, 1).SetCellPattern(KPGray50);
       Item(w, 2).SetCellPattern(KPNone);
     },
     R"(
  <Style ss:ID="s20">
   <Font ss:FontName="default" x:CharSet="1"/>
   <Interior ss:Color="#00FF00" ss:Pattern="Solid"/>
  </Style>
  <Style ss:ID="s21">
   <Font ss:FontName="default" x:CharSet="1"/>
   <Interior ss:Color="#00FF00" ss:Pattern="Gray50"/>
  </Style>
  <Style ss:ID="s22">
   <Font ss:FontName="default" x:CharSet="1"/>
  </Style>)",
     {}},
    {"ValuesEscaped",
     [](TKelvane& w) {
       // Both values end up inside double-quoted attributes, so quotes must be escaped there as
       // well as ampersands and angle brackets.
       DefaultStyle(w).Font().SetName("A&B \"C\"");
       DefaultStyle(w).SetNumberFormat("#,##0 \"<x>\"");
     },
     R"(<Font ss:FontName="A&amp;B &quot;C&quot;" x:CharSet="1"/>
   <NumberFormat ss:Format="#,##0 &quot;&lt;x&gt;&quot;"/>)",
     {}},
    {"SystemColorResolved",
     [](TKelvane& w) {
       // Here the item is copied before the default gets its colour, so it does not take that
       // colour over.
       w.Styles().SetCount(1);
       DefaultStyle(w).SetBGColor(0x00CCFFCC);
       // A system colour is a reference rather than an RGB value, so it has to be resolved before
       // it can be written, here to #FFFFFF.
       Item(w, 0).SetBGColor(clWindow);
     },
     // The default's colour fills its cells; the window colour is no fill.
     "<Style ss:ID=\"s20\">\n   <Font ss:FontName=\"default\" x:CharSet=\"1\"/>\n   "
     "<Interior ss:Color=\"#FFFFFF\" ss:Pattern=\"None\"/>",
     {}},
};

// Each row becomes a test of its own, so a failure names the case and does not stop the others.
INSTANTIATE_TEST_SUITE_P(Styles, StylesTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvane
