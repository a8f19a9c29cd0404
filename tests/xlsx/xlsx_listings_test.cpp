// The listings written from a package plan: a part added to the plan is typed and related
// without touching the writers of the other parts.
#include <gtest/gtest.h>

#include <string>

#include "kelvane/xlsx/detail/xlsxparts.h"

namespace kelvane::xlsx {
namespace {

using detail::TKPackagePlan;

// Runs one writer function on a memory stream and returns the bytes of the part. Finish has to
// come before the stream is read, or the end of the part could be lacking.
template <typename Write>
std::string PartText(Write write) {
  TMemoryStream stream;
  TKsspXMLWriter writer;
  const std::string codePage = "UTF-8";
  const std::string bom;
  StartPart(writer, &stream, TKPartFormat{{}, codePage, bom});
  write(writer);
  writer.Finish();
  return std::string(stream.Bytes());
}

TEST(XLSXListings, AddedPartsAreTypedByExtensionOnceOrByOverrideInPlanOrder) {
  // The drawing goes in between the workbook's parts and the properties, so that its place in the
  // listings shows whether plan order is kept.
  TKPackagePlan plan;
  std::vector<TKSheetPart> sheets(1);
  sheets[0].number = 1;
  PlanWorkbook(plan, sheets);
  const int32_t drawing = plan.AddPart("xl/drawings/drawing1.xml", "drawing+xml");
  const std::string imageId = plan.Relate(
      drawing,
      plan.AddPart("xl/media/image1.png", "image/png", TKPackagePlan::TKTyping::kByExtension),
      "image");
  plan.Relate(
      drawing,
      plan.AddPart("xl/media/image2.png", "image/png", TKPackagePlan::TKTyping::kByExtension),
      "image");
  PlanProperties(plan);
  // Ids are counted per source part: the drawing starts at rId1 although the plan already holds
  // the workbook's parts.
  EXPECT_EQ(imageId, "rId1");

  const std::string types =
      PartText([&](TKsspXMLWriter& writer) { WriteContentTypes(writer, plan); });
  // Two PNG parts share one Default entry, and the Default entries stand before the first
  // Override.
  EXPECT_NE(types.find("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Default Extension=\"png\" ContentType=\"image/png\"/><Override"),
            std::string::npos)
      << types;
  // A part typed by its extension must not get an Override as well.
  EXPECT_EQ(types.find("image1.png"), std::string::npos) << types;
  EXPECT_NE(types.find("sharedStrings+xml\"/><Override PartName=\"/xl/drawings/drawing1.xml\" "
                       "ContentType=\"drawing+xml\"/><Override PartName=\"/docProps/core.xml\""),
            std::string::npos)
      << types;

  const std::string relationships =
      PartText([&](TKsspXMLWriter& writer) { WriteRelationships(writer, plan, drawing); });
  // Targets are relative to the folder of the source part: seen from xl/drawings/,
  // xl/media/image1.png is ../media/image1.png.
  EXPECT_NE(relationships.find("<Relationship Id=\"rId1\" Type=\"image\" "
                               "Target=\"../media/image1.png\"/><Relationship Id=\"rId2\" "
                               "Type=\"image\" Target=\"../media/image2.png\"/></Relationships>"),
            std::string::npos)
      << relationships;
  EXPECT_EQ(plan.RelationshipPartName(drawing), "xl/drawings/_rels/drawing1.xml.rels");
}

}  // namespace
}  // namespace kelvane::xlsx
