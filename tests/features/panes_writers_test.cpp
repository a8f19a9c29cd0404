// Frozen and split panes as each writer states them.
#include <gtest/gtest.h>

#include <kelvane/kelvane.h>

#include <functional>
#include <string>

#include "tests/support/testsupport.h"
#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane {
namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// The text from the first `from` up to the end of the first `to` after it; "" when absent.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return "";
  // The search begins at the start of `from`, not behind it, so `to` must not occur inside `from`.
  // Both markers are part of the result.
  const std::size_t end = text.find(to, start);
  if (end == std::string::npos) return "";
  return text.substr(start, end + to.size() - start);
}

// Removes line breaks and the indentation after them.
std::string Flat(const std::string& text) {
  std::string out;
  // Starts as false, so spaces before the first line break are kept; so are spaces inside a line.
  bool lineStart = false;
  for (const char ch : text) {
    if (ch == '\n' || ch == '\r') {
      lineStart = true;
      continue;
    }
    if (lineStart && ch == ' ') continue;
    lineStart = false;
    out += ch;
  }
  return out;
}

// One row of the table: set changes the sheet's options and the three texts are what the writers
// must then state. The first two are compared whole; ods is a list of fragments parted by '|' that
// must turn up in that order.
struct PaneCase {
  const char* name;
  std::function<void(TKSheetOptions&)> set;
  const char* xlsx;         // the sheetView element
  const char* spreadsheet;  // from after Print to the end of Panes
  const char* ods;          // the pane items of the sheet's settings
};

void PrintTo(const PaneCase& c, std::ostream* out) {
  *out << c.name;
}

const char* const kNoODSPanes = "";

// Read across a row to match the pane numbers: bottomLeft in .xlsx is 2 in both other formats,
// topRight is 1 in both, but bottomRight is 0 in SpreadsheetML and 3 in ODS.
const PaneCase kCases[] = {
    {"FrozenHeaderRow", [](TKSheetOptions& o) { o.SetFreezePanes(0, 1); },
     "<sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
     "activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/></sheetView>",
     "<FreezePanes/><FrozenNoSplit/><SplitHorizontal>1</SplitHorizontal>"
     "<TopRowBottomPane>1</TopRowBottomPane><ActivePane>2</ActivePane><Panes><Pane><Number>3"
     "</Number></Pane><Pane><Number>2</Number><ActiveRow>0</ActiveRow><ActiveCol>0</ActiveCol>"
     "</Pane></Panes>",
     "HorizontalSplitMode\" config:type=\"short\">0<|VerticalSplitMode\" "
     "config:type=\"short\">2<|HorizontalSplitPosition\" config:type=\"int\">0<|"
     "VerticalSplitPosition\" config:type=\"int\">1<|ActiveSplitRange\" "
     "config:type=\"short\">2<|PositionLeft\" config:type=\"int\">0<|PositionRight\" "
     "config:type=\"int\">0<|PositionTop\" config:type=\"int\">0<|PositionBottom\" "
     "config:type=\"int\">1<"},
    {"FrozenRowsAndColumnsScrolledWithCursor",
     [](TKSheetOptions& o) {
       // Columns come first, then rows: xSplit 2 and ySplit 3.
       o.SetFreezePanes(2, 3);
       // Column 5 and row 40, counted from 0, are F41 in .xlsx, while the other two formats keep
       // the bare numbers. The cursor below, column 6 and row 41, becomes G42 in the same way.
       o.SetPaneTopLeftCell(5, 40);
       o.SetActiveCol(6);
       o.SetActiveRow(41);
     },
     "<sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane xSplit=\"2\" ySplit=\"3\" "
     "topLeftCell=\"F41\" "
     "activePane=\"bottomRight\" state=\"frozen\"/><selection pane=\"bottomRight\" "
     "activeCell=\"G42\" sqref=\"G42\"/></sheetView>",
     "<FreezePanes/><FrozenNoSplit/><SplitHorizontal>3</SplitHorizontal>"
     "<TopRowBottomPane>40</TopRowBottomPane><SplitVertical>2</SplitVertical>"
     "<LeftColumnRightPane>5</LeftColumnRightPane><ActivePane>0</ActivePane><Panes><Pane>"
     "<Number>3</Number></Pane><Pane><Number>1</Number></Pane><Pane><Number>2</Number></Pane>"
     "<Pane><Number>0</Number><ActiveRow>41</ActiveRow><ActiveCol>6</ActiveCol></Pane></Panes>",
     "HorizontalSplitMode\" config:type=\"short\">2<|VerticalSplitMode\" "
     "config:type=\"short\">2<|HorizontalSplitPosition\" config:type=\"int\">2<|"
     "VerticalSplitPosition\" config:type=\"int\">3<|ActiveSplitRange\" "
     "config:type=\"short\">3<|PositionRight\" config:type=\"int\">5<|PositionBottom\" "
     "config:type=\"int\">40<"},
    {"SplitInPointsTopRightActive",
     [](TKSheetOptions& o) {
       // 150 by 75 points become 3000 by 1500 twentieths of a point in the first two formats.
       // SpreadsheetML's SplitHorizontal is the height, 1500, whereas ODS's
       // HorizontalSplitPosition is the width, 150 * 96 / 72 = 200 pixels.
       o.SetSplitPanes(150, 75);
       o.SetActivePane(KPaneTopRight);
     },
     "<sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane xSplit=\"3000\" ySplit=\"1500\" "
     "activePane=\"topRight\"/><selection pane=\"topRight\"/></sheetView>",
     "<SplitHorizontal>1500</SplitHorizontal><TopRowBottomPane>0</TopRowBottomPane>"
     "<SplitVertical>3000</SplitVertical><LeftColumnRightPane>0</LeftColumnRightPane>"
     "<ActivePane>1</ActivePane><Panes><Pane><Number>3</Number></Pane><Pane><Number>2</Number>"
     "</Pane><Pane><Number>0</Number></Pane><Pane><Number>1</Number><ActiveRow>0</ActiveRow>"
     "<ActiveCol>0</ActiveCol></Pane></Panes>",
     // 96 pixels to the inch.
     "HorizontalSplitMode\" config:type=\"short\">1<|VerticalSplitMode\" "
     "config:type=\"short\">1<|HorizontalSplitPosition\" config:type=\"int\">200<|"
     "VerticalSplitPosition\" config:type=\"int\">100<|ActiveSplitRange\" "
     "config:type=\"short\">1<"},
    {"CursorWithoutPanes", [](TKSheetOptions& o) { o.SetActiveRow(4); },
     "<sheetView tabSelected=\"1\" workbookViewId=\"0\"><selection activeCell=\"A5\" "
     "sqref=\"A5\"/></sheetView>",
     "<Panes><Pane><Number>3</Number><ActiveRow>4</ActiveRow></Pane></Panes>", kNoODSPanes},
};

class PaneWriters : public testing::TestWithParam<PaneCase> {
 protected:
  // The sheet is 2 by 2, yet one case scrolls to F41 and expects it unchanged, so positions must
  // not be cut to the sheet's size. The ODS test looks the sheet up by the name "View".
  void SetUp() override {
    workbook_.Sheets().SetCount(1);
    TKSheet& sheet = *workbook_.Sheets().Sheet(0);
    sheet.SetName("View");
    sheet.SetColumnCount(2);
    sheet.SetRowCount(2);
    GetParam().set(sheet.SheetOptions());
  }
  TKelvane workbook_;
};

// The sheetView element is compared whole, which fixes the order of its children; the
// well-formedness check then covers the rest of the part.
TEST_P(PaneWriters, XLSXStatesThePaneBeforeTheSelection) {
  const std::string sheet = xlsxtest::SavedPackage(workbook_).Part("xl/worksheets/sheet1.xml");
  EXPECT_EQ(Between(sheet, "<sheetView ", "</sheetView>"), GetParam().xlsx);
  EXPECT_EQ(xlsxtest::WellFormednessError(sheet), "");
}

// In the expected texts the active pane comes last within Panes, and it alone carries the cursor's
// row and column.
TEST_P(PaneWriters, SpreadsheetMLStatesTheDivisionThenEveryPane) {
  TMemoryStream stream;
  ASSERT_EQ(SaveSpreadsheetMLToStream(workbook_, &stream), 0);
  const std::string text = Flat(std::string(stream.Bytes()));
  const std::string options = Between(text, "</Print>", "</Panes>");
  // Must stop the test here: substr(8) on an empty string would throw.
  ASSERT_FALSE(options.empty());
  // Between keeps its start marker, and "</Print>" is 8 characters long.
  EXPECT_EQ(options.substr(8), GetParam().spreadsheet);
}

TEST_P(PaneWriters, ODSSettingsCarryTheSplitModesAndPositions) {
  TempFolder folder;
  ASSERT_EQ(SaveODSToFolder(workbook_, folder.Path() + "/"), 0);
  const std::string settings = ReadFile(folder.File("settings.xml"));
  // Cuts out this sheet's own entry, so that items elsewhere in settings.xml cannot satisfy the
  // search.
  const std::string table =
      Between(settings, "config:name=\"View\"", "</config:config-item-map-entry>");
  ASSERT_FALSE(table.empty());
  const std::string expected = GetParam().ods;
  // A case without fragments asserts the opposite: the entry has no split mode.
  if (expected.empty()) {
    EXPECT_EQ(table.find("SplitMode"), std::string::npos);
    return;
  }
  std::size_t at = 0;
  // Takes one fragment per pass. Each ends in '<', so that a value of 20 cannot pass for 200.
  for (std::size_t start = 0; start < expected.size();) {
    std::size_t bar = expected.find('|', start);
    if (bar == std::string::npos) bar = expected.size();
    const std::string item = expected.substr(start, bar - start);
    const std::size_t found = table.find(item, at);
    EXPECT_NE(found, std::string::npos) << item << " in order in\n" << table;
    // The next search starts from this match, which enforces the order. A missing fragment leaves
    // the position alone, so the ones after it are still tested.
    if (found != std::string::npos) at = found;
    // After the last fragment bar equals the size, and start moves past it and ends the loop.
    start = bar + 1;
  }
}

// The case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PaneWriters, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PaneCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kelvane
