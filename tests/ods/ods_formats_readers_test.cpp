// Number formats, date cells and marked-up text as real readers take them: the ODF 1.2
// schemas (jing), LibreOffice's display text and its own flat ODF, pandas and SheetJS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/readers.h"
#include "ods_programs.h"
#include "ods_test_support.h"

namespace kelvane {
namespace {

using namespace odstest;
using testsupport::ReadBack;
using testsupport::Reader;
using testsupport::ShellQuoted;

// One cell of column A: what the model holds, what LibreOffice shows and pandas reads
// (pandas gives whole numbers as int, whoever wrote the file).
struct FormatRow {
  TKCellType type;
  std::string data;
  std::string code;  // the number format of the cell's own style; empty: no style
  // The text of LibreOffice's CSV line, without the quotes around it. Gnumeric must show the same
  // unless the last field says otherwise.
  std::string shown;
  // Type word and value as the pandas reader reports them, compared as one string.
  std::string pandas;
  // What Gnumeric shows where it renders the data style otherwise; empty: shown.
  std::string gnumeric = "";
};

// The position in the list is the row in the sheet, so entry r is cell A(r+1) and line r of the
// text exports. A shown text must therefore stay on one line. Two results worked out: 1.5 days as
// "[h]:mm" are 36 hours, "36:00"; the trailing comma of "#,##0," divides by 1000, so 1234567 shows
// as 1,235.
const std::vector<FormatRow>& Rows() {
  static const std::vector<FormatRow> rows = {
      {KLNumber, "1234.5", "#,##0.00", "1,234.50", "float:1234.5"},
      {KLNumber, "-1234.5", "#,##0.00;[Red]-#,##0.00", "-1,234.50", "float:-1234.5"},
      {KLNumber, "0.256", "0.0%", "25.6%", "float:0.256"},
      {KLNumber, "12345", "0.00E+00", "1.23E+04", "int:12345"},
      {KLNumber, "-3", "0;(0)", "(3)", "int:-3"},
      {KLNumber, "0", "0;-0;\"zero\"", "zero", "int:0"},
      {KLNumber, "1.5", "# ?/?", "1 1/2", "float:1.5", "1    1/2   "},
      {KLNumber, "42", "\"Total: \"0\" kg\"", "Total: 42 kg", "int:42"},
      {KLNumber, "1234.5", "[$\xE2\x82\xAC-407] #,##0.00", "\xE2\x82\xAC 1,234.50", "float:1234.5"},
      // Gnumeric has no display factor.
      {KLNumber, "1234567", "#,##0,", "1,235", "int:1234567", "1,234,567"},
      {KLNumber, "1.5", "[h]:mm", "36:00", "float:1.5"},
      // Untranslatable: the default format, never a wrong one.
      {KLNumber, "2.5", "0.0 B", "2.5", "float:2.5"},
      {KLDateTime, "2026-12-21T08:30:00", "dd.mm.yyyy", "21.12.2026",
       "datetime:2026-12-21T08:30:00"},
      {KLDateTime, "2026-12-21T08:30:00", "yyyy-mm-dd hh:mm", "2026-12-21 08:30",
       "datetime:2026-12-21T08:30:00"},
      {KLDateTime, "2026-12-21T08:30:05", "h:mm:ss AM/PM", "8:30:05 AM",
       "datetime:2026-12-21T08:30:05"},
      {KLDateTime, "2026-12-21", "dddd, mmmm d, yyyy", "Monday, December 21, 2026",
       "datetime:2026-12-21T00:00:00"},
      // Date cells whose style shows no date get the default date formats.
      {KLDateTime, "2026-12-21T08:30:00", "", "2026-12-21 08:30:00",
       "datetime:2026-12-21T08:30:00"},
      {KLDateTime, "2026-12-21", "0.00", "2026-12-21", "datetime:2026-12-21T00:00:00"},
      // Gnumeric shows a text cell's text only.
      {KLString, "text", "\"[\"@\"]\"", "[text]", "str:text", "text"},
      {KLString, "<B>bold</B> and <I>italic</I>", "", "bold and italic", "str:bold and italic"},
      {KLString, "R&amp;D <Font html:Color=\"#FF0000\">red</Font>", "", "R&D red", "str:R&D red"},
      // No style: the default style's format, from styles.xml.
      {KLNumber, "3.14159", "", "3.142", "float:3.14159"},
  };
  return rows;
}

void BuildFormatsWorkbook(TKelvane& workbook) {
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  // The name returns in the keys, as "Formats!A1", and in the name of the CSV file, so the tests
  // depend on it.
  sheet.SetName("Formats");
  const std::vector<FormatRow>& rows = Rows();
  sheet.SetColumnCount(1);
  sheet.SetRowCount(static_cast<int32_t>(rows.size()));
  sheet.SetColumnWidths(0, 200);
  // Reaches the cells left without a style of their own: the last row's 3.14159 shows as 3.142
  // only through this format.
  workbook.Styles().DefaultStyle().SetNumberFormat("0.000");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    TKCell& cell = *sheet.Cell(0, static_cast<int32_t>(r));
    cell.SetCellType(rows[r].type);
    cell.SetData(rows[r].data);
    if (rows[r].code.empty()) continue;
    // The old count is the index of the style appended next. Each row with a code gets a separate
    // style, so no format can affect another row.
    const int32_t style = workbook.Styles().Count();
    workbook.Styles().SetCount(style + 1);
    workbook.Styles().Items(style).SetNumberFormat(rows[r].code);
    cell.SetCellStyle(style);
  }
  // A comment with markup too (shown: LibreOffice drops hidden comments on conversion).
  sheet.Cell(0, 0)->SetShowComment(true);
  // Without this the comment would count as hidden and be missing from LibreOffice's flat export,
  // where the text properties test looks for "note".
  sheet.Cell(0, 0)->SetAlwaysShowComment(true);
  sheet.Cell(0, 0)->SetCommentAuthor("Anna");
  // The tags must become formatting, not text: SheetJS has to read "note plain", and LibreOffice
  // has to keep "note" as a bold span.
  sheet.Cell(0, 0)->SetComment("<B>note</B> plain");
}

// GoogleTest makes a new object for each test, so each one has its own directory and package, and
// the fixed file names cannot collide.
class ODSFormatsReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildFormatsWorkbook(workbook_);
    package_ = work_.Path() + "formats.ods";
    // A fatal failure in SetUp keeps the test body from running, so no reader is started on a
    // package that was not saved.
    ASSERT_EQ(SaveODSToFile(workbook_, package_), 0);
  }

  // Converts the package with LibreOffice (a profile of this test's own) into out/.
  void Convert(const std::string& filter) {
    // The filter can hold blanks and parentheses, as the CSV one does, so it is quoted like the
    // paths.
    const std::string command = "'" KELVANE_RUN_OFFICE "' 300 -env:UserInstallation=file://" +
                                work_.Path() + "profile --headless --convert-to " +
                                ShellQuoted(filter) + " --outdir " +
                                ShellQuoted(work_.Path() + "out") + " " + ShellQuoted(package_);
    const std::string log = work_.Path() + "soffice.log";
    // A fatal failure leaves Convert only, not the test that called it.
    ASSERT_EQ(RunCommand(command, log), 0) << ReadFile(log);
  }

  TKelvane workbook_;
  TempDir work_;
  // The converted files take their base name "formats" from this path.
  std::string package_;
};

TEST_F(ODSFormatsReaders, EveryKindOfFormatValidates) {
  if (!HaveProgram("jing")) return;
  const std::string folder = work_.Path() + "folder/";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(SaveODSToFolder(workbook_, folder), 0);
  // The two members that hold formats: the cells' own styles are in content.xml, the default style
  // in styles.xml.
  for (const char* member : {"content.xml", "styles.xml"}) {
    const std::string log = work_.Path() + "jing.log";
    RunCommand("jing -i " + ShellQuoted(kSchemaDir + "OpenDocument-v1.2-os-schema.rng") + " " +
                   ShellQuoted(folder + member),
               log);
    std::istringstream lines(ReadFile(log));
    // One failure for each message, so a single run lists all the formats the schema rejects.
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line.rfind("[warning]", 0) != 0) ADD_FAILURE() << member << ": " << line;
  }
}

// LibreOffice's CSV export with "save cell contents as shown".
TEST_F(ODSFormatsReaders, LibreOfficeShowsTheFormattedValues) {
  if (!HaveProgram("soffice")) return;
  Convert("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1");
  std::istringstream lines(ReadFile(work_.Path() + "out/formats-Formats.csv"));
  std::vector<std::string> shown;
  for (std::string line; std::getline(lines, line);) {
    // Takes off the quotes the export puts around a field, such as one with a comma: "1,234.50" in
    // quotes becomes the bare text. The length check keeps a lone quote from counting as both
    // ends.
    if (line.size() > 1 && line.front() == '"' && line.back() == '"')
      line = line.substr(1, line.size() - 2);
    shown.push_back(line);
  }
  const std::vector<FormatRow>& rows = Rows();
  // Fatal, since the loop indexes both lists with r. The sheet has one column, so a line is
  // exactly one cell.
  ASSERT_EQ(shown.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(shown[r], rows[r].shown) << rows[r].data << " as " << rows[r].code;
}

// Gnumeric's text export with the cells' formats kept.
TEST_F(ODSFormatsReaders, GnumericShowsTheFormattedValues) {
  if (!HaveProgram("ssconvert")) return;
  const std::string text = work_.Path() + "formats.txt";
  const std::string log = work_.Path() + "ssconvert.log";
  // preserve asks for the values as formatted. With quoting off, a line is the cell's text itself
  // and nothing has to be stripped, unlike in the CSV.
  ASSERT_EQ(RunCommand("timeout 300 ssconvert --export-type=Gnumeric_stf:stf_assistant -O " +
                           ShellQuoted("format=preserve quoting-mode=never") + " " +
                           ShellQuoted(package_) + " " + ShellQuoted(text),
                       log),
            0)
      << ReadFile(log);
  std::istringstream lines(ReadFile(text));
  std::vector<std::string> shown;
  for (std::string line; std::getline(lines, line);)
    shown.push_back(line);
  const std::vector<FormatRow>& rows = Rows();
  ASSERT_EQ(shown.size(), rows.size()) << ReadFile(text);
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(shown[r], rows[r].gnumeric.empty() ? rows[r].shown : rows[r].gnumeric)
        << rows[r].data << " as " << rows[r].code;
}

// LibreOffice keeps the spans' properties: its own flat ODF names a text style with them.
TEST_F(ODSFormatsReaders, LibreOfficeKeepsTheTextProperties) {
  if (!HaveProgram("soffice")) return;
  Convert("fods");
  const std::string fods = ReadFile(work_.Path() + "out/formats.fods");
  // Goes from a span's text to its style's definition. The ">" before the text means the span must
  // consist of exactly this text. If a step fails, the "<no ...>" answer lacks the expected
  // property, so the case fails and says which step it was.
  const auto spanStyle = [&fods](const std::string& text) -> std::string {
    const std::size_t at = fods.find(">" + text + "</text:span>");
    if (at == std::string::npos) return "<no span of " + text + ">";
    // The last style name before the text belongs to the span's own start tag. The 17 below is the
    // length of the searched text, so begin is the first character of the name.
    const std::size_t name = fods.rfind("text:style-name=\"", at);
    const std::size_t begin = name + 17;
    const std::string style = fods.substr(begin, fods.find('"', begin) - begin);
    const std::size_t definition = fods.find("<style:style style:name=\"" + style + "\"");
    if (definition == std::string::npos) return "<no style " + style + ">";
    return fods.substr(definition, fods.find("</style:style>", definition) - definition);
  };
  // The first three spans come from text cells, "note" from the comment on the first cell.
  const std::pair<std::string, std::string> cases[] = {
      {"bold", "fo:font-weight=\"bold\""},
      {"italic", "fo:font-style=\"italic\""},
      {"red", "fo:color=\"#ff0000\""},
      {"note", "fo:font-weight=\"bold\""},
  };
  for (const auto& [text, property] : cases) {
    const std::string style = spanStyle(text);
    EXPECT_NE(style.find(property), std::string::npos) << text << ": " << style;
  }
}

TEST_F(ODSFormatsReaders, PandasReadsNumbersDatesAndPlainTexts) {
  const auto cells = ReadBack(Reader::Pandas, package_);
  const std::vector<FormatRow>& rows = Rows();
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(testsupport::ValueOf(cells, "Formats!A" + std::to_string(r + 1)), rows[r].pandas)
        << rows[r].data;
  // The message shows the warning's text if there is one.
  EXPECT_EQ(cells.count("!warning"), 0u) << testsupport::ValueOf(cells, "!warning");
}

TEST_F(ODSFormatsReaders, SheetJSReadsTheTextWithoutTags) {
  const auto cells = ReadBack(Reader::SheetJS, package_);
  const std::vector<FormatRow>& rows = Rows();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Only texts without a number format: there the shown text is the stored text minus its tags.
    // With a format it is not, as "text" is shown as "[text]".
    if (rows[r].type != KLString || !rows[r].code.empty()) continue;
    EXPECT_EQ(testsupport::ValueOf(cells, "Formats!A" + std::to_string(r + 1)),
              "s:" + rows[r].shown);
  }
  EXPECT_EQ(testsupport::ValueOf(cells, "Formats!A1.c"), "note plain");
}

}  // namespace
}  // namespace kelvane
