// Real readers open the written documents: xmllint, LibreOffice and Gnumeric.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../fuzz/wellformed.h"
#include "kelvane/spreadsheetml/spreadsheetml.h"
#include "richworkbook.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

using Table = std::vector<std::vector<std::string>>;

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Exit status of a shell command, its output going to log.
int RunCommand(const std::string& command, const std::string& log) {
  const int status = std::system((command + " >" + Quoted(log) + " 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

#define REQUIRE_PROGRAM(program) \
  ASSERT_TRUE(Installed(program)) << program << " is missing: run scripts/install-deps.sh test"

// Rows of a CSV text (comma, double quotes, CR LF or LF line ends, quoted line breaks).
Table ParseCsv(const std::string& text) {
  Table rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  if (any) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

void ExpectSheet(const test::ExpectedSheet& expected, const std::string& csvPath,
                 const char* reader) {
  const std::string csv = ReadFile(csvPath);
  ASSERT_FALSE(csv.empty()) << reader << ": no output " << csvPath;
  EXPECT_EQ(ParseCsv(csv), expected.rows) << reader << " read sheet " << expected.name << ":\n"
                                          << csv;
}

std::string SaveRichWorkbook(const TempFolder& folder) {
  TKelvane workbook;
  test::BuildRichWorkbook(workbook);
  const std::string path = folder.File("rich.xml");
  EXPECT_EQ(SaveSpreadsheetMLToFile(workbook, path), 0);
  return path;
}

std::string SofficeCommand(const TempFolder& folder) {
  return "'" KELVANE_RUN_OFFICE "' 180 -env:UserInstallation=file://" + folder.Path() +
         "/profile --headless --norestore";
}

TEST(ReadersTest, LibreOfficeReadsEveryCell) {
  REQUIRE_PROGRAM("soffice");
  TempFolder folder;
  const std::string document = SaveRichWorkbook(folder);
  // Comma, double quote, UTF-8, raw values (not as shown), every sheet to its own file.
  const std::string filter =
      "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1";
  ASSERT_EQ(RunCommand(SofficeCommand(folder) + " --convert-to " + Quoted(filter) + " --outdir " +
                           Quoted(folder.File("csv")) + " " + Quoted(document),
                       folder.File("soffice.log")),
            0)
      << ReadFile(folder.File("soffice.log"));
  for (const test::ExpectedSheet& sheet : test::RichWorkbookValues())
    ExpectSheet(sheet, folder.File("csv/rich-" + sheet.name + ".csv"), "LibreOffice");
}

// The style named by the first table cell whose start tag contains marker.
std::string StyleOfCell(const std::string& fods, const std::string& marker) {
  for (std::size_t at = fods.find("<table:table-cell "); at != std::string::npos;
       at = fods.find("<table:table-cell ", at + 1)) {
    const std::string tag = fods.substr(at, fods.find('>', at) - at);
    if (tag.find(marker) == std::string::npos) continue;
    const std::string key = "table:style-name=\"";
    const std::size_t name = tag.find(key);
    if (name == std::string::npos) return "";
    const std::size_t start = name + key.size();
    const std::string style = tag.substr(start, tag.find('"', start) - start);
    const std::size_t definition = fods.find("<style:style style:name=\"" + style + "\"");
    if (definition == std::string::npos) return "";
    return fods.substr(definition, fods.find("</style:style>", definition) - definition);
  }
  return "";
}

TEST(ReadersTest, LibreOfficeSeesMergedAreaAndFonts) {
  REQUIRE_PROGRAM("soffice");
  TempFolder folder;
  const std::string document = SaveRichWorkbook(folder);
  ASSERT_EQ(RunCommand(SofficeCommand(folder) + " --convert-to fods --outdir " +
                           Quoted(folder.File("fods")) + " " + Quoted(document),
                       folder.File("soffice.log")),
            0)
      << ReadFile(folder.File("soffice.log"));
  const std::string fods = ReadFile(folder.File("fods/rich.fods"));
  ASSERT_FALSE(fods.empty());

  // The title spans the four columns of its row and is bold, white on blue.
  const std::string title = StyleOfCell(fods, "table:number-columns-spanned=\"4\"");
  EXPECT_NE(title.find("fo:font-weight=\"bold\""), std::string::npos) << title;
  EXPECT_NE(title.find("fo:background-color=\"#000080\""), std::string::npos) << title;
  EXPECT_NE(title.find("fo:color=\"#ffffff\""), std::string::npos) << title;
  // Merged cells row by row: the area is exactly one row high.
  EXPECT_NE(fods.find("table:number-columns-spanned=\"4\" table:number-rows-spanned=\"1\""),
            std::string::npos);
  // The header cells are italic with a bottom border.
  EXPECT_NE(fods.find("fo:font-style=\"italic\""), std::string::npos);
  EXPECT_NE(fods.find("fo:border-bottom="), std::string::npos);
  // LibreOffice 7.4 imports no Comment element of this format (neither this writer's nor
  // one shaped as other producers write it), so the comment cannot be checked here; the
  // golden document and the worksheet tests pin its markup.
}

// LibreOffice's own filter for this format reads TabColorIndex as an index into the
// palette; the detected default import ignores it.
TEST(ReadersTest, LibreOfficeReadsTheTabColourAsAPaletteIndex) {
  REQUIRE_PROGRAM("soffice");
  TempFolder folder;
  const std::string document = SaveRichWorkbook(folder);
  ASSERT_EQ(RunCommand(SofficeCommand(folder) + " --infilter=" + Quoted("MS Excel 2003 XML") +
                           " --convert-to fods --outdir " + Quoted(folder.File("fods")) + " " +
                           Quoted(document),
                       folder.File("soffice.log")),
            0)
      << ReadFile(folder.File("soffice.log"));
  const std::string fods = ReadFile(folder.File("fods/rich.fods"));
  ASSERT_FALSE(fods.empty());
  // The data sheet's tab is green (0x0000FF00); no other sheet has a tab colour.
  const std::size_t at = fods.find("table:tab-color=\"");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(fods.substr(at, 25), "table:tab-color=\"#00ff00\"");
  EXPECT_EQ(fods.find("table:tab-color=\"", at + 1), std::string::npos);
}

TEST(ReadersTest, GnumericReadsEveryCell) {
  REQUIRE_PROGRAM("ssconvert");
  TempFolder folder;
  const std::string document = SaveRichWorkbook(folder);
  // --recalc: Gnumeric keeps the stored (here empty) value of a formula otherwise.
  ASSERT_EQ(RunCommand("HOME=" + Quoted(folder.Path()) +
                           " timeout 120 ssconvert --recalc -S -T Gnumeric_stf:stf_assistant -O " +
                           Quoted("format=raw separator=, eol=unix") + " " + Quoted(document) +
                           " " + Quoted(folder.File("sheet%n.csv")),
                       folder.File("ssconvert.log")),
            0)
      << ReadFile(folder.File("ssconvert.log"));
  const std::vector<test::ExpectedSheet> sheets = test::RichWorkbookValues();
  for (std::size_t i = 0; i < sheets.size(); ++i)
    ExpectSheet(sheets[i], folder.File("sheet" + std::to_string(i) + ".csv"), "Gnumeric");
}

// Texts that try to break the document: control bytes, stray markup, entities.
void BuildHostileWorkbook(TKelvane& workbook) {
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("a<b>&\"c\"\x01\tname");
  sheet.SetColumnCount(3);
  sheet.SetRowCount(3);
  const char* texts[] = {"\x01\x02\x0B\x0C\x1F control",
                         "<>x</>",
                         "<B =\"v\">x</B>",
                         "<B a='1\">x</B>",
                         "<B a=\"1\" a=\"2\">x</B>",
                         "<B>x</B a=\"1\">",
                         "<B a=\"1\"b=\"2\">x</B>",
                         "<1B>x</1B>",
                         "R&D; &nbsp; &; &#0; &#x1; &#xD800; &#65;"};
  int32_t i = 0;
  for (const char* text : texts) {
    TKCell& cell = *sheet.Cell(i % 3, i / 3);
    cell.SetData(text);
    cell.SetComment(text);
    cell.SetShowComment(true);
    cell.SetFormula(text);
    cell.SetHRef(text);
    cell.SetHRefScreenTip(text);
    cell.SetCommentAuthor(text);
    ++i;
  }
  workbook.Styles().SetCount(1);
  workbook.Styles().Items(0).Font().SetName("\x01<font>&");
  workbook.Styles().Items(0).SetNumberFormat("\x1F\"0\"&<");
}

TEST(ReadersTest, XmllintAcceptsEveryDocument) {
  REQUIRE_PROGRAM("xmllint");
  TempFolder folder;
  TKelvane hostile;
  BuildHostileWorkbook(hostile);
  const std::string hostilePath = folder.File("hostile.xml");
  ASSERT_EQ(SaveSpreadsheetMLToFile(hostile, hostilePath), 0);
  for (const std::string& path : {SaveRichWorkbook(folder), hostilePath}) {
    EXPECT_EQ(RunCommand("xmllint --noout " + Quoted(path), folder.File("xmllint.log")), 0)
        << ReadFile(folder.File("xmllint.log"));
    std::string error;
    EXPECT_TRUE(fuzz::CheckWellFormed(ReadFile(path), error)) << path << ": " << error;
  }
}

// The fuzz targets trust the checker, so it must agree with xmllint.
TEST(ReadersTest, WellFormednessCheckerAgreesWithXmllint) {
  REQUIRE_PROGRAM("xmllint");
  struct Case {
    const char* document;
    bool wellFormed;
  };
  const Case cases[] = {
      {"<a/>", true},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<?pi x?><a b='1' c=\"2\">"
       "t&amp;&lt;&gt;&quot;&apos;&#10;&#x41;<b/><!-- c --></a>\r\n",
       true},
      {"<a><b></a></b>", false},
      {"<a></b>", false},
      {"<a>", false},
      {"<a/><b/>", false},
      {"<a b=\"1\" b=\"2\"/>", false},
      {"<a b=1/>", false},
      {"<a b=\"1\"c=\"2\"/>", false},
      {"<a b=\"<\"/>", false},
      {"<a>&nbsp;</a>", false},
      {"<a>R&D</a>", false},
      {"<a>&#1;</a>", false},
      {"<a>&#xD800;</a>", false},
      {"<a>\x01</a>", false},
      {"<a>x<y</a>", false},
      {"<a>]]></a>", false},
      {"<1a/>", false},
      {"<a></a >", true},
      {"< a/>", false},
      {"<a>\xD0\x9F\xD1\x80\xD0\xB8</a>", true},
      {"<?xml version=\"1.0\"?><a/><?xml version=\"1.0\"?>", false},
  };
  TempFolder folder;
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = folder.File("case" + std::to_string(n++) + ".xml");
    WriteFile(path, c.document);
    const bool lint = RunCommand("xmllint --noout " + Quoted(path), folder.File("log")) == 0;
    std::string error;
    const bool checker = fuzz::CheckWellFormed(c.document, error);
    EXPECT_EQ(lint, c.wellFormed) << "xmllint on " << c.document;
    EXPECT_EQ(checker, c.wellFormed) << "checker on " << c.document << ": " << error;
  }
}

}  // namespace
}  // namespace kelvane
