// What real readers make of the drawing workbook: openpyxl sees its pictures and charts,
// the ODS members (chart objects included) are valid ODF 1.2, Gnumeric keeps the charts,
// and LibreOffice shows the logo and the chart where they are anchored, alike from .ods
// and from .xlsx.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "kelvane/kelvane.h"
#include "tests/drawing/drawingworkbook.h"
#include "tests/support/readers.h"
#include "tests/support/testsupport.h"
#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane {
namespace {

using testsupport::ReadFile;
using testsupport::ShellQuoted;
using testsupport::TempFolder;
using testsupport::ValueOf;

bool RunShell(const std::string& command, const std::string& log) {
  const int status = std::system((command + " >" + ShellQuoted(log) + " 2>&1").c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One rendered page, as pdftoppm writes it in its own PPM form (P6, 8 bits a sample).
struct TKPage {
  int width = 0;
  int height = 0;
  std::string pixels;  // RGB, row by row
  const unsigned char* At(int x, int y) const {
    return reinterpret_cast<const unsigned char*>(pixels.data()) +
           3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x));
  }
};

TKPage ReadPPM(const std::string& path) {
  const std::string bytes = ReadFile(path);
  TKPage page;
  std::size_t at = 0;
  std::vector<int> fields;
  if (bytes.compare(0, 2, "P6") != 0) return page;
  at = 2;
  while (fields.size() < 3 && at < bytes.size()) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
      ++at;
    std::size_t end = at;
    while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end])))
      ++end;
    fields.push_back(std::atoi(bytes.substr(at, end - at).c_str()));
    at = end;
  }
  ++at;  // the one blank after the maximum value
  page.width = fields[0];
  page.height = fields[1];
  page.pixels = bytes.substr(at);
  if (page.pixels.size() != static_cast<std::size_t>(page.width) * page.height * 3) page = {};
  return page;
}

// The box of the pixels within tolerance of a colour: left, top, right, bottom; left is
// -1 when there is none.
struct TKBox {
  int left = -1, top = -1, right = -1, bottom = -1;
  int count = 0;
};

TKBox BoxOf(const TKPage& page, const int (&rgb)[3], int tolerance) {
  TKBox box;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const unsigned char* p = page.At(x, y);
      if (std::abs(p[0] - rgb[0]) > tolerance || std::abs(p[1] - rgb[1]) > tolerance ||
          std::abs(p[2] - rgb[2]) > tolerance)
        continue;
      if (box.left < 0) box = {x, y, x, y, 0};
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.count;
    }
  return box;
}

std::string BoxText(const TKBox& box) {
  return std::to_string(box.left) + "," + std::to_string(box.top) + " - " +
         std::to_string(box.right) + "," + std::to_string(box.bottom) + " (" +
         std::to_string(box.count) + " px)";
}

class DrawingReaders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>();
    TKelvane workbook;
    drawingtest::BuildDrawingWorkbook(workbook);
    ASSERT_EQ(SaveXLSXToFile(workbook, folder_->File("drawings.xlsx")), 0);
    ASSERT_EQ(SaveODSToFile(workbook, folder_->File("drawings.ods")), 0);
    // The renders need files of different names: each becomes name.pdf.
    ASSERT_EQ(SaveXLSXToFile(workbook, folder_->File("render-xlsx.xlsx")), 0);
    ASSERT_EQ(SaveODSToFile(workbook, folder_->File("render-ods.ods")), 0);
  }
  static void TearDownTestSuite() { folder_.reset(); }
  static std::string File(const std::string& name) { return folder_->File(name); }

  static std::unique_ptr<TempFolder> folder_;
};
std::unique_ptr<TempFolder> DrawingReaders::folder_;

TEST_F(DrawingReaders, OpenpyxlSeesThePicturesAndCharts) {
  const auto items =
      testsupport::ReadBack(testsupport::Reader::OpenpyxlDrawings, File("drawings.xlsx"));
  EXPECT_EQ(ValueOf(items, "!warning"), "<missing>");
  const struct {
    const char* key;
    const char* value;
  } expected[] = {
      {"Report!image.1", "png,OneCellAnchor,0,8,120x60"},
      {"Report!chart.1", "barChart,clustered,2"},
      {"Report!chart.1.anchor", "OneCellAnchor,0,11"},
      {"Report!chart.1.title", "Sales by month"},
      {"Report!chart.1.series.1", "Report!$B$2:$B$7"},
      {"Report!chart.1.series.1.cat", "Report!$A$2:$A$7"},
      {"Report!chart.1.series.2.name", "Report!$C$1"},
      // openpyxl lists fixed pictures first, then those moved with a cell, then the others;
      // the fixed one at I9 from the sheet's corner (8 x 48 pt, 8 x 12.75 pt) in EMU.
      {"All charts!image.1", "gif,AbsoluteAnchor,4876800,1295400,32x16"},
      {"All charts!image.2", "jpeg,OneCellAnchor,8,1,64x48"},
      {"All charts!image.3", "png,TwoCellAnchor,8,12,120x60"},
      {"All charts!chart.1", "lineChart,standard,2"},
      {"All charts!chart.2", "barChart,stacked,2"},
      {"All charts!chart.3", "areaChart,percentStacked,2"},
      {"All charts!chart.4", "pieChart,None,1"},
      {"All charts!chart.5", "doughnutChart,None,2"},
      {"All charts!chart.6", "scatterChart,None,2"},
      {"All charts!chart.6.series.2.cat", "Report!$B$2:$B$7"},
      {"All charts!chart.6.series.2.name", "South given as text"},
  };
  for (const auto& e : expected)
    EXPECT_EQ(ValueOf(items, e.key), e.value) << e.key;
}

TEST_F(DrawingReaders, ODSMembersAreValidODF12ChartObjectsIncluded) {
  const std::string unpacked = File("unpacked");
  ASSERT_TRUE(RunShell("mkdir -p " + ShellQuoted(unpacked) + " && cd " + ShellQuoted(unpacked) +
                           " && unzip -q " + ShellQuoted(File("drawings.ods")),
                       File("unzip.log")))
      << ReadFile(File("unzip.log"));
  const std::string schemas = std::string(KELVANE_SOURCE_DIR) + "/tests/ods/schemas/";
  std::string members;
  for (const char* member : {"content.xml", "styles.xml"})
    members += " " + ShellQuoted(unpacked + "/" + member);
  for (int object = 1; object <= 7; ++object)
    for (const char* member : {"content.xml", "styles.xml"})
      members += " " + ShellQuoted(unpacked + "/Object " + std::to_string(object) + "/" + member);
  const std::string log = File("jing.log");
  EXPECT_TRUE(RunShell(
      "jing -i " + ShellQuoted(schemas + "OpenDocument-v1.2-os-schema.rng") + members, log))
      << ReadFile(log);
  EXPECT_TRUE(RunShell("jing -i " +
                           ShellQuoted(schemas + "OpenDocument-v1.2-os-manifest-schema.rng") + " " +
                           ShellQuoted(unpacked + "/META-INF/manifest.xml"),
                       log))
      << ReadFile(log);
}

// Gnumeric reads both packages and keeps every chart, with its series.
TEST_F(DrawingReaders, GnumericKeepsTheCharts) {
  for (const char* name : {"drawings.ods", "drawings.xlsx"}) {
    const std::string target = File(std::string(name) + ".gnumeric");
    const std::string log = File("ssconvert.log");
    ASSERT_TRUE(RunShell("HOME=" + ShellQuoted(folder_->Path()) +
                             " timeout 300 ssconvert -T Gnumeric_XmlIO:sax:0 " +
                             ShellQuoted(File(name)) + " " + ShellQuoted(target),
                         log))
        << ReadFile(log);
    const std::string xml = ReadFile(target);
    const auto count = [&](const std::string& what) {
      int n = 0;
      for (std::size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1))
        ++n;
      return n;
    };
    EXPECT_EQ(count("<gnm:SheetObjectGraph"), 7) << name;
    // Two series in each chart but the pie's, on the cells the model names.
    EXPECT_EQ(count("<GogObject role=\"Series\""), 13) << name;
    const std::regex south("GnmGODataVector\">Report!\\$?C\\$?2:\\$?C\\$?7<");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(xml.begin(), xml.end(), south), std::sregex_iterator()),
        6)
        << name;
    // Gnumeric drops a picture with a link from ODS (it knows no draw:a in a cell).
    EXPECT_GE(count("<gnm:SheetObjectImage"), 3) << name;
  }
}

// LibreOffice renders the first page of both packages: the logo lies below the table, the
// chart's first series below the logo, and both formats put them in the same places.
TEST_F(DrawingReaders, LibreOfficeShowsThemWhereAnchoredAlikeInBothFormats) {
  const std::string out = File("pdf");
  const std::string log = File("soffice.log");
  ASSERT_TRUE(RunShell("'" KELVANE_RUN_OFFICE "' 300 -env:UserInstallation=file://" +
                           File("profile") + " --headless --convert-to pdf --outdir " +
                           ShellQuoted(out) + " " + ShellQuoted(File("render-ods.ods")) + " " +
                           ShellQuoted(File("render-xlsx.xlsx")),
                       log))
      << ReadFile(log);
  TKPage pages[2];
  const char* const formats[] = {"ods", "xlsx"};
  for (int i = 0; i < 2; ++i) {
    const std::string prefix = out + "/page-" + formats[i];
    ASSERT_TRUE(RunShell("pdftoppm -r 50 -f 1 -l 1 -singlefile " +
                             ShellQuoted(out + "/render-" + formats[i] + ".pdf") + " " +
                             ShellQuoted(prefix),
                         log))
        << ReadFile(log);
    pages[i] = ReadPPM(prefix + ".ppm");
    ASSERT_GT(pages[i].width, 0) << formats[i];
  }
  // At 50 dpi a point is 50/72 pixel: the logo is 60 x 30 pt, about 42 x 21 px.
  constexpr double kPixelsPerPoint = 50.0 / 72;
  TKBox logos[2], bars[2];
  for (int i = 0; i < 2; ++i) {
    logos[i] = BoxOf(pages[i], drawingtest::kLogoBlue, 24);
    bars[i] = BoxOf(pages[i], drawingtest::kNorthColor, 24);
    SCOPED_TRACE(formats[i]);
    ASSERT_GE(logos[i].left, 0);
    ASSERT_GE(bars[i].left, 0);
    EXPECT_NEAR(logos[i].right - logos[i].left + 1, 60 * kPixelsPerPoint, 3) << BoxText(logos[i]);
    EXPECT_NEAR(logos[i].bottom - logos[i].top + 1, 30 * kPixelsPerPoint, 3) << BoxText(logos[i]);
    // The chart at A12 lies below the logo at A9, its bars inside its 300 x 180 pt.
    EXPECT_GT(bars[i].top, logos[i].bottom) << BoxText(bars[i]);
    EXPECT_LT(bars[i].bottom - logos[i].top, (3 * 12.75 + 180) * kPixelsPerPoint);
    EXPECT_LT(bars[i].right - logos[i].left, 300 * kPixelsPerPoint);
  }
  // The same places in both, within a few pixels (the formats size columns a little apart).
  EXPECT_NEAR(logos[0].left, logos[1].left, 4) << BoxText(logos[0]) << " / " << BoxText(logos[1]);
  EXPECT_NEAR(logos[0].top, logos[1].top, 4) << BoxText(logos[0]) << " / " << BoxText(logos[1]);
  EXPECT_NEAR(bars[0].top, bars[1].top, 6) << BoxText(bars[0]) << " / " << BoxText(bars[1]);
  EXPECT_NEAR(bars[0].left, bars[1].left, 6) << BoxText(bars[0]) << " / " << BoxText(bars[1]);
  // And the pages look alike: few pixels differ by more than a faint shade.
  ASSERT_EQ(pages[0].width, pages[1].width);
  ASSERT_EQ(pages[0].height, pages[1].height);
  int differing = 0;
  for (int y = 0; y < pages[0].height; ++y)
    for (int x = 0; x < pages[0].width; ++x) {
      const unsigned char* a = pages[0].At(x, y);
      const unsigned char* b = pages[1].At(x, y);
      if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 96) ++differing;
    }
  EXPECT_LT(differing, pages[0].width * pages[0].height / 25) << differing << " pixels differ";
}

}  // namespace
}  // namespace kelvane
