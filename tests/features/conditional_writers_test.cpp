// Conditional formats as .xlsx and SpreadsheetML state them; ODS leaves them out.
#include <gtest/gtest.h>

#include "tests/features/features_test_support.h"

namespace kelvane {
namespace {

using namespace featuretest;

// Puts three rules on one range and checks the text the .xlsx and SpreadsheetML writers make of
// them. Both tests fill a fresh workbook through AddFormats, save it, cut the formatting block out
// of the result and compare it whole, so the rules here and the expected texts must change
// together.
void AddFormats(TKSheet& sheet) {
  TKConditionalFormat values;
  values.Ranges = {{0, 1, 0, 9}};
  TKConditionalRule greater;
  greater.Operator = KCGreater;
  greater.Formula1 = "15";
  greater.Format.Bold = 1;
  // Blue sits in the high byte and red in the low one: 0x0000FF comes out as FFFF0000 and the fill
  // 0xCCFFFF as FFFFFFCC.
  greater.Format.FontColor = 0x0000FF;
  greater.Format.FillColor = 0xCCFFFF;
  greater.StopIfTrue = true;
  values.Rules.push_back(greater);
  TKConditionalRule contains;
  contains.Type = KCFContainsText;
  contains.Text = "ab";
  contains.Format.StrikeOut = 1;
  contains.Priority = -1;  // first
  values.Rules.push_back(contains);
  TKConditionalRule scale;
  scale.Type = KCFColorScale;
  scale.ScaleColors = {0x0000FF, 0x00FF00};
  values.Rules.push_back(scale);
  sheet.Features().ConditionalFormats.push_back(values);
}

// Rules stay in the order they were pushed and the priority attribute ranks them, so the text rule
// stands second with priority 1. The colour scale has no dxfId, which leaves two entries in dxfs.
TEST(ConditionalWriters, XLSXWritesRulesByPriorityWithTheirDifferentialFormats) {
  TKelvane workbook;
  AddFormats(DataSheet(workbook));
  const std::string sheet = XLSXPart(workbook, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(Between(sheet, "<conditionalFormatting", "</conditionalFormatting>"),
            "<conditionalFormatting sqref=\"A2:A10\"><cfRule type=\"cellIs\" dxfId=\"0\" "
            "priority=\"2\" stopIfTrue=\"1\" operator=\"greaterThan\"><formula>15</formula>"
            "</cfRule><cfRule type=\"containsText\" dxfId=\"1\" priority=\"1\" "
            "operator=\"containsText\" text=\"ab\"><formula>NOT(ISERROR(SEARCH(&quot;ab&quot;,"
            "A2)))</formula></cfRule><cfRule type=\"colorScale\" priority=\"3\"><colorScale>"
            "<cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FFFF0000\"/><color "
            "rgb=\"FF00FF00\"/></colorScale></cfRule></conditionalFormatting>");
  EXPECT_EQ(Between(XLSXPart(workbook, "xl/styles.xml"), "<dxfs", "</dxfs>"),
            "<dxfs count=\"2\"><dxf><font><b/><color rgb=\"FFFF0000\"/></font><fill>"
            "<patternFill><bgColor rgb=\"FFFFFFCC\"/></patternFill></fill></dxf><dxf><font>"
            "<strike/></font></dxf></dxfs>");
}

// Position is the rank here: the text rule comes before the comparison though it was pushed later,
// and the colour scale yields no Condition.
TEST(ConditionalWriters, SpreadsheetMLWritesTheConditionsItHoldsFirstByPriority) {
  TKelvane workbook;
  AddFormats(DataSheet(workbook));
  EXPECT_EQ(
      Between(SpreadsheetMLText(workbook), "<ConditionalFormatting ", "</ConditionalFormatting>"),
      "<ConditionalFormatting xmlns=\"urn:schemas-microsoft-com:office:excel\"><Range>"
      "R2C1:R10C1</Range><Condition><Value1>NOT(ISERROR(SEARCH(&quot;ab&quot;,RC)))"
      "</Value1><Format Style=\"text-decoration:line-through\"/></Condition><Condition>"
      "<Qualifier>Greater</Qualifier><Value1>15</Value1><Format "
      "Style=\"color:#FF0000;font-weight:700;background:#FFFFCC\"/></Condition>"
      "</ConditionalFormatting>");
  EXPECT_EQ(ODSContentText(workbook).find("condition"), std::string::npos);
}

}  // namespace
}  // namespace kelvane
