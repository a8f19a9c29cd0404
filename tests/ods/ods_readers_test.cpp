// Real readers open what the writer produced: LibreOffice, Gnumeric and the ODF 1.2 schema
// checked with jing. Each test works in a folder of its own and gives LibreOffice its own
// profile, so the tests can run in parallel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "ods_programs.h"
#include "ods_test_support.h"

namespace kelvane {
namespace {

using namespace odstest;
using testsupport::ShellQuoted;

std::string SavedPackage(const TempDir& folder) {
  TKelvane workbook;
  BuildRichWorkbook(workbook);
  const std::string package = folder.Path() + "rich.ods";
  // EXPECT rather than ASSERT, because the fatal form needs a function returning void. After a
  // failed save the path is still returned, and the reader step then fails too.
  EXPECT_EQ(SaveODSToFile(workbook, package), 0);
  return package;
}

// Converts package with LibreOffice into folder out/ of work; the log on failure.
void ConvertWithLibreOffice(const TempDir& work, const std::string& package,
                            const std::string& filter) {
  const std::string command = "'" KELVANE_RUN_OFFICE "' 300 -env:UserInstallation=file://" +
                              work.Path() + "profile --headless --convert-to " +
                              ShellQuoted(filter) + " --outdir " +
                              ShellQuoted(work.Path() + "out") + " " + ShellQuoted(package);
  const std::string log = work.Path() + "soffice.log";
  // The log is read only if the command fails, as the streamed message is evaluated on failure
  // only.
  EXPECT_EQ(RunCommand(command, log), 0) << ReadFile(log);
}

bool IsBlank(const std::string& text) {
  // An empty string counts as blank, since nothing in it differs from white space.
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The start tag of the last element called name that begins before position at.
std::string StartTagBefore(const std::string& xml, std::size_t at, const std::string& name) {
  // The space after the name keeps a longer element name with the same beginning from matching. It
  // also means that elements without attributes are passed over.
  const std::size_t start = xml.rfind("<" + name + " ", at);
  if (start == std::string::npos) return "<none>";
  return xml.substr(start, xml.find('>', start) + 1 - start);
}

// The start tag of the table cell whose content begins with the paragraph text.
std::string CellHolding(const std::string& fods, const std::string& text) {
  const std::string paragraph = "<text:p>" + text + "</text:p>";
  // The same paragraph text may occur in several places, so each occurrence is tried until one
  // directly follows its cell's start tag.
  for (std::size_t at = fods.find(paragraph); at != std::string::npos;
       at = fods.find(paragraph, at + 1)) {
    const std::string tag = StartTagBefore(fods, at, "table:table-cell");
    const std::size_t end = fods.rfind(tag, at) + tag.size();
    // Only white space may lie between the tag and the paragraph. A paragraph inside a comment, or
    // one after a comment, is therefore rejected: "Commented" would not be found by this function,
    // which is why the comment test looks for it differently.
    if (IsBlank(fods.substr(end, at - end))) return tag;
  }
  return "<no such cell>";
}

// The text from the first occurrence of from to the end of the next occurrence of to.
std::string Span(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return "";
  // The search for the end starts at the opening match, and the result includes both markers. If
  // either is missing the result is empty, so the checks made on it fail instead of matching
  // elsewhere in the document.
  const std::size_t end = text.find(to, start);
  return end == std::string::npos ? "" : text.substr(start, end + to.size() - start);
}

TEST(ODSReaders, LibreOfficeReadsEveryCellAsCsv) {
  if (!HaveProgram("soffice")) return;
  TempDir work;
  const std::string package = SavedPackage(work);
  // Comma, double quote, UTF-8, raw values, every sheet into a file of its own.
  ConvertWithLibreOffice(work, package,
                         "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,"
                         "false,false,-1");
  // Shorter rows are padded with commas to the width of the sheet. The text with a line break is
  // quoted and spans two physical lines, so this must be compared as a whole and not line by line.
  EXPECT_EQ(ReadFile(work.Path() + "out/rich-Report.csv"),
            "Name,Value,Flag,Note\n"
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82,1.5,TRUE,\"Line one\nLine two\"\n"
            "Sum,3,FALSE,Example\n"
            "Commented,1.23456789,,\n"
            "Merged,,2011-03-14,\n"
            "Hidden,,,\n");
  // The formula's stored result is 7.5 as well; the next test shows it is recomputed.
  EXPECT_EQ(ReadFile(work.Path() + "out/rich-Data & <more>.csv"), "x,y,\n10,-2.5,7.5\n");
}

TEST(ODSReaders, LibreOfficeEvaluatesTheFormulas) {
  if (!HaveProgram("soffice")) return;
  TempDir work;
  TKelvane workbook;
  BuildRichWorkbook(workbook);
  // Cell takes the column first: these are the result beside "Sum" and the third column of the
  // second row in the other sheet. With 0 stored for both, the expected 3 and 7.5 can only come
  // from a calculation by LibreOffice.
  workbook.Sheets().Sheet(0)->Cell(1, 2)->SetData("0");
  workbook.Sheets().Sheet(1)->Cell(2, 1)->SetData("0");
  ASSERT_EQ(SaveODSToFile(workbook, work.Path() + "rich.ods"), 0);
  ConvertWithLibreOffice(work, work.Path() + "rich.ods",
                         "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,"
                         "false,false,-1");
  EXPECT_NE(ReadFile(work.Path() + "out/rich-Report.csv").find("\nSum,3,FALSE,"),
            std::string::npos);
  EXPECT_EQ(ReadFile(work.Path() + "out/rich-Data & <more>.csv"), "x,y,\n10,-2.5,7.5\n");
}

TEST(ODSReaders, LibreOfficeKeepsMergedAreaCommentLinkAndFormatting) {
  if (!HaveProgram("soffice")) return;
  TempDir work;
  const std::string package = SavedPackage(work);
  // The flat form puts the whole document into one XML file, so cells, styles and comments can be
  // searched without unpacking.
  ConvertWithLibreOffice(work, package, "fods");
  const std::string fods = ReadFile(work.Path() + "out/rich.fods");

  const std::string merged = CellHolding(fods, "Merged");
  EXPECT_NE(merged.find("table:number-columns-spanned=\"2\""), std::string::npos) << merged;
  EXPECT_NE(merged.find("table:number-rows-spanned=\"1\""), std::string::npos) << merged;

  const std::string annotation =
      Span(fods, "<office:annotation office:display=\"true\"", "</office:annotation>");
  for (const char* part :
       {"<dc:creator>Anna</dc:creator>", ">Check this</text:p>", ">please</text:p>"})
    EXPECT_NE(annotation.find(part), std::string::npos) << part << "\n" << annotation;
  // The cell's own paragraph must be the first thing after the comment. 26 is the length of the
  // expected text: 8 for the opening tag, 9 for the word and 9 for the closing tag.
  const std::size_t afterComment = fods.find(annotation) + annotation.size();
  EXPECT_EQ(fods.substr(fods.find_first_not_of(" \r\n", afterComment), 26),
            "<text:p>Commented</text:p>");
  EXPECT_NE(fods.find("<text:a xlink:href=\"https://example.org/a?b=1&amp;c=2\""),
            std::string::npos);

  // The header cells' style is bold, centred, with a background and a border.
  const std::string header = CellHolding(fods, "Name");
  // LibreOffice assigns its own style names, so the name is read from the header cell first and
  // its definition is looked up afterwards.
  const std::vector<std::string> name = ValuesBetween(header, "table:style-name=\"", "\"");
  ASSERT_EQ(name.size(), 1u) << header;
  const std::string style =
      Span(fods, "<style:style style:name=\"" + name[0] + "\"", "</style:style>");
  for (const char* property : {"fo:font-weight=\"bold\"", "fo:background-color=\"#ffffcc\"",
                               "fo:border=\"0.74pt solid #000000\"", "fo:text-align=\"center\""})
    EXPECT_NE(style.find(property), std::string::npos) << property << "\n" << style;
  EXPECT_NE(fods.find("style:rotation-angle=\"45\""), std::string::npos);
  EXPECT_NE(fods.find("fo:break-before=\"page\""), std::string::npos);
  const std::size_t hidden = fods.find("<text:p>Hidden</text:p>");
  ASSERT_NE(hidden, std::string::npos);
  // Going back from the paragraph, the nearest row start tag is the row that holds it, and the
  // collapsed state must be on that row.
  const std::string row = StartTagBefore(fods, hidden, "table:table-row");
  EXPECT_NE(row.find("table:visibility=\"collapse\""), std::string::npos) << row;
}

std::set<std::string> CsvFields(const std::string& csv) {
  std::set<std::string> fields;
  std::string field;
  for (const char ch : csv) {
    // A simple split that knows nothing of quotes: a quoted text with a line break becomes two
    // fields with a stray quote each. Empty fields are dropped, and order and duplicates are lost
    // in the set. A field counts only once a comma or newline ends it.
    if (ch == ',' || ch == '\n') {
      if (!field.empty()) fields.insert(field);
      field.clear();
    } else {
      field += ch;
    }
  }
  return fields;
}

TEST(ODSReaders, GnumericReadsTheValuesAndTexts) {
  if (!HaveProgram("ssconvert")) return;
  TempDir work;
  const std::string package = SavedPackage(work);
  const std::string log = work.Path() + "ssconvert.log";
  // With -S each sheet goes to a file of its own, and %n stands for the sheet number, counted from
  // 0.
  ASSERT_EQ(RunCommand("timeout 300 ssconvert -S " + ShellQuoted(package) + " " +
                           ShellQuoted(work.Path() + "sheet%n.csv"),
                       log),
            0)
      << ReadFile(log);
  const std::set<std::string> report = CsvFields(ReadFile(work.Path() + "sheet0.csv"));
  // For the first sheet only the presence of these values is tested, so other fields do not
  // matter. The second sheet, below, must match exactly.
  for (const char* value :
       {"1.5", "TRUE", "3", "FALSE", "1.23456789", "Name", "Sum", "Merged",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "Example", "Commented",
        // the date cell as a date, in Gnumeric's own date format
        "2011/03/14"})
    EXPECT_TRUE(report.count(value)) << value;
  EXPECT_EQ(CsvFields(ReadFile(work.Path() + "sheet1.csv")),
            (std::set<std::string>{"x", "y", "10", "-2.5", "7.5"}));
}

// jing's error messages for one member, without the file position in front.
std::vector<std::string> SchemaErrors(const TempDir& work, const std::string& schema,
                                      const std::string& member) {
  const std::string log = work.Path() + "jing.log";
  // The exit status is ignored on purpose: jing returns a failure for an invalid document, and the
  // messages in the log are the real result. The log is overwritten by each call, so it must be
  // read before the next one.
  RunCommand(
      "jing -i " + ShellQuoted(kSchemaDir + schema) + " " + ShellQuoted(work.Path() + member), log);
  std::vector<std::string> errors;
  std::istringstream lines(ReadFile(log));
  const std::string marker = ": error: ";
  for (std::string line; std::getline(lines, line);)
    if (const std::size_t at = line.find(marker); at != std::string::npos)
      errors.push_back(line.substr(at + marker.size()));
  return errors;
}

TEST(ODSReaders, EveryMemberValidates) {
  if (!HaveProgram("jing")) return;
  TKelvane workbook;
  BuildRichWorkbook(workbook);
  TempDir work;
  ASSERT_EQ(SaveODSToFolder(workbook, work.Path()), 0);
  const std::string odf = "OpenDocument-v1.2-os-schema.rng";
  const std::string manifest = "OpenDocument-v1.2-os-manifest-schema.rng";
  using Errors = std::vector<std::string>;
  // Comparing with an empty list, rather than testing the size, prints the schema messages when a
  // member is invalid. The manifest has a schema separate from that of the other members.
  EXPECT_EQ(SchemaErrors(work, odf, "content.xml"), Errors{});
  EXPECT_EQ(SchemaErrors(work, odf, "styles.xml"), Errors{});
  EXPECT_EQ(SchemaErrors(work, odf, "meta.xml"), Errors{});
  EXPECT_EQ(SchemaErrors(work, odf, "settings.xml"), Errors{});
  EXPECT_EQ(SchemaErrors(work, manifest, "META-INF/manifest.xml"), Errors{});
}

}  // namespace
}  // namespace kelvane
