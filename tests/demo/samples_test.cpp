// The two samples as the demo's buttons write them, read back from the files in both
// formats: the formatting sample's copied sheet, merged areas, sizes, link and comments;
// the formula sample's formulas and numbers; the shared unpacked folder.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "demo/unit1.h"
#include "tests/demo/sheets.h"
#include "tests/demo/support.h"
#include "tests/demo/xmltree.h"

namespace demotest {
namespace {

using kelvane_demo::TForm1;

const std::string kURL = "https://kelvane.example.org/";
// Areas are left, top, right, bottom, counted from zero with both ends included: {0, 6, 3, 14} is
// 4 columns by 9 rows.
const std::set<Area> kFormattingMerges{{0, 2, 10, 2}, {2, 1, 12, 1}, {0, 6, 3, 14}, {5, 5, 6, 5}};

// The members of an ODS package by name.
std::map<std::string, std::string> PackageMembers(const fs::path& package) {
  // A map sorts the members by name, so comparing two packages ignores the order of their entries.
  std::map<std::string, std::string> members;
  for (auto& [name, bytes] : ZipEntries(package))
    members[name] = std::move(bytes);
  return members;
}

// The member order matters: the directory must exist before it is entered, and members are
// destroyed in reverse, so it is left again before dir_ goes. The handlers write to relative
// paths, hence the change of directory. Every test gets a new fixture, and with it an empty folder
// and a form that has not been clicked.
class SamplesTest : public ::testing::Test {
 protected:
  ScratchDir dir_{"demo-samples"};
  CurrentDirGuard inDir_{dir_.Path()};
  TForm1 form_;
};

// ---- the formatting sample

struct FormattingText {
  int column, row;
  std::string text;
};

// For a merged area the text sits in its top left cell, such as {5, 5} for {5, 5, 6, 5}. Cell {0,
// 6} is left out because its text has a line break, which the two formats store differently; the
// tests check it on their own.
const std::vector<FormattingText> kFormattingTexts{
    {0, 0, "Пример использования kelvane"},
    {0, 2, "Домашняя страница: " + kURL},
    {2, 1, "Какой-то заголовок"},
    {0, 3, "Есть примечание!"},
    {10, 3, "Тоже примечание!"},
    {9, 6, "№ стиля"},
    {10, 6, "Пример стиля"},
    {9, 8, "0-ой"},
    {9, 20, "6-ой"},
    {10, 14, "текст"},
    {5, 5, "Выравнивание"},
    {5, 6, "Горизонталь"},
    {6, 6, "Вертикаль"},
    {5, 7, "text"},
    {6, 9, "text"},
};

// Cells and the style each must carry (style index; -1 none).
const std::vector<std::tuple<int, int, int>> kFormattingStyles{
    {0, 0, 3},  {0, 2, 4},   {0, 3, 5}, {10, 3, 5}, {2, 1, 0},  {0, 6, 0},  {9, 6, 2},
    {10, 8, 0}, {10, 20, 6}, {5, 7, 7}, {5, 9, 9},  {6, 7, 10}, {6, 9, 12}, {5, 5, -1}};

TEST_F(SamplesTest, FormattingSpreadsheetMLCopiesTheWholeSheet) {
  form_.btnCreateClick(nullptr);
  XmlDocument doc(ReadFile("save_test.xml"), "save_test.xml");
  std::vector<Sheet> sheets = SpreadsheetMLSheets(doc);
  // Stops the test here, since the code below indexes both sheets.
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "Тестовая таблица");
  EXPECT_EQ(sheets[1].name, "Тестовая таблица (копия)");

  for (const Sheet& sheet : sheets) {
    SCOPED_TRACE(sheet.name);
    EXPECT_EQ(sheet.columns, 20);
    EXPECT_EQ(sheet.rows, 50);
    EXPECT_EQ(sheet.merges, kFormattingMerges);
    // The map must match as a whole, so no other column may carry a width. The numbers are the 3cm
    // and 4cm of the ODS test in points, cut rather than rounded to two decimals: 4 / 2.54 * 72 =
    // 113.3858 is expected as 113.38. The row heights follow suit, with 1.4cm as 39.68.
    EXPECT_EQ(sheet.widths,
              (std::map<int, std::string>{{5, "85.03"}, {6, "85.03"}, {10, "113.38"}}));
    EXPECT_EQ(sheet.heights,
              (std::map<int, std::string>{{7, "39.68"}, {8, "39.68"}, {9, "39.68"}}));

    for (const auto& [column, row, text] : kFormattingTexts) {
      // Guards the at() below, which would throw for a missing cell and end the whole test without
      // naming the position.
      ASSERT_TRUE(sheet.cells.count({column, row})) << column << "," << row;
      EXPECT_EQ(SmlData(doc, sheet.cells.at({column, row})), text) << column << "," << row;
    }
    EXPECT_EQ(SmlData(doc, sheet.cells.at({0, 6})), "Объединённая\nячейка!");
    for (const auto& [column, row, style] : kFormattingStyles) {
      // SpreadsheetML ids are the style index plus 20, so style 0 is "s20" and style 12 is "s32".
      // The entry with -1 expects an empty id, meaning that the cell has no style of its own.
      const std::string expected = style < 0 ? "" : "s" + std::to_string(style + 20);
      EXPECT_EQ(Attr(sheet.cells.at({column, row}), "ss:StyleID"), expected)
          << column << "," << row;
    }

    XmlNode link = sheet.cells.at({0, 2});
    EXPECT_EQ(Attr(link, "ss:HRef"), kURL);
    // An XML parser turns a literal line break in an attribute into a space, so this text survives
    // only if the writer escapes the carriage return and line feed as character references.
    EXPECT_EQ(Attr(link, "x:HRefScreenTip"),
              "Клацните по ссылке\r\n(текст всплывающей подсказки к ссылке)");

    XmlNode first = doc.One("ss:Comment", sheet.cells.at({0, 3}));
    EXPECT_EQ(Attr(first, "ss:Author"), "Кто-то 1 оставил примечание");
    // Only the second comment is set to stay visible; for the first the attribute must be absent
    // altogether, not merely hold another value.
    EXPECT_FALSE(HasAttr(first, "ss:ShowAlways"));
    EXPECT_EQ(Text(doc.One("ss:Data", first)), "Текст примечания 1");
    XmlNode second = doc.One("ss:Comment", sheet.cells.at({10, 3}));
    EXPECT_EQ(Attr(second, "ss:Author"), "Кто-то 2 оставил примечание");
    EXPECT_EQ(Attr(second, "ss:ShowAlways"), "1");
    EXPECT_EQ(Text(doc.One("ss:Data", second)), "Текст примечания 2");
  }

  // Apart from the name, the copy is the same markup to the last attribute.
  RemoveAttr(sheets[0].element, "ss:Name");
  RemoveAttr(sheets[1].element, "ss:Name");
  // This catches a difference between the sheets that the tables above do not list. It comes last
  // because removing the names changes the parsed document.
  EXPECT_EQ(Markup(sheets[0].element), Markup(sheets[1].element));
}

// The thirteen styles of the formatting sample, as the SpreadsheetML Styles section holds
// them: one row per setting the handler makes.
TEST_F(SamplesTest, FormattingStylesAreWrittenAsSetUp) {
  form_.btnCreateClick(nullptr);
  XmlDocument doc(ReadFile("save_test.xml"), "save_test.xml");
  // Builds the four rows for a style with a thin frame, one weight of 1 for each side.
  auto frame = [](int style) {
    std::vector<std::tuple<int, std::string, std::string>> rows;
    for (const char* side : {"Left", "Top", "Right", "Bottom"}) {
      rows.emplace_back(
          style, std::string("ss:Borders/ss:Border[@ss:Position='") + side + "']/@ss:Weight", "1");
    }
    return rows;
  };
  // Each row holds a style index, a path relative to that style's element and the text expected
  // there. To cover a new setting, add a row; the loop at the end needs no change.
  std::vector<std::tuple<int, std::string, std::string>> settings{
      {0, "ss:Font/@ss:FontName", "Tahoma"},
      {0, "ss:Font/@ss:Size", "20"},
      {0, "ss:Font/@ss:Bold", "1"},
      {0, "ss:Interior/@ss:Color", "#CCFFCC"},
      {0, "ss:Interior/@ss:Pattern", "Solid"},
      {0, "ss:Alignment/@ss:Horizontal", "Center"},
      {0, "ss:Alignment/@ss:Vertical", "Center"},
      {0, "ss:Alignment/@ss:WrapText", "1"},
      {1, "ss:Borders/ss:Border[@ss:Position='Left']/@ss:LineStyle", "Continuous"},
      {2, "ss:Font/@ss:Bold", "1"},
      {2, "ss:Alignment/@ss:Horizontal", "Center"},
      {3, "ss:Font/@ss:FontName", "Arial Black"},
      {3, "ss:Font/@ss:Size", "16"},
      {4, "ss:Font/@ss:FontName", "Arial"},
      {4, "ss:Font/@ss:Size", "18"},
      {5, "ss:Font/@ss:FontName", "Arial Black"},
      {5, "ss:Font/@ss:Size", "14"},
      {6, "ss:Borders/ss:Border[@ss:Position='Left']/@ss:Color", "#FF0000"},
      {6, "ss:Borders/ss:Border[@ss:Position='Top']/@ss:Weight", "3"},
      {6, "ss:Borders/ss:Border[@ss:Position='Bottom']/@ss:Weight", "3"},
      {6, "ss:Borders/ss:Border[@ss:Position='DiagonalLeft']/@ss:Weight", "3"},
      {6, "ss:Borders/ss:Border[@ss:Position='DiagonalRight']/@ss:Weight", "2"},
      {6, "ss:Borders/ss:Border[@ss:Position='DiagonalRight']/@ss:Color", "#008000"},
      {6, "ss:Interior/@ss:Color", "#FFFF00"},
      {6, "ss:Font/@ss:Color", "#FF0000"},
      {7, "ss:Alignment/@ss:Horizontal", "Left"},
      {8, "ss:Alignment/@ss:Horizontal", "Center"},
      {9, "ss:Alignment/@ss:Horizontal", "Right"},
      {10, "ss:Alignment/@ss:Vertical", "Top"},
      {11, "ss:Alignment/@ss:Vertical", "Center"},
      {12, "ss:Alignment/@ss:Vertical", "Bottom"},
  };
  // Style 6 is not in this list because its sides are thicker and have rows of their own above.
  for (int style : {1, 2, 7, 8, 9, 10, 11, 12}) {
    for (auto& row : frame(style))
      settings.push_back(std::move(row));
  }
  // Default, 13 styles, and a date and a date-time copy of each style that shows no date.
  EXPECT_EQ(doc.Select("/ss:Workbook/ss:Styles/ss:Style").size(), 14u + 2 * 14u);
  for (const auto& [style, path, expected] : settings) {
    const std::string id = "s" + std::to_string(style + 20);
    XmlNode element = doc.One("/ss:Workbook/ss:Styles/ss:Style[@ss:ID='" + id + "']");
    // Select is used instead of One so that a setting that is absent or found twice fails as
    // "(missing)" on its own row, and the remaining rows are still checked.
    const std::vector<XmlNode> found = doc.Select(path, element);
    EXPECT_EQ(found.size() == 1 ? Text(found[0]) : "(missing)", expected) << id << " " << path;
  }
}

// The package and the unpacked folder (written by the same click) hold the same content.
class FormattingOdsTest : public SamplesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FormattingOdsTest, CopiesTheWholeSheet) {
  form_.btnCreateClick(nullptr);
  // True reads the unpacked folder, false the zipped package; all checks after the parsing are
  // shared, so both outputs meet the same expectations.
  const bool fromFolder = GetParam();
  const std::string bytes = fromFolder
                                ? ReadFile(fs::path(kelvane_demo::kODSFolder) / "content.xml")
                                : PackageMembers("save_test.ods").at("content.xml");
  XmlDocument content(bytes, "content.xml");
  std::vector<Sheet> sheets = OdsSheets(content);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "Тестовая таблица");
  EXPECT_EQ(sheets[1].name, "Тестовая таблица (копия)");

  for (const Sheet& sheet : sheets) {
    SCOPED_TRACE(sheet.name);
    // The size is asserted because the loops below call at() for every one of the 20 columns and
    // 50 rows.
    ASSERT_EQ(sheet.columns, 20);
    ASSERT_EQ(sheet.rows, 50);
    EXPECT_EQ(sheet.merges, kFormattingMerges);
    // Every covered cell lies in an area, and every area covers all its other cells.
    std::size_t coveredByAreas = 0;
    for (const Area& area : sheet.merges) {
      // An area covers all its cells but the top left one: {0, 6, 3, 14} gives 4 * 9 - 1 = 35.
      // With 10, 10 and 1 from the others the sheet must have 56 covered cells. The areas must not
      // overlap, or cells would be counted twice.
      coveredByAreas +=
          static_cast<std::size_t>((area.right - area.left + 1) * (area.bottom - area.top + 1) - 1);
    }
    EXPECT_EQ(sheet.covered.size(), coveredByAreas);

    for (int column = 0; column < 20; ++column) {
      const bool wide = column == 5 || column == 6 || column == 10;
      // Unlike the SpreadsheetML sheet, where only changed sizes appear, here every column must
      // have a width, so the default of 1.693cm is checked too.
      const std::string expected = column == 10 ? "4cm" : wide ? "3cm" : "1.693cm";
      EXPECT_EQ(sheet.widths.at(column), expected) << "column " << column;
    }
    for (int row = 0; row < 50; ++row) {
      EXPECT_EQ(sheet.heights.at(row), row >= 7 && row <= 9 ? "1.4cm" : "0.45cm") << "row " << row;
    }

    for (const auto& [column, row, text] : kFormattingTexts) {
      ASSERT_TRUE(sheet.cells.count({column, row})) << column << "," << row;
      // A list with one entry also shows that the text was not split into several paragraphs.
      EXPECT_EQ(OdsParagraphs(content, sheet.cells.at({column, row})),
                std::vector<std::string>{text})
          << column << "," << row;
    }
    // The line break that SpreadsheetML keeps as a newline becomes two paragraphs in ODS.
    EXPECT_EQ(OdsParagraphs(content, sheet.cells.at({0, 6})),
              (std::vector<std::string>{"Объединённая", "ячейка!"}));
    for (const auto& [column, row, style] : kFormattingStyles) {
      // ODS style names use the index without an offset: style 3 is "ce3" here and "s23" in
      // SpreadsheetML.
      const std::string expected = style < 0 ? "" : "ce" + std::to_string(style);
      EXPECT_EQ(Attr(sheet.cells.at({column, row}), "table:style-name"), expected)
          << column << "," << row;
    }

    // In ODS the link is an element inside the cell's paragraph, not an attribute of the cell.
    XmlNode link = content.One("text:p/text:a", sheet.cells.at({0, 2}));
    EXPECT_EQ(Attr(link, "xlink:href"), kURL);

    XmlNode first = content.One("office:annotation", sheet.cells.at({0, 3}));
    EXPECT_FALSE(HasAttr(first, "office:display"));
    EXPECT_EQ(Text(content.One("dc:creator", first)), "Кто-то 1 оставил примечание");
    // The path is relative to the annotation, which keeps the comment's paragraph apart from the
    // cell's own text.
    EXPECT_EQ(Text(content.One("text:p", first)), "Текст примечания 1");
    XmlNode second = content.One("office:annotation", sheet.cells.at({10, 3}));
    EXPECT_EQ(Attr(second, "office:display"), "true");
    EXPECT_EQ(Text(content.One("dc:creator", second)), "Кто-то 2 оставил примечание");
    EXPECT_EQ(Text(content.One("text:p", second)), "Текст примечания 2");
  }

  RemoveAttr(sheets[0].element, "table:name");
  RemoveAttr(sheets[1].element, "table:name");
  EXPECT_EQ(Markup(sheets[0].element), Markup(sheets[1].element));
}

INSTANTIATE_TEST_SUITE_P(PackageAndFolder, FormattingOdsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Folder" : "Package"; });

// ---- the formula sample

// Sheet 0 carries A1 formulas, sheet 1 the same formulas in R1C1 notation. SpreadsheetML
// holds both in R1C1 (sheet 1 as written), ODS both in OpenFormula.
std::string ExpectedFormula(bool spreadsheetML, int sheet, int column, int row) {
  // One letter is enough for the columns used here, 1 to 4, which become B to E; the formula would
  // break down after Z.
  const std::string letter(1, static_cast<char>('A' + column));
  if (row == 12) {
    // Row index 12 is row 13 on the sheet. The relative form R[-10]C:R[-1]C therefore covers rows
    // 3 to 12, the ten data rows. The second sheet's absolute range starts at row 2, where the
    // headings are; SUM skips text in a range, so both totals agree.
    if (spreadsheetML) return sheet == 0 ? "=SUM(R[-10]C:R[-1]C)" : "=SUM(R2C:R12C)";
    return sheet == 0 ? "of:=SUM([." + letter + "3:." + letter + "12])"
                      : "of:=SUM([." + letter + "$2:." + letter + "$12])";
  }
  // Columns B to D hold plain numbers, so an empty formula is expected for them.
  if (column != 4) return "";
  // Seen from column E, the offsets -3, -2 and -1 are B, C and D. The spaces around the asterisk
  // differ between the sheets and must be kept, because the formulas are compared as text.
  if (spreadsheetML) return sheet == 0 ? "=RC[-3]*RC[-2] - RC[-1]" : "=RC[-3] * RC[-2] - RC[-1]";
  // Formulas count rows from 1, so row index 2 gives "of:=[.B3]*[.C3] - [.D3]" on the first sheet.
  const std::string n = std::to_string(row + 1);
  return sheet == 0 ? "of:=[.B" + n + "]*[.C" + n + "] - [.D" + n + "]"
                    : "of:=[.B" + n + "] * [.C" + n + "] - [.D" + n + "]";
}

// Checks the formulas of one sheet and their stored results (E = B * C - D, the totals the
// column sums) and returns its 10 x 3 numbers, row by row.
template <class FormulaOf, class NumberOf>
std::vector<int> CheckFormulaSheet(const Sheet& sheet, bool spreadsheetML, int index,
                                   FormulaOf formulaOf, NumberOf numberOf) {
  std::vector<int> numbers;
  // Indexed by column; slot 0 stays unused because the loop starts at column 1.
  std::vector<long> totals(5);
  // Rows 2 to 11 hold the data and row 12 the totals, so the sums are complete when the last row
  // is checked.
  for (int row = 2; row <= 12; ++row) {
    long expectedResult = 0;
    for (int column = 1; column <= 4; ++column) {
      SCOPED_TRACE(sheet.name + " " + std::to_string(column) + "," + std::to_string(row));
      if (!sheet.cells.count({column, row})) {
        // The fatal ASSERT macros work only in functions returning void, so a missing cell is
        // recorded as a failure and skipped.
        ADD_FAILURE() << "cell missing";
        continue;
      }
      XmlNode cell = sheet.cells.at({column, row});
      EXPECT_EQ(formulaOf(cell), ExpectedFormula(spreadsheetML, index, column, row));
      const std::string number = numberOf(cell);
      const long value = number.empty() ? -1 : std::stol(number);
      // std::stol stops at the first character that is no digit, so the round trip is what rejects
      // texts such as "7.0" or "07". An empty text was mapped to -1 and fails here as well.
      EXPECT_EQ(std::to_string(value), number);
      if (row == 12) {
        EXPECT_EQ(value, totals[static_cast<std::size_t>(column)]) << "total";
        continue;
      }
      // Added before the branch for column 4, so that the results in column E are summed too and
      // their total can be checked.
      totals[static_cast<std::size_t>(column)] += value;
      if (column == 4) {
        EXPECT_EQ(value, expectedResult) << "B * C - D";
        continue;
      }
      // Only the numbers in B to D are bound to 0 to 99; a result in E may be larger or negative.
      EXPECT_TRUE(value >= 0 && value <= 99) << value;
      numbers.push_back(static_cast<int>(value));
      // Builds the result from left to right, so the columns must be visited in order. With B = 7,
      // C = 5 and D = 3 it goes 7, 35, 32, and 32 is then expected in column E.
      expectedResult = column == 1   ? value
                       : column == 2 ? expectedResult * value
                                     : expectedResult - value;
    }
  }
  return numbers;
}

TEST_F(SamplesTest, FormulaSpreadsheetMLHoldsFormulasAndNumbers) {
  form_.btnFormulaClick(nullptr);
  XmlDocument doc(ReadFile("excelxml_formula.xml"), "excelxml_formula.xml");
  const std::vector<Sheet> sheets = SpreadsheetMLSheets(doc);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "Формулы (ODF)");
  EXPECT_EQ(sheets[1].name, "Формулы (Excel XML)");

  std::vector<std::vector<int>> numbers;
  for (int index = 0; index < 2; ++index) {
    const Sheet& sheet = sheets[static_cast<std::size_t>(index)];
    EXPECT_EQ(sheet.columns, 20);
    EXPECT_EQ(sheet.rows, 50);
    // The title's area across 11 columns must be the only merge on the sheet.
    EXPECT_EQ(sheet.merges, (std::set<Area>{{0, 0, 10, 0}}));
    EXPECT_EQ(SmlData(doc, sheet.cells.at({0, 0})), "Пример использования формул в kelvane");
    EXPECT_EQ(SmlData(doc, sheet.cells.at({4, 1})), "Formula");
    EXPECT_EQ(SmlData(doc, sheet.cells.at({0, 12})), "Total");
    // The shared check knows no format; the two lambdas tell it where SpreadsheetML keeps the
    // formula and the stored number.
    numbers.push_back(CheckFormulaSheet(
        sheet, true, index, [](XmlNode cell) { return Attr(cell, "ss:Formula"); },
        [&doc](XmlNode cell) {
          EXPECT_EQ(Attr(doc.One("ss:Data", cell), "ss:Type"), "Number");
          return SmlData(doc, cell);
        }));
  }
  // Both sheets must hold the same 30 numbers, so that they differ only in the notation of their
  // formulas.
  EXPECT_EQ(numbers[0], numbers[1]);
}

TEST_F(SamplesTest, FormulaOdsHoldsFormulasAndNumbers) {
  form_.btnFormulaClick(nullptr);
  XmlDocument content(PackageMembers("ods_formula.ods").at("content.xml"), "content.xml");
  const std::vector<Sheet> sheets = OdsSheets(content);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "Формулы (ODF)");
  EXPECT_EQ(sheets[1].name, "Формулы (Excel XML)");

  std::vector<std::vector<int>> numbers;
  for (int index = 0; index < 2; ++index) {
    const Sheet& sheet = sheets[static_cast<std::size_t>(index)];
    ASSERT_EQ(sheet.columns, 20);
    ASSERT_EQ(sheet.rows, 50);
    EXPECT_EQ(sheet.merges, (std::set<Area>{{0, 0, 10, 0}}));
    numbers.push_back(CheckFormulaSheet(
        sheet, false, index, [](XmlNode cell) { return Attr(cell, "table:formula"); },
        [&content](XmlNode cell) {
          EXPECT_EQ(Attr(cell, "office:value-type"), "float");
          const std::vector<std::string> paragraphs = OdsParagraphs(content, cell);
          // ODS stores a number twice, as a value and as the text shown; the two must agree.
          EXPECT_EQ(paragraphs, std::vector<std::string>{Attr(cell, "office:value")});
          return Attr(cell, "office:value");
        }));
  }
  EXPECT_EQ(numbers[0], numbers[1]);
}

// ---- the unpacked folder and the random numbers

TEST_F(SamplesTest, FolderIsCreatedAndHoldsTheSampleOfTheLastButton) {
  // The folder must not exist yet, so the handler has to create it itself.
  ASSERT_FALSE(fs::exists(kelvane_demo::kODSFolder));
  form_.btnCreateClick(nullptr);
  EXPECT_EQ(FolderMembers(kelvane_demo::kODSFolder), PackageMembers("save_test.ods"));
  form_.btnFormulaClick(nullptr);
  // The whole member maps are compared, so a file left over from the first sample would fail the
  // test as well as an outdated one.
  EXPECT_EQ(FolderMembers(kelvane_demo::kODSFolder), PackageMembers("ods_formula.ods"));
  // Without this check the comparison above could not tell a rewritten folder from one that still
  // holds the first sample.
  EXPECT_NE(PackageMembers("save_test.ods").at("content.xml"),
            PackageMembers("ods_formula.ods").at("content.xml"));
}

// Reads 10 rows of 4 columns from the first sheet, 40 numbers including the results in column E
// but not the totals. Plain integers are returned, so nothing refers to the parsed document once
// it is gone.
std::vector<int> FormulaNumbers() {
  XmlDocument doc(ReadFile("excelxml_formula.xml"), "excelxml_formula.xml");
  const Sheet sheet = SpreadsheetMLSheets(doc).at(0);
  std::vector<int> numbers;
  for (int row = 2; row <= 11; ++row) {
    for (int column = 1; column <= 4; ++column) {
      numbers.push_back(std::stoi(SmlData(doc, sheet.cells.at({column, row}))));
    }
  }
  return numbers;
}

TEST_F(SamplesTest, RandomNumbersRepeatEveryRunAndContinueBetweenClicks) {
  form_.btnFormulaClick(nullptr);
  // Must be read before the next click, which writes to the same file name.
  const std::vector<int> firstClick = FormulaNumbers();
  form_.btnFormulaClick(nullptr);
  const std::vector<int> secondClick = FormulaNumbers();
  EXPECT_NE(firstClick, secondClick);

  // form_ has been clicked twice by now, so the numbers of the first click can only return if a
  // newly built form starts the sequence again.
  TForm1 freshForm;  // a new run of the program
  freshForm.btnFormulaClick(nullptr);
  EXPECT_EQ(FormulaNumbers(), firstClick);
  // Not all the same number: the generator really yields a spread of values.
  EXPECT_GT(std::set<int>(firstClick.begin(), firstClick.end()).size(), 10u);
}

}  // namespace
}  // namespace demotest
