// The package writers with drawings: the parts and members they add and how those refer
// to each other, the values a chart stores, streamed sheets against ordinary ones, bad
// drawings refused before any file is touched, and SpreadsheetML without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>

#include "kelvane/kelvane.h"
#include "tests/drawing/drawingworkbook.h"
#include "tests/support/rowsourcecopy.h"
#include "tests/support/testsupport.h"
#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane {
namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using xlsxtest::ReadPackage;
using xlsxtest::TKPackage;

// Every value of attribute in xml.
std::vector<std::string> AttributeValues(const std::string& xml, const std::string& attribute) {
  std::vector<std::string> values;
  const std::regex pattern(" " + attribute + "=\"([^\"]*)\"");
  for (std::sregex_iterator it(xml.begin(), xml.end(), pattern), end; it != end; ++it)
    values.push_back((*it)[1]);
  return values;
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// The part a relationship target of part names: relative to the part's folder.
std::string ResolvedTarget(const std::string& relsName, const std::string& target) {
  const std::string source =
      relsName.substr(0, relsName.find("_rels/")) + relsName.substr(relsName.find("_rels/") + 6);
  std::filesystem::path folder = std::filesystem::path(source).parent_path();
  return (folder / target).lexically_normal().string();
}

class DrawingWriters : public ::testing::Test {
 protected:
  void SetUp() override { drawingtest::BuildDrawingWorkbook(workbook_); }
  TKelvane workbook_;
  TempFolder folder_;
};

TEST_F(DrawingWriters, XLSXPartsReferToEachOther) {
  ASSERT_EQ(SaveXLSXToFile(workbook_, folder_.File("d.xlsx")), 0);
  const TKPackage package = ReadPackage(folder_.File("d.xlsx"));
  const std::set<std::string> names(package.names.begin(), package.names.end());
  for (const char* name :
       {"xl/media/image1.png", "xl/media/image2.jpeg", "xl/media/image3.gif",
        "xl/drawings/drawing1.xml", "xl/drawings/drawing2.xml", "xl/charts/chart1.xml",
        "xl/charts/chart7.xml", "xl/drawings/_rels/drawing2.xml.rels"})
    EXPECT_EQ(names.count(name), 1u) << name;
  EXPECT_EQ(names.count("xl/media/image4.png"), 0u);  // the logo once
  EXPECT_EQ(package.Part("xl/media/image1.png"), ReadFile(drawingtest::ImagePath("logo.png")));
  // Every internal target of every relationship part is a part of the package, and every
  // part but the relationships and content types has its content type.
  const std::string& types = package.Part("[Content_Types].xml");
  for (const std::string& name : package.names) {
    if (name.find(".rels") != std::string::npos) {
      const std::string& rels = package.Part(name);
      const std::vector<std::string> targets = AttributeValues(rels, "Target");
      const std::vector<std::string> modes = AttributeValues(rels, "TargetMode");
      if (!modes.empty()) continue;  // the links of a sheet or a drawing are checked below
      for (const std::string& target : targets)
        EXPECT_EQ(names.count(ResolvedTarget(name, target)), 1u) << name << " -> " << target;
      continue;
    }
    if (name == "[Content_Types].xml") continue;
    const std::string extension = name.substr(name.rfind('.') + 1);
    const bool listed = types.find("PartName=\"/" + name + "\"") != std::string::npos ||
                        types.find("Extension=\"" + extension + "\"") != std::string::npos;
    EXPECT_TRUE(listed) << name;
  }
  const std::string& drawingRels = package.Part("xl/drawings/_rels/drawing2.xml.rels");
  EXPECT_NE(drawingRels.find("Target=\"https://example.org/photo\" TargetMode=\"External\""),
            std::string::npos);
  EXPECT_EQ(Count(drawingRels, "../charts/chart"), 6);
  // Each sheet names its drawing once, with the id its relationships give it.
  const std::string& sheet = package.Part("xl/worksheets/sheet1.xml");
  const std::vector<std::string> ids = AttributeValues(sheet, "r:id");
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_NE(package.Part("xl/worksheets/_rels/sheet1.xml.rels")
                .find("Id=\"" + ids[0] +
                      "\" Type=\"http://schemas.openxmlformats.org/"
                      "officeDocument/2006/relationships/drawing\""),
            std::string::npos);
  for (const std::string& name : package.names)
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      EXPECT_EQ(xlsxtest::WellFormednessError(package.Part(name)), "") << name;
    }
}

TEST_F(DrawingWriters, XLSXChartHoldsReferencesAndCachedValues) {
  ASSERT_EQ(SaveXLSXToFile(workbook_, folder_.File("d.xlsx")), 0);
  const TKPackage package = ReadPackage(folder_.File("d.xlsx"));
  const std::string& chart = package.Part("xl/charts/chart1.xml");
  EXPECT_NE(chart.find("<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"),
            std::string::npos);
  EXPECT_NE(chart.find("<c:f>Report!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt "
                       "idx=\"0\"><c:v>North</c:v>"),
            std::string::npos);
  EXPECT_NE(chart.find("<c:f>Report!$C$2:$C$7</c:f><c:numCache><c:formatCode>General</"
                       "c:formatCode><c:ptCount val=\"6\"/><c:pt idx=\"0\"><c:v>18</c:v>"),
            std::string::npos);
  EXPECT_NE(chart.find("<c:pt idx=\"5\"><c:v>Jun</c:v>"), std::string::npos);
  EXPECT_NE(chart.find("<c:max val=\"30\"/><c:min val=\"0\"/>"), std::string::npos);
  EXPECT_NE(chart.find("<c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>"), std::string::npos);
  EXPECT_NE(chart.find("<a:srgbClr val=\"C03030\"/>"), std::string::npos);
  EXPECT_NE(chart.find("<c:legendPos val=\"b\"/>"), std::string::npos);
  EXPECT_NE(chart.find("<c:showVal val=\"1\"/>"), std::string::npos);
  const std::string& scatter = package.Part("xl/charts/chart7.xml");
  EXPECT_NE(scatter.find("<c:tx><c:v>South given as text</c:v></c:tx>"), std::string::npos);
  EXPECT_NE(scatter.find("<c:xVal><c:numRef><c:f>Report!$B$2:$B$7</c:f>"), std::string::npos);
  EXPECT_EQ(Count(package.Part("xl/charts/chart5.xml"), "<c:ser>"), 1);  // a pie: one series
  // The drawing anchors: the logo from A9 + 4 pt at its natural 60 x 30 pt.
  const std::string& drawing = package.Part("xl/drawings/drawing1.xml");
  EXPECT_NE(drawing.find("<xdr:oneCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>50800</"
                         "xdr:colOff><xdr:row>8</xdr:row><xdr:rowOff>50800</xdr:rowOff></"
                         "xdr:from><xdr:ext cx=\"762000\" cy=\"381000\"/>"),
            std::string::npos)
      << drawing;
  EXPECT_NE(drawing.find("descr=\"The company logo\""), std::string::npos);
  const std::string& other = package.Part("xl/drawings/drawing2.xml");
  EXPECT_EQ(Count(other, "<xdr:twoCellAnchor>"), 7);  // the charts and the logo again
  // The logo again from I13 at 90 x 45 pt: 42 pt into J (48 pt columns), 6.75 pt into row
  // 16 (12.75 pt rows).
  EXPECT_NE(other.find("<xdr:to><xdr:col>9</xdr:col><xdr:colOff>533400</xdr:colOff><xdr:row>15</"
                       "xdr:row><xdr:rowOff>85725</xdr:rowOff></xdr:to>"),
            std::string::npos);
  // The photo at I2 + 2 pt at its own 64 x 48 pt; the GIF at its place and twice its size.
  EXPECT_NE(other.find("<xdr:oneCellAnchor><xdr:from><xdr:col>8</xdr:col><xdr:colOff>25400</"
                       "xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>25400</xdr:rowOff></"
                       "xdr:from><xdr:ext cx=\"812800\" cy=\"609600\"/>"),
            std::string::npos)
      << other;
  EXPECT_EQ(Count(other, "<xdr:absoluteAnchor><xdr:pos "), 1);
  EXPECT_NE(other.find("<xdr:ext cx=\"609600\" cy=\"304800\"/>"), std::string::npos);
  EXPECT_EQ(Count(other, "<a:hlinkClick "), 1);
}

TEST_F(DrawingWriters, ODSMembersAreListedAndFramesStandWhereTheyFollowTheCells) {
  ASSERT_EQ(SaveODSToFile(workbook_, folder_.File("d.ods")), 0);
  const TKPackage package = ReadPackage(folder_.File("d.ods"));
  // The manifest lists exactly the members besides itself and the mimetype.
  const std::string& manifest = package.Part("META-INF/manifest.xml");
  std::set<std::string> listed;
  for (const std::string& path : AttributeValues(manifest, "manifest:full-path"))
    if (path != "/" && !path.ends_with("/")) listed.insert(path);
  std::set<std::string> members(package.names.begin(), package.names.end());
  members.erase("mimetype");
  members.erase("META-INF/manifest.xml");
  EXPECT_EQ(listed, members);
  EXPECT_EQ(Count(manifest,
                  "manifest:media-type=\"application/vnd.oasis.opendocument.chart\" "
                  "manifest:full-path=\"Object "),
            7);
  EXPECT_EQ(package.Part("Pictures/image1.png"), ReadFile(drawingtest::ImagePath("logo.png")));
  EXPECT_EQ(members.count("Pictures/image4.png"), 0u);
  const std::string& content = package.Part("content.xml");
  // The logo in its cell A9 at its own size; the logo again in I13, sized with the cells
  // to J16: 90 x 45 pt, 42 pt into J (48 pt columns), 6.75 pt into row 16 (12.75 pt rows).
  EXPECT_NE(content.find("><draw:frame draw:z-index=\"0\" draw:name=\"Logo\" "
                         "draw:style-name=\"gr1\" svg:width=\"2.1167cm\" "
                         "svg:height=\"1.0583cm\" svg:x=\"0.1411cm\" svg:y=\"0.1411cm\">"),
            std::string::npos);
  EXPECT_NE(content.find("<draw:frame table:end-cell-address=\"&apos;All charts&apos;.J16\" "
                         "table:end-x=\"1.4817cm\" table:end-y=\"0.2381cm\""),
            std::string::npos);
  // The GIF fixed on the sheet: in table:shapes, at its place from the table's corner.
  const std::size_t shapes = content.find("<table:shapes>");
  ASSERT_NE(shapes, std::string::npos);
  EXPECT_NE(content.find("draw:name=\"Picture 2\"", shapes), std::string::npos);
  // The linked photo moves with its cell at its own size: no end cell.
  EXPECT_NE(content.find("<draw:a xlink:type=\"simple\" xlink:href=\"https://example.org/"
                         "photo\"><draw:frame draw:z-index"),
            std::string::npos);
  // A chart frame names its object and the ranges it shows.
  EXPECT_NE(content.find("draw:notify-on-update-of-ranges=\"Report.B1 Report.A2:Report.A7 "
                         "Report.B2:Report.B7 Report.C1 Report.A2:Report.A7 "
                         "Report.C2:Report.C7\" xlink:href=\"./Object 1\""),
            std::string::npos);
  const std::string& object = package.Part("Object 1/content.xml");
  EXPECT_NE(object.find("chart:class=\"chart:bar\""), std::string::npos);
  EXPECT_NE(object.find("chart:label-cell-address=\"Report.C1\""), std::string::npos);
  EXPECT_NE(object.find("<table:table-cell office:value-type=\"float\" office:value=\"28\">"),
            std::string::npos);
  EXPECT_NE(object.find("chart:minimum=\"0\" chart:maximum=\"30\""), std::string::npos);
  EXPECT_NE(package.Part("Object 7/content.xml").find("<chart:domain"), std::string::npos);
}

// A workbook whose sheets stream their rows gives the same .xlsx, and the same chart
// objects in ODS, as the same workbook held in memory.
TEST_F(DrawingWriters, StreamedSheetsGiveTheSameCharts) {
  TKelvane streamed;
  testsupport::StreamedCopy(workbook_, streamed, true);
  ASSERT_TRUE(streamed.Sheets().Sheet(0)->StreamsRows());
  // Member by member: the entries' times may fall in different seconds.
  ASSERT_EQ(SaveXLSXToFile(workbook_, folder_.File("o.xlsx")), 0);
  ASSERT_EQ(SaveXLSXToFile(streamed, folder_.File("s.xlsx")), 0);
  const TKPackage ordinary = ReadPackage(folder_.File("o.xlsx"));
  const TKPackage fromSource = ReadPackage(folder_.File("s.xlsx"));
  ASSERT_EQ(ordinary.names, fromSource.names);
  for (const std::string& name : ordinary.names)
    EXPECT_EQ(ordinary.Part(name), fromSource.Part(name)) << name;

  ASSERT_EQ(SaveODSToFile(workbook_, folder_.File("o.ods")), 0);
  ASSERT_EQ(SaveODSToFile(streamed, folder_.File("s.ods")), 0);
  const TKPackage a = ReadPackage(folder_.File("o.ods"));
  const TKPackage b = ReadPackage(folder_.File("s.ods"));
  EXPECT_EQ(a.names, b.names);
  for (const std::string& name : a.names)
    if (name.starts_with("Object") || name.starts_with("Pictures")) {
      EXPECT_EQ(a.Part(name), b.Part(name)) << name;
    }
}

// With a password every member is encrypted, the drawings' too: the manifest says how for
// each entry but itself and the mimetype, and no picture's bytes stand in the clear.
TEST_F(DrawingWriters, EncryptedODSEncryptsTheDrawingsMembersToo) {
  TKSaveOptions options;
  options.Password = "secret";
  options.SpinCount = 1000;
  ASSERT_EQ(SaveODSToFile(workbook_, folder_.File("e.ods"), options), 0);
  const TKPackage package = ReadPackage(folder_.File("e.ods"));
  const std::string& manifest = package.Part("META-INF/manifest.xml");
  int members = 0;
  for (const std::string& name : package.names) {
    if (name == "mimetype" || name == "META-INF/manifest.xml") continue;
    ++members;
    const std::size_t entry = manifest.find("manifest:full-path=\"" + name + "\"");
    ASSERT_NE(entry, std::string::npos) << name;
    const std::size_t next = manifest.find("<manifest:file-entry", entry);
    EXPECT_NE(manifest.substr(entry, next - entry).find("<manifest:encryption-data"),
              std::string::npos)
        << name;
  }
  EXPECT_EQ(members, 4 + 3 + 2 * 7);
  EXPECT_EQ(ReadFile(folder_.File("e.ods")).find(ReadFile(drawingtest::ImagePath("logo.png"))),
            std::string::npos);
}

// Bad drawings raise before any file is touched: an existing file keeps its bytes, and a
// folder save leaves the folder as it was.
TEST_F(DrawingWriters, BadDrawingsRaiseBeforeAnyFileIsTouched) {
  const std::function<void(TKelvane&)> spoils[] = {
      [](TKelvane& w) { w.Sheets().Sheet(0)->Drawings().AddImage(); },
      [](TKelvane& w) {
        w.Sheets().Sheet(0)->Drawings().Chart(0)->Series(0)->SetValues(6, 0, 6, 9);
      },
      [](TKelvane& w) { w.Sheets().Sheet(1)->Drawings().AddChart(); },
  };
  for (const auto& spoil : spoils) {
    TKelvane workbook;
    drawingtest::BuildDrawingWorkbook(workbook);
    spoil(workbook);
    for (const char* name : {"old.xlsx", "old.ods"}) {
      testsupport::WriteFile(folder_.File(name), "old bytes");
      const auto save = [&] {
        return std::string(name).ends_with(".xlsx") ? SaveXLSXToFile(workbook, folder_.File(name))
                                                    : SaveODSToFile(workbook, folder_.File(name));
      };
      EXPECT_THROW((void)save(), EKelvaneError) << name;
      EXPECT_EQ(ReadFile(folder_.File(name)), "old bytes") << name;
    }
    const std::string unpacked = folder_.File("unpacked");
    std::filesystem::create_directory(unpacked);
    EXPECT_THROW((void)SaveODSToFolder(workbook, unpacked), EKelvaneError);
    EXPECT_TRUE(std::filesystem::is_empty(unpacked));
  }
}

TEST_F(DrawingWriters, SpreadsheetMLLeavesThemOut) {
  TKelvane bare;
  drawingtest::BuildDrawingWorkbook(bare);
  for (int32_t s = 0; s < bare.Sheets().Count(); ++s)
    bare.Sheets().Sheet(s)->Drawings().Clear();
  bare.DocumentProperties().SetCreated(workbook_.DocumentProperties().Created());
  TMemoryStream with, without;
  ASSERT_EQ(SaveSpreadsheetMLToStream(workbook_, &with), 0);
  ASSERT_EQ(SaveSpreadsheetMLToStream(bare, &without), 0);
  EXPECT_EQ(with.Bytes(), without.Bytes());
}

}  // namespace
}  // namespace kelvane
