/*
 * Pins down how fonts, font style sets and colors behave: the defaults of a new font, the link
 * between size and height, copying through Assign and its refusals, the bit layout of a style set,
 * and the reduction of a color to plain RGB. Each test builds its own objects, so their order does
 * not matter.
 */
#include "kelvane/toolkit/graphics.h"

#include <gtest/gtest.h>

#include "kelvane/toolkit/persistent.h"

namespace kelvane {
namespace {

TEST(FontTest, NewFontHasTheToolkitDefaults) {
  TFont font;
  EXPECT_EQ(font.Name(), "default");
  EXPECT_EQ(font.Color(), clDefault);
  EXPECT_EQ(font.CharSet(), 1);
  EXPECT_EQ(font.Pitch(), fpDefault);
  EXPECT_TRUE(font.Style() == TFontStyles{});
  EXPECT_EQ(font.ClassName(), "TFont");
}

// The formula is left open: height must be nonzero, change with the size, and lead back to the
// same size when set.
TEST(FontTest, HeightFollowsSize) {
  TFont font;
  font.SetSize(10);
  const int32_t height = font.Height();
  EXPECT_NE(height, 0);
  font.SetSize(20);
  EXPECT_NE(font.Height(), height);
  // Setting the height recorded at size 10 must replace the size 20 set since, because both
  // describe one measure.
  font.SetHeight(height);
  EXPECT_EQ(font.Size(), 10);
}

TEST(FontTest, AssignCopiesEveryProperty) {
  TFont source;
  source.SetName("Arial");
  source.SetSize(14);
  source.SetColor(0x00123456);
  source.SetStyle(TFontStyles{fsBold, fsUnderline});
  source.SetCharSet(204);
  source.SetPitch(fpFixed);
  TFont target;
  target.Assign(&source);
  EXPECT_EQ(target.Name(), "Arial");
  EXPECT_EQ(target.Size(), 14);
  EXPECT_EQ(target.Height(), source.Height());
  EXPECT_EQ(target.Color(), 0x00123456);
  EXPECT_TRUE(target.Style() == (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(target.CharSet(), 204);
  EXPECT_EQ(target.Pitch(), fpFixed);
}

TEST(FontTest, AssignFromAnotherClassFailsAndKeepsTheFont) {
  class Other : public TPersistent {
   public:
    std::string ClassName() const override { return "TOther"; }
  };
  TFont font;
  font.SetName("Kept");
  Other other;
  try {
    font.Assign(&other);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "Cannot assign a TOther to a TFont.");
  }
  // Both refusals must come before the font is changed, which the name check below confirms.
  EXPECT_THROW(font.Assign(nullptr), EConvertError);
  EXPECT_EQ(font.Name(), "Kept");
}

TEST(FontStylesTest, BitsFollowDeclarationOrder) {
  TFontStyles styles;
  EXPECT_TRUE(styles.Empty());
  styles.Include(fsStrikeOut);
  styles.Include(fsItalic);
  // Italic and strike-out hold the two middle bits, so the result is 0b0110 although strike-out
  // was included first.
  EXPECT_EQ(styles.Bits(), 0b0110);
  EXPECT_TRUE(styles.Contains(fsItalic));
  EXPECT_FALSE(styles.Contains(fsBold));
  styles.Exclude(fsItalic);
  styles.Exclude(fsBold);  // absent: no change
  EXPECT_TRUE(styles == TFontStyles{fsStrikeOut});
  EXPECT_EQ((TFontStyles{fsBold, fsItalic, fsStrikeOut, fsUnderline}).Bits(), 0b1111);
}

TEST(ResolveColorTest, PlainAndSystemColors) {
  struct Case {
    TGraphicsColor color;
    int32_t rgb;
  };
  // A set top bit, as in 0x80000008, marks a system color. 0x7F112233 lacks it and merely loses
  // its top byte, giving 0x112233. The default color must come out black and the absent one white.
  const Case cases[] = {
      {clBlack, 0},
      {0x00336699, 0x00336699},
      {clWindow, 0x00FFFFFF},
      {clDefault, 0},
      {clNone, 0x00FFFFFF},
      {static_cast<TGraphicsColor>(0x80000008u), 0},  // window text
      {static_cast<TGraphicsColor>(0x7F112233), 0x00112233},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveColor(c.color), c.rgb) << std::hex << c.color;
  // Every system color resolves to a plain 24-bit value.
  for (uint32_t index = 0; index < 256; ++index) {
    // All 256 low-byte values are tried, not just those in the table; the mask leaves only the top
    // byte, which must be zero.
    const int32_t rgb = ResolveColor(static_cast<TGraphicsColor>(0x80000000u | index));
    EXPECT_EQ(rgb & ~0x00FFFFFF, 0) << index;
  }
}

}  // namespace
}  // namespace kelvane
