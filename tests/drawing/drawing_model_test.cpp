// Images and charts in the model: what the image headers say, how images are sized, and
// how drawings are copied with their sheet.
#include <gtest/gtest.h>

#include <string>

#include "kelvane/model/kelvane.h"
#include "kelvane/toolkit/errors.h"
#include "tests/drawing/drawingworkbook.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using drawingtest::ImagePath;
using testsupport::ReadFile;

// Tests pictures and charts as they stand in memory, before any save. ReadImageInfo turns the
// bytes of a picture into format, pixel size and resolution, TKImage derives its size in points
// from such figures, and the chart setters drop values they cannot hold. The header tests run
// tables of cases, so a new kind of header needs just one more row. The last test copies a sheet
// and checks that its drawings come along yet change independently of the original.
struct HeaderCase {
  const char* name;
  TKImageFormat format;
  int32_t width;
  int32_t height;
  double dpiX;
  double dpiY;
};

TEST(ImageHeader, ReadsKindSizeAndResolutionOfEachFixture) {
  // The SVG row shows rounding to the nearest pixel: 3 / 2.54 * 96 is 113.4 and gives 113, while
  // 1.5 / 2.54 * 96 is 56.7 and gives 57.
  const HeaderCase cases[] = {
      {"logo.png", KIPNG, 120, 60, 144, 144},
      {"photo.jpg", KIJPEG, 64, 48, 72, 72},
      {"mark.gif", KIGIF, 32, 16, 96, 96},
      // 3 cm x 1.5 cm in CSS pixels (96 per inch)
      {"shape.svg", KISVG, 113, 57, 96, 96},
  };
  for (const HeaderCase& c : cases) {
    TKImageInfo info;
    ASSERT_TRUE(ReadImageInfo(ReadFile(ImagePath(c.name)), info)) << c.name;
    EXPECT_EQ(info.Format, c.format) << c.name;
    EXPECT_EQ(info.Width, c.width) << c.name;
    EXPECT_EQ(info.Height, c.height) << c.name;
    // A PNG stores whole pixels per metre, so 144 dpi can only be approximated: 5669 * 0.0254 is
    // 143.993, within the 0.01 allowed.
    EXPECT_NEAR(info.DpiX, c.dpiX, 0.01) << c.name;
    EXPECT_NEAR(info.DpiY, c.dpiY, 0.01) << c.name;
  }
}

// Units convert at 96 pixels an inch, so 72pt and 1in both give 96. A width alone takes its height
// from the viewBox ratio, 60 * 150 / 300 = 30, and percentages count as no size, which leaves the
// viewBox to decide.
TEST(ImageHeader, SVGSizesFromUnitsOrViewBox) {
  const struct {
    const char* text;
    int32_t width;
    int32_t height;
  } cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'/>", 200, 100},
      {"<svg width=\"72pt\" height=\"1in\"></svg>", 96, 96},
      {"<?xml version='1.0'?>\n<svg viewBox='0 0 300 150'/>", 300, 150},
      {"<svg width='60' viewBox='0,0,300,150'/>", 60, 30},
      {"<svg width='100%' height='100%' viewBox='0 0 40 20'/>", 40, 20},
  };
  for (const auto& c : cases) {
    TKImageInfo info;
    ASSERT_TRUE(ReadImageInfo(c.text, info)) << c.text;
    EXPECT_EQ(info.Format, KISVG);
    EXPECT_EQ(info.Width, c.width) << c.text;
    EXPECT_EQ(info.Height, c.height) << c.text;
  }
}

TEST(ImageHeader, RefusesWhatIsNoImageOrHasNoSize) {
  const std::string png = ReadFile(ImagePath("logo.png"));
  const std::string jpeg = ReadFile(ImagePath("photo.jpg"));
  std::string zeroWidth = png;
  // The width in a PNG is the four bytes from offset 16, after the 8-byte signature and the length
  // and type of the IHDR chunk.
  zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = '\0';
  // The GIF ends after the first of the two bytes of its width. In the last case the svg element
  // has a size but is not the root.
  const std::string cases[] = {
      "",
      "plain text",
      png.substr(0, 20),   // cut inside IHDR
      jpeg.substr(0, 30),  // cut before the frame header
      zeroWidth,
      "GIF89a\x01",
      "<svg/>",  // no size at all
      "<html><svg width='10' height='10'/></html>",
  };
  for (const std::string& bytes : cases) {
    TKImageInfo info;
    // A marker value that shows whether a failed read has touched the caller's info.
    info.Width = 7;
    EXPECT_FALSE(ReadImageInfo(bytes, info)) << bytes.size();
    EXPECT_EQ(info.Width, 7);  // unchanged
  }
}

TEST(Image, LoadRaisesForMissingOrUnknownFilesAndKeepsThePicture) {
  TKImage image;
  image.LoadFromFile(ImagePath("logo.png"));
  EXPECT_THROW(image.LoadFromFile(ImagePath("no-such-file.png")), EKelvaneError);
  // This file exists, so the error must come from its content and not from opening it.
  EXPECT_THROW(image.LoadFromFile(ImagePath("../featureworkbook.h")), EKelvaneError);
  EXPECT_THROW(image.LoadFromBytes("not an image"), EKelvaneError);
  EXPECT_EQ(image.Info().Format, KIPNG);
  EXPECT_EQ(image.Bytes(), ReadFile(ImagePath("logo.png")));
}

TEST(Image, SizeFromResolutionScaleOrTarget) {
  TKImage image;
  EXPECT_FALSE(image.Loaded());
  image.LoadFromFile(ImagePath("logo.png"));  // 120 x 60 px at 144 dpi
  // 120 px * 72 / 144 dpi = 60 points, and likewise 60 px give 30.
  EXPECT_DOUBLE_EQ(image.Width(), 60);
  EXPECT_DOUBLE_EQ(image.Height(), 30);
  // The factors apply to the natural size: 60 * 1.5 = 90 and 30 * 2 = 60.
  image.SetScale(1.5, 2);
  EXPECT_DOUBLE_EQ(image.Width(), 90);
  EXPECT_DOUBLE_EQ(image.Height(), 60);
  image.SetScale(0, -1);  // ignored
  EXPECT_DOUBLE_EQ(image.Width(), 90);
  image.SetSize(200, 50);
  EXPECT_DOUBLE_EQ(image.Width(), 200);
  EXPECT_DOUBLE_EQ(image.Height(), 50);
  image.SetSize(-1, 10);  // ignored
  EXPECT_DOUBLE_EQ(image.Width(), 200);
  image.SetScale(1, 1);  // a scale drops the size set before
  EXPECT_DOUBLE_EQ(image.Width(), 60);
}

TEST(DrawingObject, SettersIgnoreWhatTheyCannotHold) {
  TKChart chart;
  chart.SetAnchor(2, 3, 1.5, 2.5);
  chart.SetAnchor(-1, 0);
  // A negative offset rejects the whole call, so the valid column and row 0 are not taken over
  // either.
  chart.SetAnchor(0, 0, -3, 0);
  EXPECT_EQ(chart.Column(), 2);
  EXPECT_EQ(chart.Row(), 3);
  EXPECT_DOUBLE_EQ(chart.OffsetY(), 2.5);
  chart.SetAnchorMode(static_cast<TKAnchorMode>(9));
  chart.SetType(static_cast<TKChartType>(40));
  chart.SetLegendPosition(static_cast<TKLegendPosition>(40));
  EXPECT_EQ(chart.AnchorMode(), KAMoveAndSize);
  EXPECT_EQ(chart.Type(), KCColumn);
  EXPECT_EQ(chart.LegendPosition(), KERight);
  // One bad measure is enough to ignore the call, and the chart keeps its default width of 360.
  chart.SetSize(0, 10);
  EXPECT_DOUBLE_EQ(chart.Width(), 360);
  EXPECT_EQ(chart.Series(0), nullptr);
  TKChartSeries& series = chart.AddSeries();
  series.SetNameCell(1, 0);
  EXPECT_TRUE(series.NameCell().IsSet());
  // Unlike the setters above, a negative column here is not ignored: it unsets the name cell.
  series.SetNameCell(-1, 0);
  EXPECT_FALSE(series.NameCell().IsSet());
}

TEST(Drawings, CopiedWithTheSheetSharingTheImageBytes) {
  TKelvane workbook;
  drawingtest::BuildDrawingWorkbook(workbook);
  const TKSheet& report = *workbook.Sheets().Sheet(0);
  TKSheet copy(&workbook);
  copy.Assign(&report);
  ASSERT_EQ(copy.Drawings().ImageCount(), 1);
  ASSERT_EQ(copy.Drawings().ChartCount(), 1);
  EXPECT_EQ(copy.Drawings().Image(0)->SharedBytes(), report.Drawings().Image(0)->SharedBytes());
  const TKChart& chart = *copy.Drawings().Chart(0);
  EXPECT_EQ(chart.Title(), "Sales by month");
  ASSERT_EQ(chart.SeriesCount(), 2);
  // Column 2, rows 1 to 6 counted from 0, which is C2:C7.
  EXPECT_EQ(chart.Series(1)->Values().Cells, (TRect{2, 1, 2, 6}));
  // The copy is its own: changing it leaves the original.
  copy.Drawings().Chart(0)->SetTitle("Changed");
  copy.Drawings().Clear();
  copy.Clear();
  EXPECT_EQ(report.Drawings().Chart(0)->Title(), "Sales by month");
  EXPECT_EQ(report.Drawings().ImageCount(), 1);
  EXPECT_EQ(copy.Drawings().Image(0), nullptr);
}

}  // namespace
}  // namespace kelvane
