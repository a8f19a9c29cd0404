// Border texts, cell style properties and font faces.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ods_test_support.h"

namespace kelvane {
namespace {

using odstest::CellStylePropertiesOf;

// The attribute text of the first element called name: everything between the name and
// "/>".
std::string AttributesOf(const std::string& xml, const std::string& name) {
  // The result keeps the space before the first attribute, so expected texts begin with one. An
  // element without attributes gives an empty string, while an absent element gives "<missing>";
  // tests rely on that difference. The element must be self-closing, as the end is found by its
  // "/>".
  const std::size_t start = xml.find("<" + name);
  if (start == std::string::npos) return "<missing>";
  const std::size_t from = start + name.size() + 1;
  return xml.substr(from, xml.find("/>", from) - from);
}

std::unique_ptr<TKBorderStyle> Edge(TKBorderType lineStyle, uint8_t weight,
                                    TGraphicsColor color = clBlack) {
  // The caller owns the edge, and the tests pass only a raw pointer on to the border.
  auto edge = std::make_unique<TKBorderStyle>();
  edge->SetLineStyle(lineStyle);
  edge->SetWeight(weight);
  edge->SetColor(color);
  return edge;
}

TEST(BorderLineText, WidthWordLineWordAndColor) {
  // The text is width, line word and color separated by spaces. KLNone has no word, which leaves
  // two spaces in a row. Colors keep red in the lowest byte, so 0x0012AB0F is written in reverse
  // byte order as #0FAB12, and 0x000000FF as #FF0000.
  struct Case {
    TKBorderType lineStyle;
    uint8_t weight;
    TGraphicsColor color;
    const char* text;
  } cases[] = {
      // The widths LibreOffice shows for weights 1-3 of the other formats; weight 0 is the
      // hairline, still drawn.
      {KLNone, 0, clBlack, "0.06pt  #000000"},
      {KLDot, 0, clBlack, "0.06pt dotted #000000"},
      {KLContinuous, 1, clBlack, "0.74pt solid #000000"},
      {KLDot, 2, 0x000000FF, "1.76pt dotted #FF0000"},
      {KLDash, 3, 0x00FF0000, "2.49pt dashed #0000FF"},
      // ODF has no dash-dot lines: the nearest is dashed.
      {KLDashDot, 1, 0x0012AB0F, "0.74pt dashed #0FAB12"},
      {KLDashDotDot, 1, clBlack, "0.74pt dashed #000000"},
      {KLSlantDashDot, 2, clBlack, "1.76pt dashed #000000"},
      {KLDouble, 3, clWindow, "2.49pt double #FFFFFF"},
      {KLDouble, 200, clBlack, "2.49pt double #000000"},  // the model stores 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Weight selects one of four widths: 0 gives 0.06pt, 1 gives 0.74pt, 2 gives 1.76pt and 3
    // gives 2.49pt. A weight of 200 yields the widest.
    EXPECT_EQ(BorderLineText(*Edge(c.lineStyle, c.weight, c.color)), c.text);
  }
}

TEST(CellStyleProperties, BorderAttributes) {
  // These two edges are captured by reference in the cases below, so they have to live until the
  // loop at the end has run.
  const auto hidden = Edge(KLContinuous, 0);
  const auto thin = Edge(KLContinuous, 1);
  struct Case {
    const char* name;
    std::function<void(TKBorder&)> setUp;
    const char* attributes;
  } cases[] = {
      // A reader draws lines for "0pt  #000000" edges (Gnumeric: double lines).
      {"defaults: edges without a line are left out", [](TKBorder&) {},
       R"( style:vertical-align="automatic")"},
      {"KLNone edges with a weight and a color are left out too",
       [](TKBorder& b) {
         // The edge is destroyed when the lambda returns, before the properties are written. The
         // case therefore depends on the border not keeping the pointer it is given.
         const auto none = Edge(KLNone, 2, 0x000000FF);
         for (int32_t i = 0; i < 6; ++i)
           b.SetEdge(i, none.get());
       },
       R"( style:vertical-align="automatic")"},
      {"continuous weight 0 everywhere: nothing",
       [&](TKBorder& b) {
         for (int32_t i = 0; i < 6; ++i)
           b.SetEdge(i, hidden.get());
       },
       R"( style:vertical-align="automatic")"},
      {"four equal thin sides",
       [&](TKBorder& b) {
         // Indexes 0 to 3 are the four sides; the diagonals are set separately. Four equal sides
         // collapse into the single fo:border attribute.
         for (int32_t i = 0; i < 4; ++i)
           b.SetEdge(i, thin.get());
         b.SetDiagonalLeft(hidden.get());
         b.SetDiagonalRight(hidden.get());
       },
       R"( fo:border="0.74pt solid #000000" style:vertical-align="automatic")"},
      {"left differs: sides one by one, hidden ones left out",
       [&](TKBorder& b) {
         // One differing side is enough to end the short form. The right side is never set, so it
         // has no line and is left out like the hidden bottom edge. Sides come out before
         // diagonals.
         const auto left = Edge(KLDouble, 3, 0x00FF0000);
         const auto top = Edge(KLDot, 2, 0x000000FF);
         b.SetLeft(left.get());
         b.SetTop(top.get());
         b.SetBottom(hidden.get());
         b.SetDiagonalLeft(thin.get());
         b.SetDiagonalRight(hidden.get());
       },
       R"( fo:border-left="2.49pt double #0000FF" fo:border-top="1.76pt dotted #FF0000")"
       R"( style:diagonal-tl-br="0.74pt solid #000000")"
       R"( style:vertical-align="automatic")"},
      {"DiagonalLeft falls from the top left, DiagonalRight rises from the bottom left",
       [&](TKBorder& b) {
         // Different lines on the two diagonals make a swap visible: the red solid one must appear
         // as tl-br and the blue dashed one as bl-tr.
         const auto falling = Edge(KLContinuous, 2, 0x000000FF);
         const auto rising = Edge(KLDash, 1, 0x00FF0000);
         b.SetDiagonalLeft(falling.get());
         b.SetDiagonalRight(rising.get());
       },
       R"( style:diagonal-tl-br="1.76pt solid #FF0000")"
       R"( style:diagonal-bl-tr="0.74pt dashed #0000FF" style:vertical-align="automatic")"},
      {"same line and weight, other color: not equal",
       [&](TKBorder& b) {
         const auto red = Edge(KLContinuous, 1, 0x000000FF);
         for (int32_t i = 0; i < 4; ++i)
           b.SetEdge(i, thin.get());
         // Set after the loop, which would otherwise overwrite it with the thin edge. Equality
         // covers the color as well, so all four sides are written in the order left, top, right,
         // bottom.
         b.SetBottom(red.get());
         b.SetDiagonalLeft(hidden.get());
         b.SetDiagonalRight(hidden.get());
       },
       R"( fo:border-left="0.74pt solid #000000" fo:border-top="0.74pt solid #000000")"
       R"( fo:border-right="0.74pt solid #000000" fo:border-bottom="0.74pt solid #FF0000")"
       R"( style:vertical-align="automatic")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new workbook for each case keeps edges set by one case out of the next. The style table
    // needs a count of 1 before Items(0) can be configured.
    TKelvane workbook;
    workbook.Styles().SetCount(1);
    c.setUp(workbook.Styles().Items(0).Border());
    EXPECT_EQ(
        AttributesOf(CellStylePropertiesOf(workbook, 0, false), "style:table-cell-properties"),
        c.attributes);
  }
}

TEST(CellStyleProperties, AlignmentWords) {
  // ODF has no counterpart for the justified and distributed values, so these fall back to
  // "automatic".
  const std::pair<TKVerticalAlignment, const char*> vertical[] = {
      {KVAutomatic, "automatic"},
      {KVTop, "top"},
      {KVBottom, "bottom"},
      {KVCenter, "middle"},
      {KVJustify, "automatic"},
      {KVDistributed, "automatic"},
      {KVJustifyDistributed, "automatic"}};
  const std::pair<TKHorizontalAlignment, const char*> horizontal[] = {
      {KHAutomatic, nullptr},  // no alignment: numbers right, texts left
      {KHLeft, "start"},         {KHFill, "start"},
      {KHCenter, "center"},      {KHCenterAcrossSelection, "center"},
      {KHDistributed, "center"}, {KHRight, "end"},
      {KHJustify, "justify"},    {KHJustifyDistributed, "justify"}};
  TKelvane workbook;
  workbook.Styles().SetCount(1);
  TKAlignment& alignment = workbook.Styles().Items(0).Alignment();
  for (const auto& [value, word] : vertical) {
    alignment.SetVertical(value);
    // The closing "/>" is part of the searched text, so the alignment must be the last attribute
    // when no rotation, background or shrinking is set.
    EXPECT_NE(CellStylePropertiesOf(workbook, 0, false)
                  .find(std::string(" style:vertical-align=\"") + word + "\"/>"),
              std::string::npos)
        << word;
  }
  for (const auto& [value, word] : horizontal) {
    alignment.SetHorizontal(value);
    // For the automatic value the expected text is empty rather than "<missing>": the paragraph
    // element is still written, only without an alignment.
    EXPECT_EQ(AttributesOf(CellStylePropertiesOf(workbook, 0, false), "style:paragraph-properties"),
              word == nullptr ? std::string() : std::string(" fo:text-align=\"") + word + "\"")
        << (word == nullptr ? "automatic" : word);
  }
}

TEST(CellStyleProperties, RotationBackgroundAndShrinkInOrder) {
  TKelvane workbook;
  workbook.Styles().SetCount(1);
  TKStyle& style = workbook.Styles().Items(0);
  const auto hidden = Edge(KLContinuous, 0);
  for (int32_t i = 0; i < 6; ++i)
    style.Border().SetEdge(i, hidden.get());
  // The three settings are made in a different order from the expected output, where rotation
  // comes before the background and shrinking comes last.
  style.Alignment().SetRotate(-45);
  style.Alignment().SetShrinkToFit(true);
  style.SetBGColor(0x0012AB0F);
  EXPECT_EQ(AttributesOf(CellStylePropertiesOf(workbook, 0, false), "style:table-cell-properties"),
            R"( style:vertical-align="automatic" style:rotation-angle="-45")"
            R"( fo:background-color="#0FAB12" style:shrink-to-fit="true")");
  // Zero rotation and switched-off shrinking are left out altogether, not written as 0 or false,
  // while the background remains.
  style.Alignment().SetRotate(0);
  style.Alignment().SetShrinkToFit(false);
  EXPECT_EQ(AttributesOf(CellStylePropertiesOf(workbook, 0, false), "style:table-cell-properties"),
            R"( style:vertical-align="automatic" fo:background-color="#0FAB12")");
}

TEST(CellStyleProperties, BackgroundOnlyWhenDifferentOrWriteAllAndNeverWindowColor) {
  struct Case {
    TGraphicsColor style, defaultStyle;
    bool writeAll;
    bool written;
  } cases[] = {
      {0x000000FF, clWindow, false, true},  {0x000000FF, 0x000000FF, false, false},
      {0x000000FF, 0x000000FF, true, true}, {clWindow, 0x000000FF, false, false},
      {clWindow, clWindow, true, false},
  };
  // With writeAll off, red over a window-colored default is written and red over red is not; with
  // writeAll on, red over red is written too. The window color stays out in both modes, even where
  // it differs from a red default.
  for (const Case& c : cases) {
    TKelvane workbook;
    workbook.Styles().DefaultStyle().SetBGColor(c.defaultStyle);
    workbook.Styles().SetCount(1);
    workbook.Styles().Items(0).SetBGColor(c.style);
    const std::string xml = CellStylePropertiesOf(workbook, 0, c.writeAll);
    EXPECT_EQ(xml.find(" fo:background-color=\"#FF0000\"") != std::string::npos, c.written)
        << std::hex << c.style << " " << c.defaultStyle << " " << c.writeAll;
    // The window color would come out as #FFFFFF, so its absence is checked in every case,
    // including those that write red.
    EXPECT_EQ(xml.find("#FFFFFF"), std::string::npos);
  }
}

TEST(CellStyleProperties, TextPropertiesFollowDefaultUnlessWriteAll) {
  TKelvane workbook;
  workbook.Styles().SetCount(1);
  // An untouched style matches the default one, so the text element is there but has no
  // attributes. With writeAll the name and size are each written three times, for western, Asian
  // and complex scripts, followed by the color.
  EXPECT_EQ(AttributesOf(CellStylePropertiesOf(workbook, 0, false), "style:text-properties"), "");
  EXPECT_EQ(AttributesOf(CellStylePropertiesOf(workbook, 0, true), "style:text-properties"),
            R"( style:font-name="default" style:font-name-asian="default")"
            R"( style:font-name-complex="default" fo:font-size="10pt")"
            R"( style:font-size-asian="10pt" style:font-size-complex="10pt" fo:color="#000000")");
  // An index outside the table is the default style.
  EXPECT_EQ(CellStylePropertiesOf(workbook, 7, true), CellStylePropertiesOf(workbook, -1, true));
}

TEST(CellStyleProperties, EveryFontFlagInItsPlace) {
  TKelvane workbook;
  workbook.Styles().SetCount(1);
  TFont& font = workbook.Styles().Items(0).Font();
  // The ampersand shows that the font name is escaped in each of the three attributes that carry
  // it.
  font.SetName("Tom & Jerry");
  font.SetSize(14);
  font.SetColor(0x00FF0000);
  font.SetStyle(TFontStyles{fsBold, fsItalic, fsStrikeOut, fsUnderline});
  EXPECT_EQ(AttributesOf(CellStylePropertiesOf(workbook, 0, false), "style:text-properties"),
            R"( style:font-name="Tom &amp; Jerry" style:font-name-asian="Tom &amp; Jerry")"
            R"( style:font-name-complex="Tom &amp; Jerry" fo:font-size="14pt")"
            R"( style:font-size-asian="14pt" style:font-size-complex="14pt")"
            R"( fo:font-weight="bold" style:font-weight-asian="bold")"
            R"( style:font-weight-complex="bold" style:text-line-through-type="single")"
            R"( style:text-underline-type="single" style:text-underline-style="solid")"
            R"( style:text-underline-width="auto" style:text-underline-color="font-color")"
            R"( fo:color="#0000FF" fo:font-style="italic")"
            R"( style:font-style-asian="italic" style:font-style-complex="italic")");
  // Flags the default style also has are still written; only differences in name, size
  // and color are left out.
  workbook.Styles().DefaultStyle().Assign(&workbook.Styles().Items(0));
  EXPECT_EQ(AttributesOf(CellStylePropertiesOf(workbook, 0, false), "style:text-properties"),
            R"( fo:font-weight="bold" style:font-weight-asian="bold")"
            R"( style:font-weight-complex="bold" style:text-line-through-type="single")"
            R"( style:text-underline-type="single" style:text-underline-style="solid")"
            R"( style:text-underline-width="auto" style:text-underline-color="font-color")"
            R"( fo:font-style="italic")"
            R"( style:font-style-asian="italic" style:font-style-complex="italic")");
}

TEST(CellStyleProperties, WholeOutputAndTheListLeftWithTheTextAttributes) {
  TKelvane workbook;
  workbook.Styles().SetCount(1);
  workbook.Styles().Items(0).Font().SetStyle(TFontStyles{fsBold});
  TMemoryStream stream;
  TKsspXMLWriter writer;
  writer.SetTabLength(1);
  writer.StartToStream(&stream);
  // An attribute left in the list before the call must not leak into the first element written;
  // the expected output below does not contain it.
  writer.Attributes().Add("stale", "x", false);
  WriteODSCellStyleProperties(workbook, writer, 0, false);
  // The function leaves the attributes of the last element in the writer's list: bold gives three,
  // one per script. A caller has to clear them before writing another element, as is done here
  // before Finish.
  EXPECT_EQ(writer.Attributes().Count(), 3);
  EXPECT_EQ(writer.Attributes().Items(0)[0], "fo:font-weight");
  writer.Attributes().Clear();
  writer.Finish();
  EXPECT_EQ(stream.Bytes(),
            "\r\n<style:table-cell-properties style:vertical-align=\"automatic\"/>"
            "\r\n<style:paragraph-properties/>"
            "\r\n<style:text-properties fo:font-weight=\"bold\" style:font-weight-asian=\"bold\""
            " style:font-weight-complex=\"bold\"/>\r\n");
}

TEST(FontFaceDecls, ThreeFixedFaces) {
  TMemoryStream stream;
  TKsspXMLWriter writer;
  writer.SetTabLength(1);
  writer.StartToStream(&stream);
  WriteODSFontFaceDecls(writer);
  // Unlike the cell style writer, this one leaves the attribute list empty, so a caller can go
  // straight on.
  EXPECT_EQ(writer.Attributes().Count(), 0);
  writer.Finish();
  // With a tab length of 1, the faces are indented by one space inside their parent. They are
  // fixed: no workbook is passed in, so the fonts a document uses have no influence on them.
  EXPECT_EQ(stream.Bytes(),
            "\r\n<office:font-face-decls>"
            "\r\n <style:font-face style:name=\"Arial\" svg:font-family=\"Arial\""
            " style:font-family-generic=\"swiss\" style:font-pitch=\"variable\"/>"
            "\r\n <style:font-face style:name=\"Mangal\" svg:font-family=\"Mangal\""
            " style:font-family-generic=\"system\" style:font-pitch=\"variable\"/>"
            "\r\n <style:font-face style:name=\"Tahoma\" svg:font-family=\"Tahoma\""
            " style:font-family-generic=\"system\" style:font-pitch=\"variable\"/>"
            "\r\n</office:font-face-decls>\r\n");
}

}  // namespace
}  // namespace kelvane
