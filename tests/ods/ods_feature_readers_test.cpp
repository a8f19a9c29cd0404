// The feature workbook, which sets every model property somewhere, read back by real
// readers: the ODF 1.2 schemas (jing), pandas, SheetJS, LibreOffice and Gnumeric must see
// what the model holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "../support/featureworkbook.h"
#include "../support/readers.h"
#include "ods_programs.h"
#include "ods_test_support.h"

namespace kelvane {
namespace {

using namespace odstest;
using namespace testsupport::feature;
using testsupport::BuildFeatureWorkbook;
using testsupport::ShellQuoted;

// Every message jing gives for the members of an unpacked package in folder.
std::vector<std::string> SchemaErrors(const std::string& folder) {
  // Empty when the members are valid. Each entry starts with the member's name, because the same
  // list collects the messages of five runs.
  std::vector<std::string> errors;
  // folder must end with a slash, since names are appended to it as they are. The log then lands
  // beside the folder, not among the package's members: "x/folder/" gives "x/folder/../jing.log",
  // a path that resolves only once the folder exists.
  const std::string log = folder + "../jing.log";
  const auto check = [&](const std::string& schema, const std::string& member) {
    // The option -i turns off jing's ID and IDREF checks. The command's exit status is not used:
    // the messages in the log decide, after the launcher's own notes are filtered out.
    RunCommand("jing -i " + ShellQuoted(kSchemaDir + schema) + " " + ShellQuoted(folder + member),
               log);
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);)
      // The launcher's notes about optional libraries are not about the document.
      if (!line.empty() && line.rfind("[warning]", 0) != 0) errors.push_back(member + ": " + line);
  };
  // These four members share the document schema; the manifest is written in a vocabulary of its
  // own and needs the other one.
  for (const char* member : {"content.xml", "styles.xml", "meta.xml", "settings.xml"})
    check("OpenDocument-v1.2-os-schema.rng", member);
  check("OpenDocument-v1.2-os-manifest-schema.rng", "META-INF/manifest.xml");
  return errors;
}

// Writes each entry below folder, which must end with a slash because the entry's name is appended
// directly. The folder itself need not exist yet.
void Unpack(const std::string& package, const std::string& folder) {
  for (const ZipEntry& entry : ReadZip(package)) {
    const std::filesystem::path path = folder + entry.name;
    // Names may hold directories: "META-INF/manifest.xml" needs META-INF before the file can be
    // opened. Directories that are already there are no error, so this can run for each entry.
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes as they were packed. The temporary stream closes at the end of
    // the statement, so the file is complete before the next entry is handled.
    std::ofstream(path, std::ios::binary) << entry.bytes;
  }
}

// Both ways of saving are checked with the same workbook: first the folder as written, then the
// zipped package after unpacking it again, so a member that differs only in the package is noticed
// too.
TEST(ODSFeatureReaders, PackageAndFolderValidateWithoutAnyError) {
  if (!HaveProgram("jing")) return;
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  TempDir work;
  const std::string folder = work.Path() + "folder/";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(SaveODSToFolder(workbook, folder), 0);
  // Comparing with an empty vector instead of testing empty() makes a failure print the schema
  // messages themselves.
  EXPECT_EQ(SchemaErrors(folder), std::vector<std::string>{});
  ASSERT_EQ(SaveODSToFile(workbook, work.Path() + "feature.ods"), 0);
  const std::string unpacked = work.Path() + "unpacked/";
  Unpack(work.Path() + "feature.ods", unpacked);
  EXPECT_EQ(SchemaErrors(unpacked), std::vector<std::string>{});
}

// Builds and saves a fresh feature workbook in work and returns the package's path. The check is
// an EXPECT because ASSERT macros need a function that returns void. The base name "feature"
// matters: LibreOffice derives the name of its converted file from it.
std::string SavedFeaturePackage(const TempDir& work) {
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  const std::string package = work.Path() + "feature.ods";
  EXPECT_EQ(SaveODSToFile(workbook, package), 0);
  return package;
}

// "B3" for column 1, row 2.
std::string CellName(int32_t column, int32_t row) {
  // One letter is all this can make, so the column must lie in 0 to 25. Rows count from 0 in the
  // model and from 1 in the name. The Gnumeric test turns the name back into indexes with the same
  // assumption.
  return std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
}

// What a reader must see of each cell of the feature sheet that holds a value, as a number,
// a boolean or the exact text; type words as the reader spells them. Left out: date cells
// (their own tests), cells with a comment (pandas counts the comment as text) and texts of
// several lines (pandas joins paragraphs without a separator).
struct ExpectedValue {
  // Sheet name, "!" and cell name, the form in which the readers' results are looked up.
  std::string key;
  char kind;  // 'n' number, 'b' boolean, 's' text
  // "true" or "false" for a boolean, the cell's data for a text, empty for a number.
  std::string text;
  // Meaningful for kind 'n' only; 0 otherwise.
  double number;
  // Set when the cell has a formula. The Gnumeric test skips such cells, while the pandas and
  // SheetJS tests compare the stored result.
  bool formula;
};

// Derives the expectations from the model, so a cell added to the feature sheet is checked without
// touching the tests. Sheet 0 must be the one named kSheet, as the keys are built from that name.
// The entries own their strings and do not depend on the workbook afterwards.
std::vector<ExpectedValue> FeatureValues(const TKelvane& workbook) {
  std::vector<ExpectedValue> values;
  const TKSheet& sheet = *workbook.Sheets().Sheet(0);
  for (int32_t r = 0; r < sheet.RowCount(); ++r)
    for (int32_t c = 0; c < sheet.ColumnCount(); ++c) {
      const TKCell& cell = *sheet.Cell(c, r);
      // What is skipped here has to be checked by name elsewhere: the SheetJS test lists the text
      // of two lines in E2 and the comments of C4 and D4 itself.
      if (cell.Data().empty() || cell.ShowComment() || cell.CellType() == KLDateTime ||
          cell.Data().find('\n') != std::string::npos)
        continue;
      const std::string key = std::string(kSheet) + "!" + CellName(c, r);
      // The type picks the kind. Dates are already gone at this point, so whatever is neither
      // number nor boolean is compared as text, character by character.
      if (cell.CellType() == KLNumber)
        values.push_back({key, 'n', "", TextToFloat(cell.Data(), 0), !cell.Formula().empty()});
      else if (cell.CellType() == KLBoolean)
        values.push_back({key, 'b', TextToBool(cell.Data(), false) ? "true" : "false", 0,
                          !cell.Formula().empty()});
      else
        values.push_back({key, 's', cell.Data(), 0, !cell.Formula().empty()});
    }
  return values;
}

// Compares one value in the "type:value" form the readers report, such as "float:-2.5". The type
// words differ between readers, so the caller passes them. It returns void so that the ASSERT
// below can leave it early.
void ExpectValue(const std::map<std::string, std::string>& items, const ExpectedValue& expected,
                 const char* numberType, const char* boolType, const char* textType,
                 const char* trueText) {
  const std::string value = testsupport::ValueOf(items, expected.key);
  // The comparisons below do not name the cell; the trace adds its key and the text that was read
  // to any failure among them.
  SCOPED_TRACE(expected.key + " read as " + value);
  switch (expected.kind) {
    case 'n': {
      const std::string prefix = std::string(numberType) + ":";
      // rfind with position 0 finds the prefix only at the very start. The check is fatal because
      // std::stod would throw on a text such as "<missing>". It leaves this function alone, so the
      // caller's loop goes on with the next cell.
      ASSERT_EQ(value.rfind(prefix, 0), 0u);
      // Exact equality on purpose of a full round trip: the digits in the file must give back the
      // same double, while their spelling may differ, as "1.50" and "1.5" do.
      EXPECT_EQ(std::stod(value.substr(prefix.size())), expected.number);
      break;
    }
    case 'b':
      EXPECT_EQ(value,
                std::string(boolType) + ":" + (expected.text == "true" ? trueText : "False"));
      break;
    default:
      EXPECT_EQ(value, std::string(textType) + ":" + expected.text);
  }
}

TEST(ODSFeatureReaders, PandasReadsNumbersBooleansAndExactTexts) {
  TempDir work;
  const std::string package = SavedFeaturePackage(work);
  const auto items = testsupport::ReadBack(testsupport::Reader::Pandas, package);
  // SavedFeaturePackage keeps its workbook to itself, so the model is built a second time. This
  // relies on BuildFeatureWorkbook giving the same content on each call.
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  // Numbers are expected as "float". A whole number would come back from pandas as "int" and fail
  // the prefix check, so the feature sheet's numbers need a fraction.
  for (const ExpectedValue& expected : FeatureValues(workbook)) {
    if (expected.kind == 'b')
      EXPECT_EQ(testsupport::ValueOf(items, expected.key),
                expected.text == "true" ? "bool:True" : "bool:False")
          << expected.key;
    else
      ExpectValue(items, expected, "float", "bool", "str", "True");
  }
  // Blanks at both ends kept; the second sheet read as well.
  EXPECT_EQ(testsupport::ValueOf(items, std::string(kSheet) + "!E3"), "str:  padded  ");
  // FeatureValues covers the first sheet only, so a cell of the second one is named here.
  EXPECT_EQ(testsupport::ValueOf(items, std::string(kSecondSheet) + "!B2"), "float:-2.5");
  // "<missing>" is what ValueOf gives for a key that is not there: pandas must have read the
  // package without a warning.
  EXPECT_EQ(testsupport::ValueOf(items, "!warning"), "<missing>");
}

TEST(ODSFeatureReaders, SheetJSReadsValuesMergesCommentsAndLinks) {
  TempDir work;
  const std::string package = SavedFeaturePackage(work);
  const auto items = testsupport::ReadBack(testsupport::Reader::SheetJS, package);
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  for (ExpectedValue expected : FeatureValues(workbook)) {
    // SheetJS spells booleans "true" and "false", just as the expectation holds them, so the text
    // is compared as it is.
    if (expected.kind == 'b') {
      EXPECT_EQ(testsupport::ValueOf(items, expected.key), "b:" + expected.text) << expected.key;
      continue;
    }
    ExpectValue(items, expected, "n", "b", "s", "true");
  }
  const std::string sheet = std::string(kSheet) + "!";
  // What FeatureValues cannot express. The key ending tells the kind of item: "merges" for the
  // sheet's merged areas, ".c" for a cell's comment, ".l" for its link target. Line breaks come
  // back as a backslash and an n, two characters, hence the doubled backslash in the literals.
  const std::map<std::string, std::string> expected = {
      {sheet + "merges", "A5:B6"},
      {sheet + "E3", "s:  padded  "},
      {sheet + "C4.c", std::string(kComment) + "\\nplease"},
      {sheet + "D4.c", "Shown on hover"},
      {sheet + "E2", "s:Line one\\nLine two"},
      {sheet + "F2.l", kLinkTarget},
  };
  for (const auto& [key, value] : expected)
    EXPECT_EQ(testsupport::ValueOf(items, key), value) << key;
}

// LibreOffice's flat export of the feature workbook, read once for all the cases below.
class FeatureFods {
 public:
  // The conversion happens in the constructor, so one slow office run serves the whole table of
  // cases. Failures are recorded with EXPECT, since ASSERT cannot return from a constructor; the
  // test then checks Text() before it looks anything up.
  explicit FeatureFods(const TempDir& work) {
    const std::string package = SavedFeaturePackage(work);
    // A profile inside the work directory keeps the run apart from the user's settings and from an
    // office that is already open with the usual profile.
    const std::string command = "'" KELVANE_RUN_OFFICE "' 300 -env:UserInstallation=file://" +
                                work.Path() + "profile --headless --convert-to fods --outdir " +
                                ShellQuoted(work.Path() + "out") + " " + ShellQuoted(package);
    const std::string log = work.Path() + "soffice.log";
    EXPECT_EQ(RunCommand(command, log), 0) << ReadFile(log);
    // LibreOffice keeps the base name and changes the extension: feature.ods becomes
    // out/feature.fods.
    text_ = ReadFile(work.Path() + "out/feature.fods");
  }

  const std::string& Text() const { return text_; }

  // The definition of the style a cell holding the paragraph text uses ("" without one).
  std::string CellStyle(const std::string& paragraph) const {
    // Follows the reference the way a consumer does: the paragraph leads to its cell tag, the tag
    // to a style name, the name to the definition.
    return Style(Attribute(CellTag(paragraph), "table:style-name"));
  }
  // Finds the cell from its text. The paragraph must be the whole content between the tags, as
  // escaped in the XML, so "Name" does not match a longer text and a paragraph with spans inside
  // is not found. With equal paragraphs the first in the document counts.
  std::string CellTag(const std::string& paragraph) const {
    const std::size_t at = text_.find("<text:p>" + paragraph + "</text:p>");
    if (at == std::string::npos) return "<no cell>";
    // The nearest cell tag before the paragraph is the one that contains it. The result runs from
    // "<" to ">" inclusive, with the attributes but without the cell's content.
    const std::size_t start = text_.rfind("<table:table-cell ", at);
    return text_.substr(start, text_.find('>', start) + 1 - start);
  }
  // The name must be given as it stands in the XML, with & and < escaped. The search also expects
  // table:name to be the tag's first attribute.
  std::string TableTag(const std::string& name) const {
    const std::size_t start = text_.find("<table:table table:name=\"" + name + "\"");
    if (start == std::string::npos) return "<no table>";
    return text_.substr(start, text_.find('>', start) + 1 - start);
  }
  std::string TableStyle(const std::string& name) const {
    return Style(Attribute(TableTag(name), "table:style-name"));
  }
  // The page settings hang on a chain of names: the table's style names a master page, and that
  // page names its page layout. Each step takes the name from the text the previous one returned.
  std::string MasterPage(const std::string& table) const {
    return Element("style:master-page", Attribute(TableStyle(table), "style:master-page-name"));
  }
  std::string PageLayout(const std::string& table) const {
    return Element("style:page-layout", Attribute(MasterPage(table), "style:page-layout-name"));
  }
  // One part of the header of the table's master page.
  std::string Region(const std::string& table, const std::string& region) const {
    // The header stands before the footer in a master page, so the first match is the header's
    // part.
    const std::string page = MasterPage(table);
    const std::size_t start = page.find("<" + region + ">");
    if (start == std::string::npos) return "<no " + region + ">";
    return page.substr(start, page.find("</" + region + ">", start) - start);
  }
  std::string Meta() const { return Between("<office:meta>", "</office:meta>"); }

 private:
  static std::string Attribute(const std::string& tag, const std::string& name) {
    // The blank before the name makes sure a whole attribute name is matched, not the end of a
    // longer one.
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return "";
    // The 3 stands for the blank, the equals sign and the opening quote. For table:style-name, 16
    // characters long, the value starts 19 characters after at.
    const std::size_t from = at + name.size() + 3;
    return tag.substr(from, tag.find('"', from) - from);
  }
  std::string Style(const std::string& name) const { return Element("style:style", name); }
  // The element called element whose style:name is name, up to its end tag.
  std::string Element(const std::string& element, const std::string& name) const {
    // An absent attribute arrives here as an empty name and stays empty. A name without a
    // definition gives a "<no ...>" text instead, which a failing case then prints.
    if (name.empty()) return "";
    // The closing quote is part of the search, so "ce1" does not find "ce10". style:name has to be
    // the first attribute.
    const std::size_t start = text_.find("<" + element + " style:name=\"" + name + "\"");
    if (start == std::string::npos) return "<no " + element + " " + name + ">";
    const std::size_t end = text_.find("</" + element + ">", start);
    return text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  // Keeps the opening tag and drops the closing one. Empty when the opening tag does not occur.
  std::string Between(const std::string& from, const std::string& to) const {
    const std::size_t start = text_.find(from);
    if (start == std::string::npos) return "";
    return text_.substr(start, text_.find(to, start) - start);
  }

  std::string text_;
};

TEST(ODSFeatureReaders, LibreOfficeShowsEveryProperty) {
  if (!HaveProgram("soffice")) return;
  TempDir work;
  const FeatureFods fods(work);
  // Fatal, because without an export the cases below would only repeat the same failure dozens of
  // times.
  ASSERT_FALSE(fods.Text().empty());
  // The second sheet's name as the XML spells it; the lookups work on the raw text and decode
  // nothing.
  const std::string second = "Right &amp; &lt;left&gt;";
  // Lengths come in inches or centimetres, after LibreOffice's locale: a case lists both.
  struct Case {
    const char* property;
    // Called in the loop below, not while the table is built. The lambdas refer to fods and
    // second, which therefore have to outlive the table.
    std::function<std::string()> where;
    std::vector<std::string> anyOf;  // one of them must appear
    bool present = true;             // false: none of them may appear
  } cases[] = {
      {"header bold", [&] { return fods.CellStyle("Name"); }, {"fo:font-weight=\"bold\""}},
      {"header centred", [&] { return fods.CellStyle("Name"); }, {"fo:text-align=\"center\""}},
      {"header background",
       [&] { return fods.CellStyle("Name"); },
       {"fo:background-color=\"#ffffcc\""}},
      {"header border",
       [&] { return fods.CellStyle("Name"); },
       {"fo:border=\"0.74pt solid #000000\""}},
      {"font colour", [&] { return fods.CellStyle("Name"); }, {"fo:color=\"#0000ff\""}},
      {"font name", [&] { return fods.CellStyle("Fancy"); }, {"style:font-name=\"DejaVu Serif\""}},
      {"font size", [&] { return fods.CellStyle("Fancy"); }, {"fo:font-size=\"14pt\""}},
      {"italic", [&] { return fods.CellStyle("Fancy"); }, {"fo:font-style=\"italic\""}},
      {"underline",
       [&] { return fods.CellStyle("Fancy"); },
       {"style:text-underline-style=\"solid\""}},
      {"strike-out",
       [&] { return fods.CellStyle("Fancy"); },
       {"style:text-line-through-type=\"single\""}},
      {"rotation", [&] { return fods.CellStyle("Fancy"); }, {"style:rotation-angle=\"45\""}},
      {"shrink to fit", [&] { return fods.CellStyle("Fancy"); }, {"style:shrink-to-fit=\"true\""}},
      {"double left edge",
       [&] { return fods.CellStyle("Fancy"); },
       {"fo:border-left=\"2.49pt double #0000ff\""}},
      {"dash-dot edge as dashed",
       [&] { return fods.CellStyle("Fancy"); },
       {"fo:border-top=\"1.76pt dashed #008000\""}},
      // DiagonalLeft falls from the top left corner, as the other formats draw it.
      {"falling diagonal",
       [&] { return fods.CellStyle("Fancy"); },
       {"style:diagonal-tl-br=\"1.76pt dotted #ff0000\""}},
      {"rising diagonal",
       [&] { return fods.CellStyle("Fancy"); },
       {"style:diagonal-bl-tr=\"0.74pt dashed #008000\""}},
      {"automatic alignment", [&] { return fods.CellStyle("Fancy"); }, {"fo:text-align"}, false},
      {"edges without a line", [&] { return fods.CellStyle("No line"); }, {"border"}, false},
      {"pattern's background",
       [&] { return fods.CellStyle("Pattern"); },
       {"fo:background-color=\"#ccffcc\""}},
      {"wrap", [&] { return fods.CellStyle("Line one"); }, {"fo:wrap-option=\"wrap\""}},
      {"indentation",
       [&] { return fods.CellStyle("Line one"); },
       {"fo:margin-left=\"0.278in\"", "fo:margin-left=\"0.706cm\""}},
      {"vertical text", [&] { return fods.CellStyle("Vertical"); }, {"style:direction=\"ttb\""}},
      {"justified", [&] { return fods.CellStyle("Vertical"); }, {"fo:text-align=\"justify\""}},
      {"unprotected", [&] { return fods.CellStyle("Editable"); }, {"style:cell-protect=\"none\""}},
      {"hidden formula",
       [&] { return fods.CellStyle("8.28318"); },
       {"style:cell-protect=\"protected formula-hidden\""}},
      {"boolean", [&] { return fods.CellTag("TRUE"); }, {"office:boolean-value=\"true\""}},
      // Shown as 3.14 by its number format; the value is whole.
      {"number", [&] { return fods.Text(); }, {"office:value=\"3.14159\""}},
      {"merged area",
       [&] { return fods.CellTag("Merged"); },
       {"table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\""}},
      {"comment shown",
       [&] { return fods.Text(); },
       {"<office:annotation office:display=\"true\""}},
      {"comment author", [&] { return fods.Text(); }, {"<dc:creator>Anna</dc:creator>"}},
      {"link",
       [&] { return fods.Text(); },
       {"<text:a xlink:href=\"https://example.org/k?x=1&amp;y=2\""}},
      {"column page break",
       [&] { return fods.Text(); },
       {"<style:table-column-properties fo:break-before=\"page\""}},
      {"row page break",
       [&] { return fods.Text(); },
       {"<style:table-row-properties style:row-height=\"0.178in\" fo:break-before=\"page\"",
        "<style:table-row-properties style:row-height=\"0.452cm\" fo:break-before=\"page\""}},
      {"hidden column",
       [&] { return fods.Text(); },
       {"table:visibility=\"collapse\" table:default-cell-style-name"}},
      {"tab colour", [&] { return fods.TableStyle(kSheet); }, {"table:tab-color=\"#ff0000\""}},
      {"left to right", [&] { return fods.TableStyle(kSheet); }, {"style:writing-mode=\"lr-tb\""}},
      {"right to left", [&] { return fods.TableStyle(second); }, {"style:writing-mode=\"rl-tb\""}},
      {"second tab colour",
       [&] { return fods.TableStyle(second); },
       {"table:tab-color=\"#008000\""}},
      {"protected sheet", [&] { return fods.TableTag(second); }, {"table:protected=\"true\""}},
      {"landscape",
       [&] { return fods.PageLayout(kSheet); },
       {"style:print-orientation=\"landscape\""}},
      {"A3 paper",
       [&] { return fods.PageLayout(kSheet); },
       {"fo:page-width=\"16.5354in\" fo:page-height=\"11.6929in\"",
        "fo:page-width=\"42cm\" fo:page-height=\"29.7cm\""}},
      {"left margin",
       [&] { return fods.PageLayout(kSheet); },
       {"fo:margin-left=\"0.5902in\"", "fo:margin-left=\"1.5cm\""}},
      {"right margin",
       [&] { return fods.PageLayout(kSheet); },
       {"fo:margin-right=\"0.9839in\"", "fo:margin-right=\"2.5cm\""}},
      {"header margin",
       [&] { return fods.PageLayout(kSheet); },
       {"fo:margin-top=\"0.3937in\"", "fo:margin-top=\"1cm\""}},
      {"footer margin",
       [&] { return fods.PageLayout(kSheet); },
       {"fo:margin-bottom=\"0.472in\"", "fo:margin-bottom=\"1.2cm\""}},
      {"first page number",
       [&] { return fods.PageLayout(kSheet); },
       {"style:first-page-number=\"3\""}},
      {"centring", [&] { return fods.PageLayout(kSheet); }, {"style:table-centering=\"both\""}},
      {"header left part",
       [&] { return fods.Region(kSheet, "style:region-left"); },
       {"<text:p>Left head</text:p>"}},
      {"header page fields",
       [&] { return fods.Region(kSheet, "style:region-center"); },
       {"<text:page-number>"}},
      {"header right part",
       [&] { return fods.Region(kSheet, "style:region-right"); },
       {"<text:p>Right &amp; more</text:p>"}},
      {"footer", [&] { return fods.MasterPage(kSheet); }, {"<text:p>Footer text</text:p>"}},
      {"letter paper of the default options",
       [&] { return fods.PageLayout(second); },
       {"fo:page-width=\"8.5in\" fo:page-height=\"11in\"",
        "fo:page-width=\"21.59cm\" fo:page-height=\"27.94cm\""}},
      {"default options' left margin",
       [&] { return fods.PageLayout(second); },
       {"fo:margin-left=\"0.7083in\"", "fo:margin-left=\"1.8cm\""}},
      {"author",
       [&] { return fods.Meta(); },
       {std::string("<meta:initial-creator>") + kAuthor + "</meta:initial-creator>"}},
      {"last author",
       [&] { return fods.Meta(); },
       {std::string("<dc:creator>") + kLastAuthor + "</dc:creator>"}},
      {"creation date",
       [&] { return fods.Meta(); },
       {std::string("<meta:creation-date>") + kCreatedText}},
      {"company",
       [&] { return fods.Meta(); },
       {"<meta:user-defined meta:name=\"Company\">Kelvane &amp; Co</meta:user-defined>"}},
      {"version",
       [&] { return fods.Meta(); },
       {std::string("<meta:user-defined meta:name=\"Version\">") + kVersion}},
  };
  // A case passes when finding one of its texts agrees with present. With present false a single
  // hit is enough to fail. The message carries the text that was searched, so the value
  // LibreOffice wrote instead can be read off directly.
  for (const Case& c : cases) {
    const std::string where = c.where();
    bool found = false;
    for (const std::string& text : c.anyOf)
      found = found || where.find(text) != std::string::npos;
    EXPECT_EQ(found, c.present) << c.property << (c.present ? " missing in\n" : " found in\n")
                                << where;
  }
}

// The start and end of every range Gnumeric draws a line around (or through), from its own
// file format.
struct BorderedRange {
  // Counted from 0, with both ends included. An attribute that is missing in the file shows as -1.
  int32_t firstColumn, firstRow, lastColumn, lastRow;
};

std::vector<BorderedRange> GnumericBorderedRanges(const std::string& gnumeric,
                                                  const std::string& sheet) {
  // The sheet's name is expected in its escaped form. A name that does not occur gives an empty
  // list, as a sheet without lines does.
  std::vector<BorderedRange> ranges;
  // The regions are looked for between the sheet's name and its end tag, so those of other sheets
  // stay out.
  const std::size_t begin = gnumeric.find("<gnm:Name>" + sheet + "</gnm:Name>");
  const std::size_t end = gnumeric.find("</gnm:Sheet>", begin);
  // Skips the name, the equals sign and the quote, hence the 2; std::stoi stops by itself at the
  // closing quote.
  const auto number = [](const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(name + "=\"");
    return at == std::string::npos ? -1 : std::stoi(tag.substr(at + name.size() + 2));
  };
  // When no region is left, find gives npos, which is never below end, so the loop stops in that
  // case as well.
  for (std::size_t at = gnumeric.find("<gnm:StyleRegion ", begin); at < end;
       at = gnumeric.find("<gnm:StyleRegion ", at + 1)) {
    // The start tag alone holds the coordinates; the region with its content holds the edges.
    const std::string tag = gnumeric.substr(at, gnumeric.find('>', at) - at);
    const std::string region = gnumeric.substr(at, gnumeric.find("</gnm:StyleRegion>", at) - at);
    bool drawn = false;
    // One edge with a style other than "0" is enough. The 10 is the length of the compared text,
    // blank and both quotes included, so a style that merely begins with 0 is not taken for none.
    for (std::size_t s = region.find(" Style=\""); s != std::string::npos;
         s = region.find(" Style=\"", s + 1))
      drawn = drawn || region.compare(s, 10, " Style=\"0\"") != 0;
    if (drawn)
      ranges.push_back({number(tag, "startCol"), number(tag, "startRow"), number(tag, "endCol"),
                        number(tag, "endRow")});
  }
  return ranges;
}

TEST(ODSFeatureReaders, GnumericReadsTheValuesAndDrawsOnlyTheModelsBorders) {
  if (!HaveProgram("ssconvert")) return;
  TempDir work;
  const std::string package = SavedFeaturePackage(work);
  const std::string log = work.Path() + "ssconvert.log";
  // HOME points to the work directory so that the user's own Gnumeric settings neither influence
  // the run nor get changed by it.
  ASSERT_EQ(
      RunCommand("HOME=" + ShellQuoted(work.Path()) + " timeout 300 ssconvert " +
                     ShellQuoted(package) + " " + ShellQuoted(work.Path() + "feature.gnumeric"),
                 log),
      0)
      << ReadFile(log);
  const std::string gzipped = work.Path() + "feature.gnumeric";
  // Gnumeric's format is gzipped XML. gzip -dc writes to standard output, which RunCommand puts
  // into the file given as its second argument, so that file is the document here, not a log.
  ASSERT_EQ(RunCommand("gzip -dc " + ShellQuoted(gzipped), work.Path() + "feature.xml"), 0);
  const std::string gnumeric = ReadFile(work.Path() + "feature.xml");
  // Values: every number, boolean and text of the feature sheet in a cell of its own.
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  for (const ExpectedValue& expected : FeatureValues(workbook)) {
    // Gnumeric's file holds a formula cell's expression, not its value.
    if (expected.formula) continue;
    // Undoes CellName: "B3" gives column 1 and row 2, counted from 0 as in Gnumeric's file.
    const std::string cell = expected.key.substr(expected.key.find('!') + 1);
    const int32_t column = cell[0] - 'A';
    const int32_t row = std::stoi(cell.substr(1)) - 1;
    // Row, Col and ValueType must follow each other in this order. The search ends before the
    // type's value, so the type Gnumeric chose is not compared.
    const std::string start = "<gnm:Cell Row=\"" + std::to_string(row) + "\" Col=\"" +
                              std::to_string(column) + "\" ValueType=\"";
    const std::size_t at = gnumeric.find(start);
    // Ends the whole test, borders included, because the steps after it need a valid position.
    ASSERT_NE(at, std::string::npos) << expected.key;
    const std::size_t open = gnumeric.find('>', at) + 1;
    const std::string value = gnumeric.substr(open, gnumeric.find("</gnm:Cell>", open) - open);
    switch (expected.kind) {
      case 'n':
        EXPECT_EQ(std::stod(value), expected.number) << expected.key;
        break;
      case 'b':
        EXPECT_EQ(value, expected.text == "true" ? "TRUE" : "FALSE") << expected.key;
        break;
      default:
        // The value is raw XML. A text with one of these characters stands there escaped and would
        // not equal the model's text, so it is only required to have a cell.
        if (expected.text.find_first_of("&<>") == std::string::npos) {
          EXPECT_EQ(value, expected.text) << expected.key;
        }
    }
  }
  // Borders: the header row and the one cell with edges of its own; nothing else, in
  // particular not the cell whose edges have no line.
  const std::vector<BorderedRange> ranges = GnumericBorderedRanges(gnumeric, kSheet);
  // The ranges are spread out into single cells, as column and row, because Gnumeric may divide
  // the same area into regions in different ways. A range from column 0 to 2 in row 0 becomes
  // (0,0), (1,0) and (2,0). The set also absorbs cells named twice.
  std::set<std::pair<int32_t, int32_t>> bordered;
  for (const BorderedRange& range : ranges)
    for (int32_t c = range.firstColumn; c <= range.lastColumn; ++c)
      for (int32_t r = range.firstRow; r <= range.lastRow; ++r)
        bordered.insert({c, r});
  std::set<std::pair<int32_t, int32_t>> expected;
  for (int32_t c = 0; c < kColumns; ++c)
    expected.insert({c, 0});
  // Column 2, row 4 is C5, the cell with edges of its own.
  expected.insert({2, 4});
  // Equality works both ways: a lost border fails, and so does one drawn where the model has none.
  EXPECT_EQ(bordered, expected);
  EXPECT_TRUE(GnumericBorderedRanges(gnumeric, "Right &amp; &lt;left&gt;").empty());
}

}  // namespace
}  // namespace kelvane
