// The package plan: ids counted per source in the order relationships are added, targets
// relative to the source's folder, relationship part names, and one entry per name.
#include "kelvane/save/detail/packageplan.h"

#include <gtest/gtest.h>

#include "kelvane/toolkit/errors.h"

namespace kelvane::detail {
namespace {

TEST(PackagePlan, IdsCountPerSourceAndTargetsAreRelativeToTheSourcesFolder) {
  TKPackagePlan plan;
  // The numbers AddPart returns are the handles that the later calls take as source and target.
  const int32_t book = plan.AddPart("xl/workbook.xml", "main");
  const int32_t sheet = plan.AddPart("xl/worksheets/sheet1.xml", "sheet");
  const int32_t notes = plan.AddPart("xl/comments1.xml", "notes");
  const int32_t image =
      plan.AddPart("xl/media/image1.png", "image/png", TKPackagePlan::TKTyping::kByExtension);
  // The package itself is a source with its own counter, so the workbook's first relationship
  // below is rId1 again.
  EXPECT_EQ(plan.Relate(TKPackagePlan::kPackage, book, "doc"), "rId1");
  EXPECT_EQ(plan.Relate(book, sheet, "ws"), "rId1");
  // An external link takes its id from the same counter as links to parts, which is why the notes
  // that follow get rId2.
  EXPECT_EQ(plan.RelateExternal(sheet, "https://example.org/?a=1", "link"), "rId1");
  EXPECT_EQ(plan.Relate(sheet, notes, "c"), "rId2");
  EXPECT_EQ(plan.Relate(sheet, image, "img"), "rId3");
  // The notes part is already a target of the sheet, but the id comes from the source's counter:
  // this is the package's second relationship.
  EXPECT_EQ(plan.Relate(TKPackagePlan::kPackage, notes, "odd"), "rId2");

  const auto& fromSheet = plan.Relationships(sheet);
  // Stops the test here on a wrong size, as the lines below index the list.
  ASSERT_EQ(fromSheet.size(), 3u);
  EXPECT_EQ(fromSheet[0].target, "https://example.org/?a=1");
  EXPECT_TRUE(fromSheet[0].external);
  // The source's folder is xl/worksheets and the target lies in xl, so one step up is enough.
  EXPECT_EQ(fromSheet[1].target, "../comments1.xml");
  EXPECT_FALSE(fromSheet[1].external);
  EXPECT_EQ(fromSheet[2].target, "../media/image1.png");
  EXPECT_EQ(plan.Relationships(book)[0].target, "worksheets/sheet1.xml");
  EXPECT_EQ(plan.Relationships(TKPackagePlan::kPackage)[0].target, "xl/workbook.xml");
  EXPECT_EQ(plan.Relationships(TKPackagePlan::kPackage)[1].target, "xl/comments1.xml");
  EXPECT_TRUE(plan.Relationships(notes).empty());

  // A "_rels" folder goes between the source's folder and its file name, and ".rels" is added at
  // the end. The package has neither folder nor name, which leaves "_rels/.rels".
  EXPECT_EQ(plan.RelationshipPartName(TKPackagePlan::kPackage), "_rels/.rels");
  EXPECT_EQ(plan.RelationshipPartName(book), "xl/_rels/workbook.xml.rels");
  EXPECT_EQ(plan.RelationshipPartName(sheet), "xl/worksheets/_rels/sheet1.xml.rels");
}

TEST(PackagePlan, PartsKeepTheirOrderAndANameIsPlannedOnce) {
  TKPackagePlan plan;
  plan.AddPart("meta.xml", "text/xml");
  plan.AddPart("Pictures/1.png", "image/png");
  plan.AddPart("content.xml", "text/xml");
  ASSERT_EQ(plan.Parts().size(), 3u);
  EXPECT_EQ(plan.Parts()[1].name, "Pictures/1.png");
  // Positions count from 0 in the order of adding, so the third part is 2.
  EXPECT_EQ(plan.Find("content.xml"), 2);
  EXPECT_EQ(plan.Find("styles.xml"), -1);
  EXPECT_THROW(plan.AddPart("meta.xml", "text/xml"), EKelvaneError);
  // The refused second "meta.xml" must leave the list as it was.
  EXPECT_EQ(plan.Parts().size(), 3u);
}

TEST(PackagePlan, RelativeNamesClimbOnlyAsFarAsTheCommonFolder) {
  const struct {
    const char* source;
    const char* target;
    const char* relative;
  } cases[] = {
      {"", "xl/workbook.xml", "xl/workbook.xml"},
      {"xl/workbook.xml", "xl/styles.xml", "styles.xml"},
      {"xl/workbook.xml", "xl/worksheets/sheet2.xml", "worksheets/sheet2.xml"},
      {"xl/worksheets/sheet1.xml", "xl/drawings/vmlDrawing1.vml", "../drawings/vmlDrawing1.vml"},
      {"xl/drawings/drawing1.xml", "xl/charts/chart1.xml", "../charts/chart1.xml"},
      {"xl/a/b/c.xml", "docProps/app.xml", "../../../docProps/app.xml"},
      // A folder whose name begins like the target's is not the target's folder.
      {"xl/work/a.xml", "xl/workbook.xml", "../workbook.xml"},
  };
  // From xl/a/b/c.xml to docProps/app.xml no folder is shared, so all three of the source's
  // folders are climbed. An empty source stands for the package and gives the target's full name.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
    EXPECT_EQ(RelativePartName(c.source, c.target), c.relative);
  }
}

}  // namespace
}  // namespace kelvane::detail
