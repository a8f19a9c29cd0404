/*
 * Checks the style classes: their starting values, comparison with IsEqual, copying with Assign
 * and the setters, and the list that TKStyles keeps. A TKStyle owns its font, border and
 * alignment, so the tests compare addresses to see that setters copy into those objects, and
 * change a source afterwards to see that nothing is shared. The list tests run on a fixture whose
 * Fill writes each index into the number format, which makes order and survival readable after a
 * resize or a delete. An index outside the list answers with the default style, so the list has to
 * be grown before its items are changed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kelvane/model/styles.h"

namespace kelvane {
namespace {

TEST(Style, StartsWithTheDefaultsWritersRelyOn) {
  const TKStyle style;
  EXPECT_EQ(style.NumberFormat(), "General");
  EXPECT_TRUE(style.Protect());
  EXPECT_FALSE(style.HideFormula());
  EXPECT_EQ(style.BGColor(), clWindow);
  EXPECT_EQ(style.PatternColor(), clWindow);
  EXPECT_EQ(style.CellPattern(), KPNone);
  EXPECT_EQ(style.Font().Size(), 10);
  EXPECT_EQ(style.Font().Color(), 0);
  EXPECT_EQ(style.Font().Name(), "default");
  for (int32_t i = 0; i < TKBorder::kEdgeCount; ++i) {
    const TKBorderStyle* edge = style.Border().Edge(i);
    // The loop reads the edge through this pointer, so a missing edge has to end the test here.
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->LineStyle(), KLNone);
    EXPECT_EQ(edge->Weight(), 0);
    EXPECT_EQ(edge->Color(), 0);
  }
  const TKAlignment& a = style.Alignment();
  EXPECT_EQ(a.Horizontal(), KHAutomatic);
  EXPECT_EQ(a.Vertical(), KVAutomatic);
  EXPECT_EQ(a.Indent(), 0);
  EXPECT_EQ(a.Rotate(), 0);
  EXPECT_FALSE(a.ShrinkToFit() || a.VerticalText() || a.WrapText());
}

TEST(BorderStyle, WeightAboveThreeStoresThree) {
  // Values up to 3 pass through and larger ones are cut to 3, up to the 255 that the type can
  // hold.
  const struct {
    uint8_t set, stored;
  } cases[] = {{0, 0}, {2, 2}, {3, 3}, {4, 3}, {7, 3}, {255, 3}};
  for (const auto& c : cases) {
    TKBorderStyle edge;
    edge.SetWeight(c.set);
    // A uint8_t would be printed as a character, so it is widened to show the number in a failure
    // message.
    EXPECT_EQ(edge.Weight(), c.stored) << int{c.set};
  }
}

TEST(Border, EdgesAreOwnedAndSetByCopy) {
  TKBorder border;
  // Addresses are compared because Edge must hand out the border's own object, not a copy. Index 0
  // is the left edge, 3 the bottom, and 4 and 5 are the diagonals.
  EXPECT_EQ(border.Edge(0), &border.Left());
  EXPECT_EQ(border.Edge(3), &border.Bottom());
  EXPECT_EQ(border.Edge(4), &border.DiagonalLeft());
  EXPECT_EQ(border.Edge(5), &border.DiagonalRight());
  EXPECT_EQ(border.Edge(-1), nullptr);
  EXPECT_EQ(border.Edge(6), nullptr);

  TKBorderStyle edge;
  edge.SetLineStyle(KLDashDot);
  edge.SetWeight(2);
  edge.SetColor(0x123456);
  border.SetDiagonalLeft(&edge);
  EXPECT_NE(&border.DiagonalLeft(), &edge);
  EXPECT_TRUE(border.DiagonalLeft().IsEqual(&edge));
  edge.SetColor(0);  // the copy does not follow its source
  EXPECT_EQ(border.DiagonalLeft().Color(), 0x123456);

  border.SetEdge(6, &edge);  // outside: nothing
  border.SetEdge(-1, nullptr);
  // Null is an error only for an index that exists; the two calls before show that an index
  // outside is ignored whatever the pointer. The left edge is still unset after the refusal.
  EXPECT_THROW(border.SetEdge(0, nullptr), EConvertError);
  EXPECT_EQ(border.Left().LineStyle(), KLNone);
}

// Every member that IsEqual compares, with one change that must make two styles differ.
TEST(Style, IsEqualComparesEveryListedMemberAndNotTheCharSet) {
  // Each row changes a single member of a style that is otherwise fresh, so a failure names the
  // member that the comparison mishandles. The number format differs from the default only in the
  // case of one letter, so that comparison has to be exact. The char set is the one change that
  // must go unnoticed.
  const struct {
    const char* member;
    std::function<void(TKStyle&)> change;
    bool stillEqual;
  } cases[] = {
      {"border edge color", [](TKStyle& s) { s.Border().Top().SetColor(1); }, false},
      {"border edge weight", [](TKStyle& s) { s.Border().DiagonalRight().SetWeight(1); }, false},
      {"border line style", [](TKStyle& s) { s.Border().Right().SetLineStyle(KLDot); }, false},
      {"horizontal", [](TKStyle& s) { s.Alignment().SetHorizontal(KHLeft); }, false},
      {"indent", [](TKStyle& s) { s.Alignment().SetIndent(1); }, false},
      {"rotate", [](TKStyle& s) { s.Alignment().SetRotate(90); }, false},
      {"shrink", [](TKStyle& s) { s.Alignment().SetShrinkToFit(true); }, false},
      {"vertical", [](TKStyle& s) { s.Alignment().SetVertical(KVTop); }, false},
      {"vertical text", [](TKStyle& s) { s.Alignment().SetVerticalText(true); }, false},
      {"wrap", [](TKStyle& s) { s.Alignment().SetWrapText(true); }, false},
      {"background", [](TKStyle& s) { s.SetBGColor(0xFF); }, false},
      {"pattern color", [](TKStyle& s) { s.SetPatternColor(0xFF); }, false},
      {"pattern", [](TKStyle& s) { s.SetCellPattern(KPGray50); }, false},
      {"number format case", [](TKStyle& s) { s.SetNumberFormat("general"); }, false},
      {"protect", [](TKStyle& s) { s.SetProtect(false); }, false},
      {"hide formula", [](TKStyle& s) { s.SetHideFormula(true); }, false},
      {"font color", [](TKStyle& s) { s.Font().SetColor(0xFF); }, false},
      {"font name", [](TKStyle& s) { s.Font().SetName("Arial"); }, false},
      {"font pitch", [](TKStyle& s) { s.Font().SetPitch(fpFixed); }, false},
      {"font size", [](TKStyle& s) { s.Font().SetSize(11); }, false},
      {"font style", [](TKStyle& s) { s.Font().SetStyle(TFontStyles{fsUnderline}); }, false},
      {"font char set", [](TKStyle& s) { s.Font().SetCharSet(204); }, true},
  };
  for (const auto& c : cases) {
    // Both styles are new for each row; otherwise an earlier change would keep them unequal and
    // hide a member that is not compared.
    TKStyle a;
    TKStyle b;
    ASSERT_TRUE(a.IsEqual(&b));
    c.change(b);
    EXPECT_EQ(a.IsEqual(&b), c.stillEqual) << c.member;
    // The comparison is asked from both sides, since it has to give the same answer whichever
    // style is the argument.
    EXPECT_EQ(b.IsEqual(&a), c.stillEqual) << c.member;
  }
}

TEST(Style, IsEqualIsFalseForOtherClassesAndNone) {
  const TKStyle style;
  const TKAlignment alignment;
  const TKBorder border;
  const TKBorderStyle edge;
  // An object of another class is a permitted argument and simply counts as different, as null
  // does.
  EXPECT_FALSE(style.IsEqual(&alignment));
  EXPECT_FALSE(style.IsEqual(nullptr));
  EXPECT_FALSE(alignment.IsEqual(&style));
  EXPECT_FALSE(border.IsEqual(&edge));
  EXPECT_FALSE(edge.IsEqual(&border));
  EXPECT_FALSE(edge.IsEqual(nullptr));
}

TEST(Style, AssignCopiesEveryMemberIntoTheOwnedObjects) {
  // The source leaves the defaults in its border, alignment, font, colors, pattern, format and
  // flags, so a group that Assign left out would make the two styles unequal.
  TKStyle source;
  source.Border().Bottom().SetLineStyle(KLDouble);
  source.Border().Bottom().SetWeight(3);
  source.Alignment().SetHorizontal(KHCenterAcrossSelection);
  source.Alignment().SetWrapText(true);
  source.Font().SetName("Courier");
  source.Font().SetCharSet(204);
  source.Font().SetStyle(TFontStyles{fsBold, fsItalic});
  source.SetBGColor(0x00CCFFCC);
  source.SetPatternColor(0x0000FF);
  source.SetCellPattern(KPThinDiagCross);
  source.SetNumberFormat("0.00%");
  source.SetProtect(false);
  source.SetHideFormula(true);

  TKStyle target;
  // The addresses are taken before Assign to show that references handed out earlier still lead to
  // the live objects afterwards.
  const TKBorder* border = &target.Border();
  const TFont* font = &target.Font();
  target.Assign(&source);
  EXPECT_TRUE(target.IsEqual(&source));
  EXPECT_EQ(target.Font().CharSet(), 204);  // copied, though IsEqual ignores it
  EXPECT_EQ(&target.Border(), border);      // owned objects are never replaced
  EXPECT_EQ(&target.Font(), font);

  // Later changes to the source must not reach the target, neither in its own members nor in the
  // nested border.
  source.SetNumberFormat("0");
  source.Border().Bottom().SetWeight(1);
  EXPECT_EQ(target.NumberFormat(), "0.00%");
  EXPECT_EQ(target.Border().Bottom().Weight(), 3);
}

TEST(Style, SettingFontBorderOrAlignmentCopiesAndNoneIsRefused) {
  TKStyle style;
  TFont font;
  font.SetName("Arial");
  style.SetFont(&font);
  EXPECT_NE(&style.Font(), &font);
  EXPECT_EQ(style.Font().Name(), "Arial");
  TKAlignment alignment;
  alignment.SetRotate(45);
  style.SetAlignment(&alignment);
  EXPECT_EQ(style.Alignment().Rotate(), 45);
  TKBorder border;
  border.Top().SetWeight(2);
  style.SetBorder(&border);
  EXPECT_EQ(style.Border().Top().Weight(), 2);

  // A refused null leaves the earlier value in place, so the font is still Arial after the
  // exception.
  EXPECT_THROW(style.SetFont(nullptr), EConvertError);
  EXPECT_THROW(style.SetBorder(nullptr), EConvertError);
  EXPECT_THROW(style.SetAlignment(nullptr), EConvertError);
  EXPECT_EQ(style.Font().Name(), "Arial");
}

// The framework builds a new fixture for each test, so every list test starts with an empty table.
class StylesTest : public ::testing::Test {
 protected:
  // Marks each list style with its original index in NumberFormat.
  void Fill(int32_t count) {
    // Growing comes first: Items answers an index outside the list with the default style, so
    // marking before the resize would write all the marks into that one object.
    styles.SetCount(count);
    for (int32_t i = 0; i < count; ++i)
      styles.Items(i).SetNumberFormat("#" + std::to_string(i));
  }
  // Comparing the whole vector checks the count, the order and the identity of the styles at once.
  std::vector<std::string> Formats() const {
    std::vector<std::string> formats;
    for (int32_t i = 0; i < styles.Count(); ++i)
      formats.push_back(styles.Items(i).NumberFormat());
    return formats;
  }
  TKStyles styles;
};

TEST_F(StylesTest, IndexesOutsideTheListAnswerWithTheDefaultStyle) {
  Fill(2);
  // With two styles the valid indexes are 0 and 1, so 2 is the first one outside.
  for (int32_t index : {-1, 2, 100})
    EXPECT_EQ(&styles.Items(index), &styles.DefaultStyle());
  EXPECT_NE(&styles.Items(0), &styles.DefaultStyle());
  const TKStyles& view = styles;
  EXPECT_EQ(&view.Items(-1), &view.DefaultStyle());
}

TEST_F(StylesTest, NewStylesCopyTheDefaultStyleAsItIsThen) {
  styles.DefaultStyle().SetBGColor(0x00CCFFCC);
  styles.SetCount(3);
  // The three existing styles took their copy when they were created and keep the old color; the
  // fourth, made after this line, gets the new one.
  styles.DefaultStyle().SetBGColor(0x0000FF);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(styles.Items(i).BGColor(), 0x00CCFFCC) << i;
  styles.SetCount(4);
  EXPECT_EQ(styles.Items(3).BGColor(), 0x0000FF);
}

TEST_F(StylesTest, ShrinkingKeepsTheStylesBelowAndNegativeCountsAreIgnored) {
  Fill(5);
  const TKStyle* first = &styles.Items(0);
  styles.SetCount(2);
  EXPECT_EQ(Formats(), (std::vector<std::string>{"#0", "#1"}));
  EXPECT_EQ(&styles.Items(0), first);
  styles.SetCount(-1);
  EXPECT_EQ(styles.Count(), 2);
}

TEST_F(StylesTest, DeleteMovesLaterStylesDown) {
  Fill(3);
  // The address shows that Delete moves the objects themselves down: what was at index 2 is the
  // same object at index 1.
  const TKStyle* third = &styles.Items(2);
  EXPECT_EQ(styles.Delete(0), 0);
  EXPECT_EQ(Formats(), (std::vector<std::string>{"#1", "#2"}));
  EXPECT_EQ(&styles.Items(1), third);
  // After one delete the valid indexes are 0 and 1, so 2 is now outside. The answer is -1 and the
  // list stays as it is.
  EXPECT_EQ(styles.Delete(2), -1);
  EXPECT_EQ(styles.Delete(-1), -1);
  EXPECT_EQ(styles.Count(), 2);
}

TEST_F(StylesTest, ClearKeepsTheDefaultStyle) {
  Fill(3);
  styles.DefaultStyle().SetNumberFormat("0.0");
  styles.Clear();
  EXPECT_EQ(styles.Count(), 0);
  // The list is empty, so index 0 lies outside it and this reads the default style, which Clear
  // left alone.
  EXPECT_EQ(styles.Items(0).NumberFormat(), "0.0");
}

TEST_F(StylesTest, SetDefaultStyleCopiesAndLeavesTheListAlone) {
  Fill(1);
  TKStyle style;
  style.SetNumberFormat("0.000");
  styles.SetDefaultStyle(&style);
  EXPECT_NE(&styles.DefaultStyle(), &style);
  EXPECT_EQ(styles.DefaultStyle().NumberFormat(), "0.000");
  EXPECT_EQ(styles.Items(0).NumberFormat(), "#0");
  // Null is ignored here without an exception, unlike in the setters for font, border and
  // alignment.
  styles.SetDefaultStyle(nullptr);
  EXPECT_EQ(styles.DefaultStyle().NumberFormat(), "0.000");
}

TEST_F(StylesTest, AssignGrowsOrShrinksToTheSourceTable) {
  TKStyles five;
  five.DefaultStyle().SetNumberFormat("default");
  five.SetCount(5);
  for (int32_t i = 0; i < 5; ++i)
    five.Items(i).Font().SetSize(8 + i);

  // Starting from two styles makes Assign grow the list to five, with sizes 8 to 12 telling the
  // items apart. The second pair below covers shrinking, from four to one.
  Fill(2);
  styles.Assign(&five);
  ASSERT_EQ(styles.Count(), 5);
  EXPECT_TRUE(styles.DefaultStyle().IsEqual(&five.DefaultStyle()));
  for (int32_t i = 0; i < 5; ++i)
    EXPECT_TRUE(styles.Items(i).IsEqual(&five.Items(i))) << i;

  TKStyles one;
  one.SetCount(1);
  TKStyles four;
  four.SetCount(4);
  four.Assign(&one);
  EXPECT_EQ(four.Count(), 1);
}

}  // namespace
}  // namespace kelvane
