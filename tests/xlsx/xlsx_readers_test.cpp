// Real readers open the package and read back what the model holds: openpyxl (without a
// warning), pandas, SheetJS, LibreOffice (values, computed formulas, and the styles of its
// flat ODF export) and Gnumeric (values, computed formulas). Each test works in a folder of
// its own and gives LibreOffice its own profile, so the tests can run in parallel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "tests/support/readers.h"
#include "tests/support/testsupport.h"
#include "xlsx_test_support.h"

namespace kelvane {
namespace {

using namespace testsupport;
using namespace xlsxtest;

// One entry of what a reader reports. A key names a sheet and a cell, with a suffix for anything
// but the value: .f for a formula, .z for a number format, .c and .ca for a comment and its
// author, .l for a link. Keys that begin with an exclamation mark concern the workbook. Cell
// values carry the type the reader gave them, as in float:1.5, and line breaks are spelled as a
// backslash and an n.
struct Expected {
  const char* key;
  const char* value;
};

// Saves the feature workbook; without cached results, the numeric formulas show only what
// a reader computes.
std::string SaveFeatures(const TempFolder& folder, bool cachedResults) {
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  // B3 of the first sheet (=B2*2) and C2 of the second (=A2*-0.75) lose their stored results. A
  // reader then has to work out 3 and -7.5 itself; with the results in the file, the right numbers
  // would prove nothing about how it reads the formulas.
  if (!cachedResults) {
    workbook.Sheets().Sheet(0)->Cell(1, 2)->SetData("");
    workbook.Sheets().Sheet(1)->Cell(2, 1)->SetData("");
  }
  const std::string file = folder.File("features.xlsx");
  // 0 means success. An assertion is not possible here, since it can be used only in functions
  // that return void.
  EXPECT_EQ(SaveXLSXToFile(workbook, file), 0);
  return file;
}

// Checks the listed keys alone, so a reader may report more than a test asks for. A key that was
// not reported comes back as a placeholder text and fails like a wrong value, with the key in the
// message.
void ExpectItems(const std::map<std::string, std::string>& items,
                 std::initializer_list<Expected> expected) {
  for (const Expected& e : expected)
    EXPECT_EQ(ValueOf(items, e.key), e.value) << e.key;
}

TEST(XLSXReaders, OpenpyxlReadsValuesStylesAndSheetOptionsWithoutWarning) {
  TempFolder folder;
  // Saved with the cached results because openpyxl computes nothing: int:3 in B3 is the stored
  // value, while the .f key holds the formula it belongs to.
  const auto items = ReadBack(Reader::Openpyxl, SaveFeatures(folder, true));
  // The warning key exists just when the reader gave a warning, so the placeholder for a missing
  // key is the good outcome.
  EXPECT_EQ(ValueOf(items, "!warning"), "<missing>");
  // Some values change their form on the way. The error in C5 is reported as text, the column
  // width 19.046875 as 19.0469, and the marked-up E5 as its words without the tags. The spaces
  // around E3 have to survive, and so do the ampersand and brackets in the second sheet's name,
  // which is part of its keys.
  ExpectItems(items, {
                         {"!props.creator", "Ann Author"},
                         {"!props.lastModifiedBy", "Bob Last"},
                         {"!props.created", "2026-01-02T03:04:05"},
                         {"!active", "Data & <more>"},
                         {"Report!A1", "str:Name"},
                         {"Report!A1.font", "bold,name=Arial,size=10,color=FF000000"},
                         {"Report!A1.fill", "solid,FFFFFFCC"},
                         {"Report!A1.align", "center,None,"},
                         {"Report!A1.border", "left=thin,right=thin,top=thin,bottom=thin"},
                         {"Report!A2", "str:\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
                         {"Report!B2", "float:1.5"},
                         {"Report!B2.z", "0.00"},
                         {"Report!C2", "bool:True"},
                         {"Report!D2", "datetime:2011-03-14T09:05:03"},
                         {"Report!E2", "str:Line one\\nLine two"},
                         {"Report!E2.align", "None,top,wrap"},
                         {"Report!A3.font", "italic,underline,name=default,size=14,color=FFFF0000"},
                         {"Report!A3.fill", "mediumGray,FF808080"},
                         {"Report!B3", "int:3"},
                         {"Report!B3.f", "=B2*2"},
                         {"Report!C3", "bool:False"},
                         {"Report!D3", "datetime:2026-01-02T00:00:00"},
                         {"Report!D3.z", "yyyy-mm-dd"},
                         {"Report!E3", "str:  spaced  "},
                         {"Report!A4.c", "Check this\\nplease"},
                         {"Report!A4.ca", "Anna"},
                         {"Report!B4", "float:1.23456789"},
                         {"Report!E4", "str:Example"},
                         {"Report!E4.l", "https://example.org/a?b=1&c=2"},
                         {"Report!E4.tip", "Open\\nit"},
                         {"Report!C5", "str:#DIV/0!"},
                         {"Report!D5", "str:Namex"},
                         {"Report!D5.f", "=A1&\"x\""},
                         {"Report!E5", "str:Bold and italic"},
                         {"Report!F6", "str:hidden column"},
                         {"Report!merges", "A5:B5"},
                         {"Report!C:width", "19.0469"},
                         {"Report!F:hidden", "true"},
                         {"Report!3:height", "30"},
                         {"Report!6:hidden", "true"},
                         {"Report!page.orientation", "landscape"},
                         {"Report!page.paperSize", "8"},
                         {"Report!page.firstPageNumber", "3"},
                         {"Report!margin.left", "0.393701"},
                         {"Report!margin.top", "0.984252"},
                         {"Report!margin.header", "0.511811"},
                         {"Report!header", "Report"},
                         {"Report!footer", "Page &P"},
                         {"Report!tab", "FFFF0000"},
                         {"Data & <more>!A2", "int:10"},
                         {"Data & <more>!B2", "float:-2.5"},
                         {"Data & <more>!C2", "float:-7.5"},
                         {"Data & <more>!C2.f", "=A2*-0.75"},
                         {"Data & <more>!rtl", "true"},
                         {"Data & <more>!protected", "true"},
                     });
}

// pandas gives a table of values, so styles and links play no part and the shape is checked in
// their place. 6x6 includes the hidden column F and the hidden row 6: hiding must not remove data.
TEST(XLSXReaders, PandasReadsTypedValues) {
  TempFolder folder;
  // Formula results are taken from the file as stored, so without the cached 3 and -7.5 there
  // would be no number to read in those cells.
  const auto items = ReadBack(Reader::Pandas, SaveFeatures(folder, true));
  EXPECT_EQ(ValueOf(items, "!warning"), "<missing>");
  ExpectItems(items, {
                         {"Report!shape", "6x6"},
                         {"Report!A1", "str:Name"},
                         {"Report!A2", "str:\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
                         {"Report!B2", "float:1.5"},
                         {"Report!C2", "bool:True"},
                         {"Report!D2", "datetime:2011-03-14T09:05:03"},
                         {"Report!E2", "str:Line one\\nLine two"},
                         {"Report!B3", "int:3"},
                         {"Report!C3", "bool:False"},
                         {"Report!D3", "datetime:2026-01-02T00:00:00"},
                         {"Report!E3", "str:  spaced  "},
                         {"Report!B4", "float:1.23456789"},
                         {"Report!D5", "str:Namex"},
                         {"Report!E5", "str:Bold and italic"},
                         {"Report!F6", "str:hidden column"},
                         {"Data & <more>!shape", "2x3"},
                         {"Data & <more>!B2", "float:-2.5"},
                         {"Data & <more>!C2", "float:-7.5"},
                     });
}

// SheetJS gives the displayed text beside the value: B2 is 1.5, and its .w is 1.50 through the
// format 0.00. Types are single letters, and an error has one of its own, where openpyxl's report
// has text. The file stores dates without a time zone; here they are reported as UTC, with the
// same clock time as in the model.
TEST(XLSXReaders, SheetJSReadsValuesFormulasFormatsCommentsAndLinks) {
  TempFolder folder;
  const auto items = ReadBack(Reader::SheetJS, SaveFeatures(folder, true));
  ExpectItems(items, {
                         {"Report!A1", "s:Name"},
                         {"Report!B2", "n:1.5"},
                         {"Report!B2.w", "1.50"},
                         {"Report!B2.z", "0.00"},
                         {"Report!C2", "b:true"},
                         {"Report!D2", "d:2011-03-14T09:05:03.000Z"},
                         {"Report!E2", "s:Line one\\nLine two"},
                         {"Report!B3", "n:3"},
                         {"Report!B3.f", "B2*2"},
                         {"Report!D3", "d:2026-01-02T00:00:00.000Z"},
                         {"Report!D3.w", "2026-01-02"},
                         {"Report!E3", "s:  spaced  "},
                         {"Report!A4.c", "Check this\\nplease"},
                         {"Report!B4", "n:1.23456789"},
                         {"Report!C5", "e:#DIV/0!"},
                         {"Report!D5.f", "A1&\"x\""},
                         {"Report!E5", "s:Bold and italic"},
                         {"Report!merges", "A5:B5"},
                         {"Report!F:hidden", "true"},
                         {"Report!6:hidden", "true"},
                         {"Data & <more>!B2", "n:-2.5"},
                         {"Data & <more>!C2.f", "A2*-0.75"},
                     });
  // SheetJS hands relationship targets and tool tips on with their character references
  // undecoded; decoded, they are the model's.
  EXPECT_EQ(ValueOf(items, "Report!E4.l"), "https://example.org/a?b=1&amp;c=2");
  EXPECT_EQ(ValueOf(items, "Report!E4.tip"), "Open&#10;it");
}

// Runs a shell command with its output in log; the exit status.
int RunLogged(const std::string& command, const std::string& log) {
  // Both output streams go to the log, so that a failing test can print what the program said. The
  // redirection belongs to the last command in the text, so a caller with several commands has to
  // put them in parentheses. Quoting the arguments is up to the caller as well.
  const int status = std::system((command + " >" + ShellQuoted(log) + " 2>&1").c_str());
  // A command ended by a signal has no exit status. The -1 lies outside the 0 to 255 of a normal
  // exit and cannot be taken for one.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program that is not installed is a failure and not a skip, so a machine without the readers
// does not pass unnoticed. Callers return at once on false, which spares them a second error from
// the shell. The name goes into the command as it is and has to be a plain word.
bool HaveProgram(const std::string& name) {
  if (std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0) return true;
  ADD_FAILURE() << name << " is not installed; scripts/install-deps.sh test installs it";
  return false;
}

void ConvertWithLibreOffice(const TempFolder& folder, const std::string& file,
                            const std::string& filter) {
  // KELVANE_RUN_OFFICE must be defined as a string literal when this is compiled, since it is
  // joined to the literals on both sides. The profile lies in the test's own folder because two
  // LibreOffice processes cannot share one. The result goes to the folder out, under the base name
  // of the input file.
  const std::string command = "'" KELVANE_RUN_OFFICE "' 300 -env:UserInstallation=file://" +
                              folder.File("profile") + " --headless --convert-to " +
                              ShellQuoted(filter) + " --outdir " + ShellQuoted(folder.File("out")) +
                              " " + ShellQuoted(file);
  const std::string log = folder.File("soffice.log");
  // The log is printed with the failure, but the test goes on: callers read the output next, and
  // their comparisons fail too if it was not made.
  EXPECT_EQ(RunLogged(command, log), 0) << ReadFile(log);
}

// Gives a csv file for each sheet, named after the workbook file and the sheet, as in
// features-Report.csv. Dates come out as their cells show them, while B2 is 1.5 in spite of its
// format 0.00.
const char* const kCsvFilter =
    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1";

TEST(XLSXReaders, LibreOfficeReadsEveryCellAndComputesTheFormulas) {
  if (!HaveProgram("soffice")) return;
  TempFolder folder;
  // Saved without the cached results, so the 3 in B3 and the -7.5 in the second sheet are
  // LibreOffice's own.
  ConvertWithLibreOffice(folder, SaveFeatures(folder, false), kCsvFilter);
  // Most rows end in a comma because the hidden column F is exported as well, and it is empty down
  // to row 6. B5 is covered by the merged A5 and leaves an empty field. The line break in E2 stays
  // inside its quotes, so that row takes two lines of the file.
  EXPECT_EQ(ReadFile(folder.File("out/features-Report.csv")),
            "Name,Value,Flag,When,Note,\n"
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82,1.5,TRUE,03/14/2011 09:05:03,"
            "\"Line one\nLine two\",\n"
            "Sum,3,FALSE,2026-01-02,  spaced  ,\n"
            "Commented,1.23456789,,,Example,\n"
            "Merged,,#DIV/0!,Namex,Bold and italic,\n"
            "Hidden,,,,,hidden column\n");
  // The sheet's name goes into the file name as it stands, with its ampersand, spaces and
  // brackets.
  EXPECT_EQ(ReadFile(folder.File("out/features-Data & <more>.csv")), "x,y,\n10,-2.5,-7.5\n");
}

// The text of the style:style element called name.
std::string StyleNamed(const std::string& fods, const std::string& name) {
  // The quote after the name is part of the search, so a style ce1 would not be confused with
  // ce10. If there is no such style, the result names it: no property is found in that text, and
  // the caller's failure says what was missing.
  const std::size_t start = fods.find("<style:style style:name=\"" + name + "\"");
  if (start == std::string::npos) return "<no style " + name + ">";
  // Ends just before the closing tag, so the property elements inside the style are included.
  return fods.substr(start, fods.find("</style:style>", start) - start);
}

// The start tag of the table cell whose first paragraph is text.
std::string CellHolding(const std::string& fods, const std::string& text) {
  // The whole paragraph has to equal text, and the first match in the document counts. Text is
  // compared in the form the file holds, after number formatting: 1.5 shown with two decimals is
  // found as 1.50.
  const std::size_t at = fods.find("<text:p>" + text + "</text:p>");
  if (at == std::string::npos) return "<no cell " + text + ">";
  // Searching backwards from the paragraph leads to the nearest cell start tag before it, which is
  // that of the cell around it.
  const std::size_t start = fods.rfind("<table:table-cell ", at);
  return fods.substr(start, fods.find('>', start) + 1 - start);
}

// Goes from the text to the cell and on to the style: CellHolding gives the start tag, the tag
// gives the style's name, and StyleNamed gives the element. If the cell was not found, its
// placeholder has no style name either, so the result is another placeholder and not some
// unrelated style.
std::string StyleOfCell(const std::string& fods, const std::string& text) {
  const std::string cell = CellHolding(fods, text);
  const std::string marker = "table:style-name=\"";
  const std::size_t at = cell.find(marker);
  if (at == std::string::npos) return "<unstyled " + text + ">";
  const std::size_t start = at + marker.size();
  return StyleNamed(fods, cell.substr(start, cell.find('"', start) - start));
}

TEST(XLSXReaders, LibreOfficeKeepsStylesMergesCommentsAndLinks) {
  if (!HaveProgram("soffice")) return;
  TempFolder folder;
  ConvertWithLibreOffice(folder, SaveFeatures(folder, true), "fods");
  const std::string fods = ReadFile(folder.File("out/features.fods"));
  // Cells are picked by their text; Line one is the first paragraph of E2. The properties are the
  // ODF terms for what the workbook sets: a thin border comes back as 0.74pt, wrapped text as a
  // wrap option, and an unlocked cell as one whose protection is none.
  const struct {
    const char* cell;
    std::vector<const char*> properties;
  } cases[] = {
      {"Name",
       {"fo:font-weight=\"bold\"", "fo:background-color=\"#ffffcc\"",
        "fo:border=\"0.74pt solid #000000\"", "fo:text-align=\"center\"",
        "style:font-name=\"Arial\""}},
      {"Sum",
       {"fo:font-style=\"italic\"", "fo:color=\"#ff0000\"", "fo:font-size=\"14pt\"",
        "style:text-underline-style=\"solid\"", "style:rotation-angle=\"45\"",
        "style:cell-protect=\"none\""}},
      {"Line one", {"fo:wrap-option=\"wrap\"", "style:vertical-align=\"top\""}},
  };
  for (const auto& c : cases)
    for (const char* property : c.properties)
      EXPECT_NE(StyleOfCell(fods, c.cell).find(property), std::string::npos)
          << c.cell << ": " << property << "\n"
          << StyleOfCell(fods, c.cell);
  // Finding B2 under 1.50 shows that the format 0.00 was applied to the text; the style has to
  // refer to a number format as well.
  EXPECT_NE(StyleOfCell(fods, "1.50").find("style:data-style-name="), std::string::npos);
  EXPECT_NE(CellHolding(fods, "Merged").find("table:number-columns-spanned=\"2\""),
            std::string::npos);
  // Asks for a displayed note, so a hidden one would not do. The assertion that follows is needed
  // because substr throws when it is given npos as a start.
  const std::size_t comment = fods.find("<office:annotation office:display=\"true\"");
  ASSERT_NE(comment, std::string::npos);
  const std::string annotation =
      fods.substr(comment, fods.find("</office:annotation>", comment) - comment);
  // The line break in the comment separates two paragraphs, so its lines are looked for one by
  // one.
  EXPECT_NE(annotation.find(">Check this</text:p>"), std::string::npos) << annotation;
  EXPECT_NE(annotation.find(">please</text:p>"), std::string::npos) << annotation;
  EXPECT_NE(fods.find("<text:a xlink:href=\"https://example.org/a?b=1&amp;c=2\""),
            std::string::npos);
  // ODF marks hidden rows and columns as collapsed.
  EXPECT_NE(fods.find("table:visibility=\"collapse\""), std::string::npos);
  EXPECT_NE(fods.find("table:name=\"Data &amp; &lt;more&gt;\" table:style-name"),
            std::string::npos);
}

// Marked-up texts: a cell in a 14 pt italic blue Arial style, whose runs look like the rest
// of the cell, and a comment, whose runs look like a comment without tags.
std::string SaveRichTexts(const TempFolder& folder) {
  TKelvane workbook;
  workbook.Styles().SetCount(1);
  // The font differs from the default in name, size, colour and slant, so a run that fell back to
  // the default would be noticed. The low byte of the colour is red, which makes 0xFF0000 blue;
  // LibreOffice reports it as #0000ff.
  TFont& font = workbook.Styles().Items(0).Font();
  font.SetName("Arial");
  font.SetSize(14);
  font.SetColor(0xFF0000);
  font.SetStyle(TFontStyles{fsItalic});
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Rich");
  sheet.SetColumnCount(2);
  sheet.SetRowCount(2);
  // Three runs: the middle one has no tag of its own and still has to appear in the cell's font.
  sheet.Cell(0, 0)->SetData("<B>Bold</B> plain <Font Color=\"#00FF00\">green</Font>");
  sheet.Cell(0, 0)->SetCellStyle(0);
  TKCell& noted = *sheet.Cell(1, 0);
  noted.SetData("noted");
  noted.SetComment("<B>Bold</B> and <I>italic</I> &amp; <Font Color=\"#FF0000\">red</Font>");
  noted.SetCommentAuthor("Ann");
  noted.SetShowComment(true);
  noted.SetAlwaysShowComment(true);
  // A2 has a comment but no data. The longest of its three lines has 32 characters, against 21 in
  // the single line of B1's comment, and the test of the box sizes relies on both differences. The
  // name ends in an underscore because long is a keyword.
  TKCell& long_ = *sheet.Cell(0, 1);
  long_.SetComment("A longer comment of three lines:\nthe second\nand the third");
  long_.SetShowComment(true);
  long_.SetAlwaysShowComment(true);
  const std::string file = folder.File("rich.xlsx");
  EXPECT_EQ(SaveXLSXToFile(workbook, file), 0);
  return file;
}

TEST(XLSXReaders, OpenpyxlAndSheetJSReadRichTextInCellsAndComments) {
  TempFolder folder;
  const std::string file = SaveRichTexts(folder);
  // openpyxl joins the runs to one text, so this half shows that no character is lost between
  // them, the spaces around plain included. The formatting is left to SheetJS below.
  const auto openpyxl = ReadBack(Reader::Openpyxl, file);
  EXPECT_EQ(ValueOf(openpyxl, "!warning"), "<missing>");
  // The reference in the comment has become a plain ampersand. The empty run written ahead of a
  // comment's runs adds no text here and no span to the HTML below.
  ExpectItems(openpyxl, {{"Rich!A1", "str:Bold plain green"},
                         {"Rich!B1.c", "Bold and italic & red"},
                         {"Rich!B1.ca", "Ann"}});
  // SheetJS shows runs as HTML: bold, italic and the size; every run of the cell in its 14 pt
  // italic font, the comment's in the default 10 pt.
  ExpectItems(ReadBack(Reader::SheetJS, file),
              {{"Rich!A1", "s:Bold plain green"},
               {"Rich!A1.h",
                "<span style=\"font-size:14pt;\"><b><i>Bold</b></i></span>"
                "<span style=\"font-size:14pt;\"><i> plain </i></span>"
                "<span style=\"font-size:14pt;\"><i>green</i></span>"},
               {"Rich!B1.c", "Bold and italic & red"},
               {"Rich!B1.ch",
                "<span style=\"font-size:10pt;\"><b>Bold</b></span>"
                "<span style=\"font-size:10pt;\"> and </span>"
                "<span style=\"font-size:10pt;\"><i>italic</i></span>"
                "<span style=\"font-size:10pt;\"> & </span>"
                "<span style=\"font-size:10pt;\">red</span>"}});
}

// The text properties of the span in part (of the flat export fods) that holds text.
std::string SpanProperties(const std::string& fods, const std::string& part,
                           const std::string& text) {
  // Matches the end of the span's start tag together with its text, so the position found is the
  // quote that closes the style name. That needs the style name to be the tag's last attribute,
  // and text to be escaped as it is in the file.
  const std::size_t at = part.find("\">" + text + "</text:span>");
  if (at == std::string::npos) return "<no span " + text + ">";
  // From the closing quote back to the opening one; what lies between them is the style name.
  const std::size_t start = part.rfind('"', at - 1) + 1;
  // Looked up in the whole export, because part is a slice of it that need not contain the style.
  const std::string style = StyleNamed(fods, part.substr(start, at - start));
  // Narrows the result to the text properties, so that a property of another element in the same
  // style cannot match.
  const std::size_t properties = style.find("<style:text-properties");
  return style.substr(properties, style.find("/>", properties) - properties);
}

TEST(XLSXReaders, LibreOfficeShowsEachRunInItsCellsFontOrAsAPlainComment) {
  if (!HaveProgram("soffice")) return;
  TempFolder folder;
  ConvertWithLibreOffice(folder, SaveRichTexts(folder), "fods");
  const std::string fods = ReadFile(folder.File("out/rich.fods"));
  // The first annotation is B1's, and A1 is written before it, so this position divides the cell's
  // spans from the comment's. Bold occurs in both, with different fonts, which is why the two are
  // searched apart.
  const std::size_t noteStart = fods.find("<office:annotation");
  ASSERT_NE(noteStart, std::string::npos);
  const std::string cell = fods.substr(0, noteStart);
  const std::string note = fods.substr(noteStart, fods.find("</office:annotation>") - noteStart);
  const struct {
    // Refers to cell or note above, and both outlive the table.
    const std::string& part;
    const char* text;
    std::vector<const char*> present;
    // Properties that must not leak in from a neighbouring run, as bold might from Bold into the
    // text after it.
    std::vector<const char*> absent;
  } cases[] = {
      // The cell: every run Arial 14 pt italic, blue unless its tag says otherwise.
      {cell,
       "Bold",
       {"fo:font-weight=\"bold\"", "fo:font-style=\"italic\"", "fo:font-size=\"14pt\"",
        "style:font-name=\"Arial\"", "fo:color=\"#0000ff\""},
       {}},
      {cell,
       " plain ",
       {"fo:font-style=\"italic\"", "fo:font-size=\"14pt\"", "style:font-name=\"Arial\"",
        "fo:color=\"#0000ff\""},
       {"fo:font-weight=\"bold\""}},
      {cell,
       "green",
       {"fo:color=\"#00ff00\"", "fo:font-size=\"14pt\"", "fo:font-style=\"italic\""},
       {}},
      // The comment: the first run keeps its own properties too.
      {note, "Bold", {"fo:font-weight=\"bold\"", "fo:font-size=\"10pt\""}, {}},
      {note, " and ", {"fo:font-weight=\"normal\"", "fo:font-style=\"normal\""}, {}},
      {note, "italic", {"fo:font-style=\"italic\"", "fo:font-weight=\"normal\""}, {}},
      {note, " &amp; ", {"fo:font-style=\"normal\"", "fo:font-weight=\"normal\""}, {}},
      {note, "red", {"fo:color=\"#ff0000\"", "fo:font-size=\"10pt\""}, {}},
  };
  for (const auto& c : cases) {
    const std::string properties = SpanProperties(fods, c.part, c.text);
    for (const char* property : c.present)
      EXPECT_NE(properties.find(property), std::string::npos) << c.text << ": " << property << "\n"
                                                              << properties;
    // A span that was not found would lack these properties too. The one case that lists any has
    // present ones as well, so it cannot pass in that way.
    for (const char* property : c.absent)
      EXPECT_EQ(properties.find(property), std::string::npos) << c.text << ": " << property << "\n"
                                                              << properties;
  }
}

// Gnumeric keeps runs as attribute spans [property=value:start:end]: the cell's italic 14 pt
// blue over the whole text, the tags' bold and green; the comment's 10 pt with its tags.
TEST(XLSXReaders, GnumericReadsTheRunsOfCellsAndComments) {
  if (!HaveProgram("ssconvert")) return;
  TempFolder folder;
  const std::string file = SaveRichTexts(folder);
  const std::string log = folder.File("ssconvert.log");
  // A .gnumeric file is gzipped XML, so zcat unpacks it into rich.xml. The parentheses let the log
  // take the messages of both commands, and the && keeps zcat from running after a failed
  // conversion. A failure stops the test, as there would be no XML to search.
  ASSERT_EQ(RunLogged("(timeout 300 ssconvert " + ShellQuoted(file) + " " +
                          ShellQuoted(folder.File("rich.gnumeric")) + " && zcat " +
                          ShellQuoted(folder.File("rich.gnumeric")) + " >" +
                          ShellQuoted(folder.File("rich.xml")) + ")",
                      log),
            0)
      << ReadFile(log);
  const std::string xml = ReadFile(folder.File("rich.xml"));
  // Positions count characters from 0 and exclude the end: in the cell Bold is 0 to 4, plain with
  // its spaces 4 to 11, and green 11 to 16, so blue stops where green begins. Sizes are in 1024ths
  // of a point: 14 * 1024 = 14336 and 10 * 1024 = 10240. In the comment the ampersand counts as
  // one character, which puts red at 18 to 21.
  for (const char* expected :
       {"ValueFormat=\"@[bold=1:0:4][italic=1:0:16][color=00x00xff:0:11][size=14336:0:16]"
        "[color=00xffx00:11:16]\">Bold plain green</gnm:Cell>",
        "Author=\"Ann\" Text=\"Bold and italic &amp; red\" TextFormat=\"@[bold=1:0:4]"
        "[color=00x00x00:0:18][size=10240:0:21][italic=1:9:15][color=ffx00x00:18:21]\""})
    EXPECT_NE(xml.find(expected), std::string::npos) << expected;
}

// One length attribute (svg:x, svg:width, ...) of an annotation start tag, in inches.
double Inches(const std::string& annotation, const std::string& attribute) {
  // The space before the name and the equal sign after it make the match exact, so svg:x is not
  // found inside a longer attribute name.
  const std::size_t at = annotation.find(" " + attribute + "=\"");
  if (at == std::string::npos) return -1;
  // The 3 covers the space, the equal sign and the opening quote. stod stops at the first
  // character that is no part of a number, so 1.5in gives 1.5; no unit is converted, and the
  // lengths have to be in inches.
  return std::stod(annotation.substr(at + attribute.size() + 3));
}

// Each note box as LibreOffice places it: sized to its text, beside its own cell.
TEST(XLSXReaders, LibreOfficeShowsEachNoteBoxSizedToItsTextBesideItsCell) {
  if (!HaveProgram("soffice")) return;
  TempFolder folder;
  ConvertWithLibreOffice(folder, SaveRichTexts(folder), "fods");
  const std::string fods = ReadFile(folder.File("out/rich.fods"));
  std::vector<std::string> notes;  // B1's one line, then A2's three
  // Just the start tags are collected, as position and size are attributes there. Each search
  // begins one past the last match, so the loop ends after the final note.
  for (std::size_t at = fods.find("<office:annotation "); at != std::string::npos;
       at = fods.find("<office:annotation ", at + 1))
    notes.push_back(fods.substr(at, fods.find('>', at) - at));
  // Asserted because both entries are indexed next. Notes come in the order of their cells, row by
  // row, so B1's is the first.
  ASSERT_EQ(notes.size(), 2u);
  const std::string& line = notes[0];
  const std::string& lines = notes[1];
  // Three lines against one (and the margins), 32 characters against 21.
  EXPECT_GT(Inches(lines, "svg:height"), 2 * Inches(line, "svg:height")) << line << "\n" << lines;
  // By the writer's measure of 7.33 pixels a character at 10 pt, the widths are 32 * 7.33 + 20 =
  // 255 and 21 * 7.33 + 20 = 174 pixels, a ratio of about 1.47. The heights are 60 and 27, a ratio
  // of about 2.2. The bounds of 1.3 and 2 leave some room for the conversion to inches.
  EXPECT_GT(Inches(lines, "svg:width"), 1.3 * Inches(line, "svg:width")) << line << "\n" << lines;
  // B1's note begins right of column B, A2's right of column A and lower.
  EXPECT_GT(Inches(line, "svg:x"), Inches(lines, "svg:x") + 0.5) << line << "\n" << lines;
  // A2's box starts 17 - 7 = 10 pixels down, B1's at 2. From the left they start at 79 and 143
  // pixels, 64 apart or 0.67 inches, which is what the 0.5 above allows for.
  EXPECT_GT(Inches(lines, "svg:y"), Inches(line, "svg:y")) << line << "\n" << lines;
}

// A sheet as wide as the format's grid is written (a wider one is refused) and every reader
// finds its last column, XFD.
TEST(XLSXReaders, ReadersFindTheLastColumnOfASheetAsWideAsTheGrid) {
  TempFolder folder;
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  // Leaves first in A1 and last in XFD2, as the keys below show; XFD is column 16384.
  FillGridWideSheet(*workbook.Sheets().Sheet(0), "Wide");
  const std::string file = folder.File("wide.xlsx");
  ASSERT_EQ(SaveXLSXToFile(workbook, file), 0);
  const auto openpyxl = ReadBack(Reader::Openpyxl, file);
  EXPECT_EQ(ValueOf(openpyxl, "!warning"), "<missing>");
  ExpectItems(openpyxl, {{"Wide!A1", "str:first"}, {"Wide!XFD2", "str:last"}});
  ExpectItems(ReadBack(Reader::SheetJS, file), {{"Wide!A1", "s:first"}, {"Wide!XFD2", "s:last"}});
  // Placed after the other two readers, so their checks run even where LibreOffice is not
  // installed.
  if (!HaveProgram("soffice")) return;
  ConvertWithLibreOffice(folder, file, kCsvFilter);
  // 16384 columns are separated by 16383 commas. The first row is its value followed by empty
  // fields, the second is empty up to the value in the last column, so a column lost or added
  // anywhere would change the text.
  EXPECT_EQ(ReadFile(folder.File("out/wide-Wide.csv")),
            "first" + std::string(16383, ',') + "\n" + std::string(16383, ',') + "last\n");
}

TEST(XLSXReaders, GnumericReadsTheValuesAndComputesTheFormulas) {
  if (!HaveProgram("ssconvert")) return;
  TempFolder folder;
  // No results are stored for the two numeric formulas, so the 3 and -7.5 expected below are
  // Gnumeric's own.
  const std::string file = SaveFeatures(folder, false);
  const std::string log = folder.File("ssconvert.log");
  // With -S each sheet goes to a file of its own, and %n in the name becomes the sheet's number
  // from 0, hence sheet0.csv and sheet1.csv. A failed run stops the test and prints the log,
  // before files are read that were not written.
  ASSERT_EQ(RunLogged("timeout 300 ssconvert -S " + ShellQuoted(file) + " " +
                          ShellQuoted(folder.File("sheet%n.csv")),
                      log),
            0)
      << ReadFile(log);
  // The values are those LibreOffice gives, but the spelling is Gnumeric's: dates have slashes
  // with the year first, and fields that contain a space are quoted. The comparison holds for
  // these conventions as well as for the data.
  EXPECT_EQ(ReadFile(folder.File("sheet0.csv")),
            "Name,Value,Flag,When,Note,\n"
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82,1.5,TRUE,\"2011/03/14 09:05:03\","
            "\"Line one\nLine two\",\n"
            "Sum,3,FALSE,2026/01/02,\"  spaced  \",\n"
            "Commented,1.23456789,,,Example,\n"
            "Merged,,#DIV/0!,Namex,\"Bold and italic\",\n"
            "Hidden,,,,,\"hidden column\"\n");
  EXPECT_EQ(ReadFile(folder.File("sheet1.csv")), "x,y,\n10,-2.5,-7.5\n");
}

}  // namespace
}  // namespace kelvane
